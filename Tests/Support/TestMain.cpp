// The main of every test binary: headless drivers and the tree's folders in the environment
// (so a binary run by hand behaves as under ctest), quiet logs, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZUV_LOG_QUIET", "1", 0);
    setenv("ZUV_SOURCE_DIR", ZUV_TEST_SOURCE_DIR, 0);
    setenv("ZUV_BIN_DIR", ZUV_TEST_BIN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
