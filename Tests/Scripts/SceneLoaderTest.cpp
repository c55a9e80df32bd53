// The scene loader: the overlay's timeline for a fast load to the frame, touches blocked
// and let through, the stall while the game clock stops, showing and hiding in the middle
// of a fade, the immediate load, and the one loader that outlives every scene.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/Core/SceneLoader.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// One step of the harness. Tests run to a moment less one frame, check that nothing has happened
// yet, then take a single step, which pins an event to its exact frame.
constexpr double kFrame = 1.0 / 60.0;

/// A loader with its overlay: a top canvas, a full-screen cover in a canvas group and the animation.
SceneLoader* MakeLoader() {
    GameObject* root = GameObject::Create("SceneLoader");
    auto* loader = root->AddComponent<SceneLoader>();
    GameObject* canvas = CreateUIObject("LoadingCanvas", root);
    // Far above the touch target's canvas, which keeps the default order, so the overlay is met
    // first by a tap while it blocks.
    canvas->AddComponent<Canvas>()->sortingOrder = 1000;
    canvas->AddComponent<CanvasScaler>();
    GameObject* cover = CreateUIObject("Cover", canvas);
    RectTransform::Of(cover)->Stretch();
    cover->AddComponent<Image>();
    // The group sits on the cover, which is also the animation's parent, so one alpha and one
    // blocking flag govern both.
    loader->loadingCanvasGroup = cover->AddComponent<CanvasGroup>();
    auto* animation = CreateUIObject("Animation", cover)->AddComponent<LottiePlayer>();
    // Without the file the player stays unloaded, and the check in SetUp reports it before any
    // timing is tested.
    if (auto json = Resources::Get().LoadText("Lottie/loading")) animation->LoadFromJson(*json, 64, 64);
    loader->lottieAnimation = animation;
    return loader;
}

/// A scene with a full-screen button that counts the presses reaching it.
void MakeTouchTarget(int* presses) {
    GameObject* canvas = CreateUIObject("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* button = CreateUIObject("Target", canvas);
    // Stretched over the screen, so a tap at the centre reaches it unless the overlay takes the
    // tap.
    RectTransform::Of(button)->Stretch();
    button->AddComponent<Image>();
    // The counter is held by pointer and must outlive the button; the tests pass members of the
    // fixture.
    button->AddComponent<Button>()->onClick.AddListener([presses] { ++*presses; });
}

// Two registered scenes, each building its own loader and touch target with a separate counter, so
// a test can tell which scene received a tap. SetUp loads the first scene and keeps pointers to
// its loader, group and animation. They stay valid through later loads because that first loader
// survives while the copies remove themselves.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneRegistry::Register("LoaderFirst", [this] {
            MakeLoader();
            MakeTouchTarget(&firstPresses);
        });
        SceneRegistry::Register("LoaderNext", [this] {
            MakeLoader();  // the copy every later scene carries removes itself
            MakeTouchTarget(&nextPresses);
        });
        w.Load("LoaderFirst");
        // The loader gets a frame to start before its instance and overlay are read.
        w.Step();
        loader = SceneLoader::Instance.Get();
        ASSERT_NE(loader, nullptr);
        group = loader->loadingCanvasGroup.Get();
        animation = loader->lottieAnimation.Get();
        ASSERT_TRUE(animation->isLoaded());
    }

    /// Steps until `seconds` of game time have passed since `from`.
    void RunUntilTime(double from, double seconds) {
        while (Time::time() + 1e-9 < from + seconds) w.Step();
    }
    std::string Active() { return SceneManager::ActiveSceneName(); }
    Vec2 Centre() const { return UIScreen::Size() * 0.5f; }

    TestWorld w;
    SceneLoader* loader = nullptr;
    CanvasGroup* group = nullptr;
    LottiePlayer* animation = nullptr;
    int firstPresses = 0, nextPresses = 0;
};

TEST_F(SceneLoaderTest, StartsHiddenLettingTouchesThrough) {
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(animation->isPlaying());
    w.Tap(Centre());
    EXPECT_EQ(firstPresses, 1);
}

TEST_F(SceneLoaderTest, FastLoadActivatesAt2_5FadesOutAt3AndLetsTouchesThroughAt3_5) {
    // The timeline from the request: fade-in until 0.5 s, loading until 2.5 s, the full overlay
    // over the new scene until 3.0 s, fade-out until 3.5 s. The moments below are all measured
    // from t0, so frames spent on a tap do not shift them.
    const double t0 = Time::time();
    loader->LoadScene("LoaderNext");
    EXPECT_TRUE(group->blocksRaycasts) << "blocking starts with the request";
    EXPECT_TRUE(animation->isPlaying());

    RunUntilTime(t0, 0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    w.Tap(Centre());
    EXPECT_EQ(firstPresses, 0) << "the overlay takes the touch";

    RunUntilTime(t0, 2.5 - kFrame);
    EXPECT_EQ(Active(), "LoaderFirst") << "at least 2 s of loading after the fade-in";
    w.Step();
    EXPECT_EQ(Active(), "LoaderNext");
    EXPECT_EQ(SceneLoader::Instance.Get(), loader) << "the later scene's copy went away";

    RunUntilTime(t0, 3.0);
    EXPECT_FLOAT_EQ(group->alpha, 1) << "half a second shown over the new scene";
    w.Step();
    EXPECT_LT(group->alpha, 1) << "the fade-out started at 3.0 s";

    RunUntilTime(t0, 3.5 - kFrame);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(animation->isPlaying());
    w.Step();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts) << "touches pass at 3.5 s";
    EXPECT_FALSE(animation->isPlaying());
    w.Tap(Centre());
    EXPECT_EQ(nextPresses, 1);
}

TEST_F(SceneLoaderTest, StoppedGameClockStallsTheLoadUntilItRuns) {
    const double t0 = Time::time();
    loader->LoadScene("LoaderNext");
    RunUntilTime(t0, 1.0);
    Time::SetTimeScale(0);
    // RunFor is used because game time stands still at scale zero, and RunUntilTime, which waits
    // for that time, would never return.
    w.RunFor(10.0);
    EXPECT_EQ(Active(), "LoaderFirst");
    EXPECT_NEAR(Time::time(), t0 + 1.0, 1e-9);
    Time::SetTimeScale(1);
    // The clock still reads t0 + 1.0, so 1.5 s of running time remain before activation, however
    // long the stop lasted.
    RunUntilTime(t0, 2.5 - kFrame);
    EXPECT_EQ(Active(), "LoaderFirst");
    w.Step();
    EXPECT_EQ(Active(), "LoaderNext") << "activation 2.5 s of game time after the request";
    RunUntilTime(t0, 3.5);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(SceneLoaderTest, ShowingDuringTheFadeOutCancelsItsEndAndFadesBackFromWhereItWas) {
    loader->ShowLoadingScreen();
    // Longer than the 0.5 s fade-in, so the hide below starts from a fully shown overlay.
    w.RunFor(1.0);
    loader->HideLoadingScreen();
    animation->Stop();  // proves the show restarts it
    // Half of the fade-out. The wide bounds make sure the alpha is really between its ends without
    // depending on the easing.
    w.RunFor(0.25);
    const float midway = group->alpha;
    ASSERT_GT(midway, 0.05f);
    ASSERT_LT(midway, 0.95f);

    loader->ShowLoadingScreen();
    EXPECT_TRUE(animation->isPlaying());
    w.Step();
    EXPECT_GT(group->alpha, midway) << "from the current alpha back up";
    // The cancelled fade-out had 0.25 s left. Running well past that would reveal an end that
    // still fired and stopped the animation or let touches through.
    w.RunFor(2.0);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts) << "the cancelled fade-out never let touches through";
    EXPECT_TRUE(animation->isPlaying());
}

TEST_F(SceneLoaderTest, HidingDuringTheFadeInFadesDownAndBlocksUntilTheFadeEnds) {
    loader->ShowLoadingScreen();
    w.RunFor(0.25);
    const float reached = group->alpha;
    ASSERT_GT(reached, 0.05f);
    ASSERT_LT(reached, 0.95f);

    const double hiddenAt = Time::time();
    loader->HideLoadingScreen();
    w.Step();
    EXPECT_LT(group->alpha, reached) << "down from the current alpha";
    // The fade down takes its full 0.5 s although it starts from a partly shown overlay.
    RunUntilTime(hiddenAt, 0.5 - kFrame);
    EXPECT_TRUE(group->blocksRaycasts);
    // The tap is judged while the overlay still blocks, and the fade ends later in that same
    // frame. So this tap is lost, and the next one gets through.
    w.Tap(Centre());
    EXPECT_EQ(firstPresses, 0);
    EXPECT_FALSE(group->blocksRaycasts) << "the fade ended in the frame that handled the tap";
    EXPECT_FALSE(animation->isPlaying());
    w.Tap(Centre());
    EXPECT_EQ(firstPresses, 1);
}

// The alpha is already zero, so nothing visible changes. Blocking and the animation are still
// released at the end of the 0.5 s fade and not at the call.
TEST_F(SceneLoaderTest, HidingAHiddenOverlayWaitsHalfASecondBeforeItSettles) {
    group->blocksRaycasts = true;  // as left by an immediate load in the middle of a show
    animation->Play(true);
    const double t0 = Time::time();
    loader->HideLoadingScreen();
    RunUntilTime(t0, 0.5 - kFrame);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(animation->isPlaying());
    w.Step();
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(SceneLoaderTest, ImmediateLoadAbandonsTheSequenceAndLeavesTheOverlayUp) {
    loader->LoadScene("LoaderNext");
    // Inside the 0.5 s fade-in, so the immediate load interrupts both a running sequence and a
    // running fade.
    w.RunFor(0.3);
    loader->LoadSceneImmediate("LoaderNext");
    w.Step();
    EXPECT_EQ(Active(), "LoaderNext") << "at the end of the frame, without the background load";
    // Far beyond the 3.5 s a sequence takes, so one that was still alive would have hidden the
    // overlay by now.
    w.RunFor(10.0);
    EXPECT_TRUE(group->blocksRaycasts) << "nobody hides it: the sequence was stopped";
    EXPECT_FLOAT_EQ(group->alpha, 1) << "the fade-in that had started ran to its end";
    EXPECT_EQ(Active(), "LoaderNext");
}

TEST_F(SceneLoaderTest, TwoLoadsRunSideBySideAndEachHidesAtItsOwnEnd) {
    const double t0 = Time::time();
    loader->LoadScene("LoaderNext");
    w.RunFor(1.0);
    loader->LoadScene("LoaderFirst");
    RunUntilTime(t0, 2.5);
    EXPECT_EQ(Active(), "LoaderNext");
    RunUntilTime(t0, 3.5 - kFrame);
    EXPECT_EQ(Active(), "LoaderNext");
    EXPECT_TRUE(group->blocksRaycasts);
    w.Step();
    EXPECT_EQ(Active(), "LoaderFirst") << "the second activates 2.5 s after its own request";
    EXPECT_FALSE(group->blocksRaycasts) << "the first load hid the overlay at its own end";
    loader->ShowLoadingScreen();  // shown again by someone else: the second load's end hides it
    RunUntilTime(t0, 4.5 - kFrame);
    EXPECT_TRUE(group->blocksRaycasts);
    w.Step();
    EXPECT_FALSE(group->blocksRaycasts) << "the second hid the overlay at 4.0 s, its own end";
    // LoaderFirst was built a second time and made another loader, yet the original is still the
    // instance.
    EXPECT_EQ(SceneLoader::Instance.Get(), loader);
}

}  // namespace
}  // namespace zuv::test
