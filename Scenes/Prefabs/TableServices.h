#pragma once
// The long-lived services a table scene opened first needs, and for headless tools and tests,
// stand-ins of the two the table reads (the token tally and the localization manager with its fonts).
#include "Scenes/Prefabs/Services.h"

namespace zuv {

class ScoreManager;

inline void BuildTableServices() { BuildServices(); }

/// Makes the tally (set up for a match of `tokens`) and the localization manager when they are
/// missing; both survive scene loads. Returns the tally.
ScoreManager* EnsureTableServiceStandIns(int tokens);

}  // namespace zuv
