#pragma once
// Registers every scene's builder with the engine's scene registry.

namespace zuv {

void RegisterAllScenes();

/// The scene the client opens first.
const char* FirstSceneName();

}  // namespace zuv
