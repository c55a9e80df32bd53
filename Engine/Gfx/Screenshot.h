#pragma once
// Pictures of a running world for documentation and checks: the current frame as a PNG file.
#include <string>

namespace zuv {

class World;

/// Draws `world`'s current frame and writes it to `path`; when the world has no open window,
/// one of `width` x `height` pixels is opened first (hidden under the dummy video driver).
bool SaveWorldScreenshot(World& world, const std::string& path, int width = 450, int height = 800);

}  // namespace zuv
