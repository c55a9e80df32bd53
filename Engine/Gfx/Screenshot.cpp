/*
 * Writes the current world's frame to a picture file, first opening a fixed-size window if
 * graphics has none.
 */
#include "Engine/Gfx/Screenshot.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"

namespace zuv {

bool SaveWorldScreenshot(World& world, const std::string& path, int width, int height) {
    if (World::CurrentOrNull() != &world) {
        Log::Warning("Screenshot of a world that is not the current one: " + path);
        return false;
    }
    Graphics& g = world.Service<Graphics>();
    // A window that is already open keeps its size, so width and height are ignored then.
    if (!g.isOpen()) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.resizable = false;
        if (!g.Open(options)) return false;
    }
    return g.SaveScreenshot(path);
}

}  // namespace zuv
