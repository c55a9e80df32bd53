#pragma once
// Each team's tokens from the token tally on the bot table's two token rows, team 1 first.
#include "Scripts/UI/TokenRowsUI.h"

namespace zuv {

class TokenDisplayUI : public TokenRowsUI {
public:
    void Start() override;

    /// Shows both teams' tokens; nothing happens without the tally.
    void UpdateTokenDisplay();
};

}  // namespace zuv
