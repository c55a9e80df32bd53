#pragma once
// The end of a networked match: the shared result panel, with Home leaving the session.
#include "Scripts/UI/MatchResultPanel.h"

namespace zuv {

class MultiplayerGameResultPanel : public MatchResultPanel {
public:
    Ref<LocalizedText> homeButtonText;

    void Awake() override;
    void OnHomeClicked() override;
};

}  // namespace zuv
