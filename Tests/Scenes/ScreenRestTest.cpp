// Every screen a player meets comes to rest: once its opening has played and its web requests
// are answered, the client's paced loop steps no frames while nothing happens, as the window
// bench measures for the main menu and the table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Engine/Platform/HttpClient.h"
#include "Tests/Scenes/ScreenList.h"
#include "Tests/Support/PacedRun.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

/// Frames a still screen may step in ten seconds: the one the run ends with; and on start-up's
/// screen the connectivity watch reads the device's reachability every two seconds (up to six
/// reads in ten seconds), each in the frame it wakes for and one after, as any resumed sequence.
int AllowedFrames(std::string_view screen) { return screen == "Startup" ? 1 + 6 * 2 : 1; }

class ScreenRestTest : public ScreenInWindowTest<Screen> {
protected:
    void SetUp() override { OpenWindow(450, 800); }
};

TEST_P(ScreenRestTest, AStillScreenStepsNoFrames) {
    const Screen& s = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenScreen(s));
    // A request the stand-ins leave unanswered ends at its time-out; the loop keeps frames
    // coming while one is in flight.
    HttpClient& http = w.world.Service<HttpClient>();
    ASSERT_TRUE(w.RunUntil([&] { return http.InFlight() == 0; }, WebRequest::kDefaultTimeoutSeconds + 5));
    w.RunFor(3.0);  // what the answers started plays out

    PacedRun run(w.world);
    const int frames = run.For(10.0);
    EXPECT_LE(frames, AllowedFrames(s.name))
        << s.name << " keeps the loop busy while nothing happens: " << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenRestTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuv::test
