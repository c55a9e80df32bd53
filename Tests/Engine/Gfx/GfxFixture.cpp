/*
 * Supplies the folders the graphics tests use: scratch folders made unique by process id and a
 * counter, and asset folders found through environment variables or, without them, relative to the
 * working directory.
 */
#include "Tests/Engine/Gfx/GfxFixture.h"

#include <unistd.h>

#include <cstdlib>

namespace zuv::test {

std::filesystem::path TempDir(const std::string& name) {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("zuv-gfx-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Clears leftovers of an earlier process that had the same id.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path GeneratedAssets() {
    const char* bin = std::getenv("ZUV_BIN_DIR");
    return bin ? std::filesystem::path(bin).parent_path() / "assets" : std::filesystem::path("assets");
}

std::filesystem::path SourceAssets() {
    const char* src = std::getenv("ZUV_SOURCE_DIR");
    return src ? std::filesystem::path(src) / "Assets" : std::filesystem::path("Assets");
}

}  // namespace zuv::test
