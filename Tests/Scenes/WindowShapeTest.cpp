// Every scene keeps its portrait layout whole in a window of any shape: in a real (headless)
// window that is landscape, square, tall or the smallest the game allows, every shown button
// lies inside the view, and a press at its centre reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Core/Time.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Launcher.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Tests/Scenes/ScreenChecks.h"
#include "Tests/Scenes/ScreenList.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// Pairs every screen in kScreens with each window shape and runs one test per pair. SetUp opens
// the window; the body then checks the resulting view, opens the screen, waits for its front panel
// if it names one, and walks the live buttons. The view size is read once, before the screen
// opens, and each shown button's rectangle is measured against it.
struct Window {
    const char* name;
    int width, height;
};

struct ShapeCase {
    Screen screen;
    Window window;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ShapeCase.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.screen.name << " in " << c.window.name; }

const Window kWindows[] = {
    {"Landscape", 1080, 640},
    {"Square", 900, 900},
    {"Tall", 450, 1000},
    {"Smallest", kMinWindowWidth, kMinWindowHeight},
};

std::vector<ShapeCase> Cases() {
    std::vector<ShapeCase> out;
    for (const Screen& s : kScreens)
        for (const Window& w : kWindows) out.push_back({s, w});
    return out;
}

class WindowShapeTest : public ScreenInWindowTest<ShapeCase> {
protected:
    void SetUp() override { OpenWindow(GetParam().window.width, GetParam().window.height); }
};

TEST_P(WindowShapeTest, EveryShownButtonLiesInsideTheViewAndTakesPresses) {
    const ShapeCase& c = GetParam();
    Graphics& gfx = w.world.Service<Graphics>();
    const PixelRect view = gfx.view();
    ASSERT_EQ(view, FitView(c.window.width, c.window.height, kPortraitAspect));
    const Vec2 viewSize(static_cast<float>(view.w), static_cast<float>(view.h));
    // The interface must report the same size as the graphics view, because viewSize stands for
    // both in the button checks below.
    ASSERT_EQ(UIScreen::Size(), viewSize);

    ASSERT_NO_FATAL_FAILURE(OpenScreen(c.screen));
    GameObject* front = nullptr;
    if (*c.screen.front) {
        ASSERT_TRUE(w.RunUntil([&] { return w.Active(c.screen.front); }, 5)) << c.screen.front << " is not shown";
        w.RunFor(0.6);
        front = w.Find(c.screen.front);
    }

    int checked = 0;
    for (Button* button : w.world.FindObjectsOfType<Button>()) {
        GameObject* g = button->gameObject();
        if (!g->activeInHierarchy()) continue;
        const std::string path = PathOf(g);
        const UIRect r = RectTransform::Of(g)->screenRect();
        EXPECT_TRUE(InsideView(r, viewSize)) << path << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                                             << " in a view of " << view.w << "x" << view.h;
        // A button outside the front panel must still fit the view, but the panel may cover it, so
        // no press is tried there.
        if (front && !IsWithin(g, front)) continue;
        EXPECT_EQ(PathOf(PressedAt(r.center())), path) << "a press at the centre of " << path;
        ++checked;
    }
    // Without this count, a screen that showed no button would pass with nothing tested.
    EXPECT_GT(checked, 0) << "no button shown";
}

// GoogleTest needs each name to be unique, so it joins the screen and the window, ending for
// example in InLandscape.
INSTANTIATE_TEST_SUITE_P(Scenes, WindowShapeTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.screen.name) + "In" + info.param.window.name;
});

}  // namespace
}  // namespace zuv::test
