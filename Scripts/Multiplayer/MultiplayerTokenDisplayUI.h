#pragma once
// The token icons and counts of the networked match on the two token rows, the local team first.
#include "Scripts/UI/TokenRowsUI.h"

namespace zuv {

class MultiplayerTokenDisplayUI : public TokenRowsUI {
public:
    void RefreshDisplay(int t1Count, int t2Count);
};

}  // namespace zuv
