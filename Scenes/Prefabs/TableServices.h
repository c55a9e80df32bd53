#pragma once
// The long-lived services a table scene opened first needs: the shared services builder once
// it is part of the tree, and for headless tools and tests, stand-ins of the two the table
// reads (the token tally and the localization manager with its fonts).
#if __has_include("Scenes/Prefabs/Services.h")
#include "Scenes/Prefabs/Services.h"
#define ZUV_TABLE_BUILDS_SERVICES 1
#endif

namespace zuv {

class ScoreManager;

inline void BuildTableServices() {
#ifdef ZUV_TABLE_BUILDS_SERVICES
    BuildServices();
#endif
}

/// Makes the tally (set up for a match of `tokens`) and the localization manager when they are
/// missing; both survive scene loads. Returns the tally.
ScoreManager* EnsureTableServiceStandIns(int tokens);

}  // namespace zuv
