// Tweens: eases, timing on both clocks, delays, loops, punches and shakes, killing, and
// tweens dying with their targets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"

using namespace zuv;

namespace {

// Checks the ease curves as plain functions, then runs tweens on a World in fixed steps and
// compares values, callback times and counts with results worked out by hand. Tweens are made
// outside a step, except where a callback makes them, and first move in the next one, where they
// also read their start value. The frame that reaches the end sets the exact target, so end values
// are compared for equality and values on the way with a tolerance. Killing, pausing and stopping
// the game clock are tested by stepping on and seeing what stays still.
constexpr double kDt = 1.0 / 60.0;

// Rounds to the nearest number of frames, so 0.3 seconds at the default step gives 18 even if the
// division falls just short.
void RunFor(World& w, double seconds, double dt = kDt) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) w.Step(dt);
}

class TweenFixture : public ::testing::Test {
protected:
    World world;
    GameObject* card = GameObject::Create("Card");
    // A reference into the card, not to be used after a test destroys the card.
    Transform& t = card->transform();
};

using EaseAt = TweenFixture;
using TransformTween = TweenFixture;
using Loops = TweenFixture;
using PunchAndShake = TweenFixture;
using Killing = TweenFixture;
using Clocks = TweenFixture;

}  // namespace

TEST(Ease, CurvesAtChosenTimes) {
    // Values follow from the curve formulas. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, InOutQuad at
    // 0.25 is 2 * 0.0625 = 0.125 and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. The In and Out
    // forms mirror each other: InBounce at 0.5 is 1 - 0.765625. Unset gives the same as OutQuad.
    struct Case {
        Ease ease;
        float t;
        float expected;
    } cases[] = {
        {Ease::Linear, 0.5f, 0.5f},          {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBack, 0.7f, 1.0802f},      {Ease::InBack, 0.3f, -0.0802f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-3f) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    // Walks the enum by number, so a new curve is covered as long as it is declared between Unset
    // and InOutBounce. The ends are compared exactly because a formula alone may miss them: 1 -
    // 2^(-10t) gives about 0.999 at 1.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f) << e;
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f) << e;
        for (float t = 0.01f; t < 1.0f; t += 0.01f) ASSERT_TRUE(std::isfinite(Evaluate(static_cast<Ease>(e), t))) << e;
    }
}

TEST(Ease, BackCurvesOvershootByAboutTenPercent) {
    float high = 0, low = 0;
    // Steps of a thousandth are fine enough to find the peak within the tolerance used below.
    for (float t = 0; t <= 1.0f; t += 0.001f) {
        high = std::max(high, Evaluate(Ease::OutBack, t));
        low = std::min(low, Evaluate(Ease::InBack, t));
    }
    EXPECT_NEAR(high, 1.0998f, 1e-3f);
    EXPECT_NEAR(low, -0.0998f, 1e-3f);
}

TEST_F(TransformTween, LinearMoveReachesItsMidpointAndCompletesOnTheFrameThatReachesTheEnd) {
    int completions = 0;
    double completedAt = -1;
    DOMove(t, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
        completedAt = Time::time();
    });
    RunFor(world, 0.25);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-4f);
    // Stops at frame 29 of 30, where the move must not yet be complete.
    RunFor(world, 0.25 - kDt);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(t.position().x, 10.0f);
    world.Step(kDt);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 0.5, 1e-6);
    EXPECT_EQ(t.position(), (Vec3{10, 0, 0}));
    // Steps on well past the end, to show that the completion is not repeated.
    RunFor(world, 0.5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TransformTween, MadeDuringAFrameFirstAdvancesInTheNext) {
    // Makes its tween from inside Update and looks at the position in LateUpdate of the same
    // frame, where an advance made too early would show.
    struct Starter : Behaviour {
        double madeAt = -1, doneAt = -1;
        Vec3 afterFirstFrame;
        void Update() override {
            // The negative start value doubles as a flag, so just the first Update makes a tween.
            if (madeAt < 0) {
                madeAt = Time::time();
                DOLocalMoveX(transform(), 1, 0.5f).OnComplete([this] { doneAt = Time::time(); });
            }
        }
        void LateUpdate() override {
            if (Time::frameCount() == 1) afterFirstFrame = transform().localPosition;
        }
    };
    auto* s = card->AddComponent<Starter>();
    RunFor(world, 1.0);
    EXPECT_EQ(s->afterFirstFrame, Vec3{}) << "no advance in the frame that made it";
    // The duration counts from the time of the frame that made the tween, so skipping that frame's
    // advance costs no time.
    EXPECT_NEAR(s->doneAt, s->madeAt + 0.5, 1e-6);
}

TEST_F(TransformTween, StartIsReadOnTheFirstAdvanceNotAtCreation) {
    DOLocalMoveX(t, 10, 0.5f).SetEase(Ease::Linear);
    t.localPosition.x = 6;  // placed after the tween was made, in the same frame
    RunFor(world, 0.25);
    // Half way from 6 to 10. A start read when the tween was made would be 0 and give 5.
    EXPECT_NEAR(t.localPosition.x, 8.0f, 1e-4f);
}

TEST_F(TransformTween, DefaultEaseIsOutQuad) {
    DOLocalMoveY(t, 1, 1.0f);
    // Two steps of 0.25 bring a one-second tween half way, where OutQuad gives 0.75.
    RunFor(world, 0.5, 0.25);
    EXPECT_NEAR(t.localPosition.y, 0.75f, 1e-5f);
}

TEST_F(TransformTween, AxisMovesLeaveTheOtherAxesAlone) {
    t.localPosition = {1, 2, 3};
    DOLocalMoveX(t, 5, 0.2f);
    DOLocalMoveY(t, -4, 0.2f);
    RunFor(world, 0.1);
    // Neither tween owns z. One that wrote the whole vector back from its start would undo this
    // change.
    t.localPosition.z = 7;  // changed by someone else meanwhile
    RunFor(world, 0.2);
    EXPECT_EQ(t.localPosition, (Vec3{5, -4, 7}));
}

TEST_F(TransformTween, WorldMoveOfAChildKeepsItsParent) {
    GameObject* child = GameObject::Create("Child", card);
    t.localPosition = {100, 0, 0};
    DOMove(child->transform(), {120, 10, 0}, 0.3f);
    RunFor(world, 0.3);
    EXPECT_EQ(child->transform().parent(), &t);
    // The parent sits at 100, so the world position 120 is 20 in the child's own space.
    EXPECT_NEAR(child->transform().localPosition.x, 20.0f, 1e-4f);
    EXPECT_NEAR(child->transform().position().y, 10.0f, 1e-4f);
}

TEST_F(TransformTween, DelayReadsTheStartWhenItEnds) {
    double doneAt = -1;
    DOLocalMoveX(t, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { doneAt = Time::time(); });
    RunFor(world, 0.25);
    EXPECT_EQ(t.localPosition.x, 0.0f) << "nothing moves during the delay";
    t.localPosition.x = 4;
    // Reaches 0.75, which is 0.25 into the motion that began at 0.5. The start is the 4 set during
    // the delay, so half way to 10 is 7.
    RunFor(world, 0.5);
    EXPECT_NEAR(t.localPosition.x, 7.0f, 1e-3f) << "from 4 to 10, half way";
    RunFor(world, 0.25);
    EXPECT_NEAR(doneAt, 1.0, 1e-6);
    EXPECT_EQ(t.localPosition.x, 10.0f);
}

TEST_F(TransformTween, OutBackScaleOvershootsThenLandsExactly) {
    t.localScale = {1, 1, 1};
    DOScale(t, 1.2f, 0.3f).SetEase(Ease::OutBack);
    float highest = 0;
    // Eighteen frames make up the 0.3 seconds. The curve overshoots by about a tenth of the
    // distance of 0.2, so the peak is near 1.22.
    for (int i = 0; i < 18; ++i) {
        world.Step(kDt);
        highest = std::max(highest, t.localScale.x);
    }
    EXPECT_GT(highest, 1.21f);
    EXPECT_EQ(t.localScale, (Vec3{1.2f, 1.2f, 1.2f}));
}

TEST_F(TransformTween, InBackDipsBelowItsStart) {
    DOLocalMoveX(t, 1, 0.6f).SetEase(Ease::InBack);
    float lowest = 0;
    // The 36 frames cover the 0.6 seconds. The curve dips to about a tenth of the distance below
    // the start before it turns.
    for (int i = 0; i < 36; ++i) {
        world.Step(kDt);
        lowest = std::min(lowest, t.localPosition.x);
    }
    EXPECT_LT(lowest, -0.05f);
    EXPECT_EQ(t.localPosition.x, 1.0f);
}

TEST_F(TransformTween, RotationTakesTheShortestWayAndEndsAtTheAnglesAsked) {
    t.localEulerAngles = {0, 0, 350};
    DOLocalRotate(t, {0, 0, 10}, 0.4f).SetEase(Ease::Linear);
    RunFor(world, 0.2);
    // From 350 to 10 the short way is 20 degrees forward, so half way stands at 360, with no wrap
    // while moving. The last frame sets the angles as they were asked, 10 and not 370.
    EXPECT_NEAR(t.localEulerAngles.z, 360.0f, 1e-3f) << "through 0, not back through 180";
    RunFor(world, 0.2);
    EXPECT_EQ(t.localEulerAngles, (Vec3{0, 0, 10}));

    // Asks for world angles, and the result is read back as world angles too.
    DORotate(t, {0, 90, 0}, 0.2f);
    RunFor(world, 0.2);
    EXPECT_EQ(t.eulerAngles(), (Vec3{0, 90, 0}));
}

TEST_F(TransformTween, RelativeMovesByTheAmount) {
    t.localPosition = {2, 0, 0};
    // The given vector is an amount to add to the start: 2 + 3 = 5 in x and 0 + 1 = 1 in y.
    DOLocalMove(t, {3, 1, 0}, 0.2f).SetRelative();
    RunFor(world, 0.2);
    EXPECT_EQ(t.localPosition, (Vec3{5, 1, 0}));
}

TEST_F(TransformTween, GetterSetterTweensOfEveryType) {
    float f = 0;
    Vec2 v2{};
    Color c = Color::Black();
    DOTween::To([&] { return f; }, [&](float x) { f = x; }, 2.0f, 0.2f);
    DOTween::To([&] { return v2; }, [&](Vec2 x) { v2 = x; }, Vec2{1, -1}, 0.2f);
    DOTween::To([&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 0}, 0.2f);
    std::vector<float> seen;
    DOVirtual::Float(10, 20, 0.2f, [&](float x) { seen.push_back(x); }).SetEase(Ease::Linear);
    RunFor(world, 0.2);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(v2, (Vec2{1, -1}));
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 0}));
    // One value for each of the 12 frames in 0.2 seconds. Index 5 is the sixth frame, at 0.1, half
    // way from 10 to 20.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_NEAR(seen[5], 15.0f, 1e-3f);
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TransformTween, OnUpdateRunsEachFrameFromTheEndOfTheDelay) {
    std::vector<double> updates;
    DOLocalMoveX(t, 1, 0.5f).SetDelay(0.25f).OnUpdate([&] { updates.push_back(Time::time()); });
    RunFor(world, 2.0);
    // Runs from frame 15, where the delay ends, to frame 45, where the motion ends, both counted:
    // 45 - 15 + 1 = 31.
    ASSERT_EQ(updates.size(), 31u);
    EXPECT_NEAR(updates.front(), 0.25, 1e-6);
    EXPECT_NEAR(updates.back(), 0.75, 1e-6);
}

TEST_F(Loops, EachLoopTypeAtChosenTimes) {
    // Each pass takes 0.5 seconds, so the checks fall in the middle of the first and the second
    // pass. Yoyo ends where its last pass leads, at 0 after two passes and at 1 after three.
    // Incremental starts each pass where the one before ended, giving 1.5 in the middle of the
    // second and 2 at the end.
    struct Case {
        LoopType type;
        int loops;
        float atQuarter, atThreeQuarters, atEnd;
    } cases[] = {
        {LoopType::Restart, 2, 0.5f, 0.5f, 1.0f},
        {LoopType::Yoyo, 2, 0.5f, 0.5f, 0.0f},
        {LoopType::Yoyo, 3, 0.5f, 0.5f, 1.0f},
        {LoopType::Incremental, 2, 0.5f, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        World w;
        GameObject* g = GameObject::Create("G");
        int completions = 0;
        double doneAt = -1;
        DOLocalMoveX(g->transform(), 1, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] {
                ++completions;
                doneAt = Time::time();
            });
        RunFor(w, 0.25);
        EXPECT_NEAR(g->transform().localPosition.x, c.atQuarter, 1e-3f) << static_cast<int>(c.type);
        RunFor(w, 0.5);
        EXPECT_NEAR(g->transform().localPosition.x, c.atThreeQuarters, 1e-3f) << static_cast<int>(c.type);
        // Together with the 0.75 already run this goes past the end for every case, so a pass too
        // many would move the value or count a second completion.
        RunFor(w, 0.5 * c.loops);
        EXPECT_EQ(g->transform().localPosition.x, c.atEnd) << static_cast<int>(c.type);
        EXPECT_EQ(completions, 1);
        EXPECT_NEAR(doneAt, 0.5 * c.loops, 1e-6);
    }
}

TEST_F(Loops, InfiniteYoyoBobsUntilKilledAndNeverCompletes) {
    bool completed = false;
    t.localPosition = {0, 0, 0};
    Tween bob = DOLocalMoveY(t, -10, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        completed = true;
    });
    // Both start at the opposite extreme, so the checks hold just if the value really goes down to
    // -10 and comes back up to 0.
    float lowest = 0, highest = -10;
    for (int i = 0; i < 600; ++i) {
        world.Step(kDt);
        lowest = std::min(lowest, t.localPosition.y);
        highest = std::max(highest, t.localPosition.y);
    }
    EXPECT_TRUE(bob.IsActive());
    EXPECT_NEAR(lowest, -10.0f, 1e-3f);
    EXPECT_NEAR(highest, 0.0f, 1e-3f);
    // With endless loops the length is infinite, and code that adds up durations has to allow for
    // that.
    EXPECT_TRUE(std::isinf(bob.Duration()));
    bob.Kill();
    EXPECT_FALSE(bob.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(PunchAndShake, PunchScaleSwingsAndReturnsExactlyToTheStart) {
    struct Case {
        float strength, duration;
        int vibrato;
        float elasticity;
    } cases[] = {{0.1f, 0.2f, 10, 1}, {0.3f, 0.3f, 10, 1}, {0.15f, 0.3f, 10, 1}, {0.2f, 0.2f, 10, 0}};
    for (const Case& c : cases) {
        t.localScale = {1, 1, 1};
        bool done = false;
        DOPunchScale(t, Vec3{c.strength, c.strength, c.strength}, c.duration, c.vibrato, c.elasticity).OnComplete([&] {
            done = true;
        });
        float high = 1, low = 1;
        // Steps until the completion callback sets the flag, however many frames the punch takes;
        // a punch that never completed would keep the loop running.
        while (!done) {
            world.Step(kDt);
            high = std::max(high, t.localScale.x);
            low = std::min(low, t.localScale.x);
        }
        // The swing must reach more than half its strength, which catches a punch that hardly
        // moves, and must not exceed the full strength.
        EXPECT_GT(high, 1 + c.strength * 0.5f) << c.strength;
        EXPECT_LE(high, 1 + c.strength) << c.strength;
        if (c.elasticity == 0)
            EXPECT_EQ(low, 1.0f) << "never swings back past the start";
        else
            EXPECT_LT(low, 1.0f);
        EXPECT_EQ(t.localScale, Vec3::One()) << c.strength;
    }
}

TEST_F(PunchAndShake, ShakeStaysWithinItsStrengthAndReturnsExactlyToTheStart) {
    // A fixed seed makes the random offsets, and with them the least movement asked for below, the
    // same on each run.
    Random::Seed(7);
    struct Case {
        float duration;
        Vec3 strength;
        int vibrato;
        float randomness;
        bool fadeOut;
    } cases[] = {
        {0.5f, {0.5f, 0, 0}, 10, 90, true},
        {0.5f, {20, 20, 0}, 10, 90, true},
        {0.4f, {10, 10, 0}, 10, 90, false},
        {0.3f, {5, 5, 0}, 90, 90, true},
    };
    const Vec3 start{3, 4, 0};
    for (const Case& c : cases) {
        t.localPosition = start;
        bool done = false;
        DOShakePosition(t, c.duration, c.strength, c.vibrato, c.randomness).OnComplete([&] { done = true; });
        float moved = 0;
        int frames = 0;
        while (!done) {
            world.Step(kDt);
            ++frames;
            // Measured from the start set for this case. Each axis is bounded by its own strength,
            // so an axis of strength 0 must stay put.
            const Vec3 off = t.localPosition - start;
            EXPECT_LE(std::fabs(off.x), c.strength.x + 1e-4f);
            EXPECT_LE(std::fabs(off.y), c.strength.y + 1e-4f);
            EXPECT_EQ(off.z, 0.0f);
            moved = std::max(moved, off.Length());
        }
        // The shake takes its full duration whatever its vibrato: 0.5 seconds are 30 frames and
        // 0.3 are 18.
        EXPECT_EQ(frames, static_cast<int>(c.duration / kDt + 0.5));
        // A shake that completes without moving would satisfy the bounds above, so a fifth of the
        // strength is asked for at the least.
        EXPECT_GT(moved, c.strength.Length() * 0.2f);
        EXPECT_EQ(t.localPosition, start);
    }
}

TEST_F(PunchAndShake, SnappedShakeMovesByWholeUnits) {
    t.localPosition = {3, 4, 0};
    // The last argument turns snapping on. The start is whole, so whole offsets keep each position
    // equal to its rounded value.
    DOShakePosition(t, 0.5f, 10.0f, 10, 90, true);
    for (int i = 0; i < 30; ++i) {
        world.Step(kDt);
        EXPECT_EQ(t.localPosition.x, std::round(t.localPosition.x));
        EXPECT_EQ(t.localPosition.y, std::round(t.localPosition.y));
    }
    EXPECT_EQ(t.localPosition, (Vec3{3, 4, 0}));
}

TEST_F(Clocks, ScaledTweensAndPunchesFreezeAtTimeScaleZeroWhileRealTimeOnesRun) {
    GameObject* board = GameObject::Create("Board");
    GameObject* badge = GameObject::Create("Badge");
    DOLocalMoveX(t, 1, 0.5f);
    DOLocalMoveX(board->transform(), 1, 0.5f).SetUpdate(true);
    DOPunchScale(badge->transform(), {0.3f, 0.3f, 0.3f}, 0.3f);
    // Two frames are enough to move all three, so a freeze can be told apart from a tween that has
    // not begun.
    RunFor(world, 2 * kDt);
    const Vec3 frozenScale = badge->transform().localScale;
    const float frozenX = t.localPosition.x;
    EXPECT_NE(frozenScale, Vec3::One());
    Time::SetTimeScale(0);
    // A full second of real time passes with the game clock stopped: the real-time move finishes,
    // while the other two hold the values noted above.
    RunFor(world, 1.0);
    EXPECT_EQ(t.localPosition.x, frozenX);
    EXPECT_EQ(badge->transform().localScale, frozenScale);
    EXPECT_EQ(board->transform().localPosition.x, 1.0f);
    Time::SetTimeScale(1);
    RunFor(world, 0.5);
    EXPECT_EQ(t.localPosition.x, 1.0f);
    EXPECT_EQ(badge->transform().localScale, Vec3::One());
}

TEST_F(Clocks, DelayedCallsRunOnTheirClock) {
    double realAt = -1, scaledAt = -1;
    DOVirtual::DelayedCall(1.0f, [&] { realAt = Time::unscaledTime(); });
    DOVirtual::DelayedCall(1.0f, [&] { scaledAt = Time::unscaledTime(); }, false);
    RunFor(world, 0.5);
    Time::SetTimeScale(0);
    RunFor(world, 1.0);
    // Both calls are timed on the real clock. The default one comes at 1.0 even though the game
    // clock stopped at 0.5.
    EXPECT_NEAR(realAt, 1.0, 1e-6) << "real time by default";
    EXPECT_EQ(scaledAt, -1);
    Time::SetTimeScale(1);
    RunFor(world, 0.5);
    // The scaled call had 0.5 seconds behind it before the stop. The stop lasts 1.0 and the
    // remaining half second follows, hence 2.0.
    EXPECT_NEAR(scaledAt, 2.0, 1e-6);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

TEST_F(Killing, WithoutCompletionSkipsOnCompleteAndLeavesTheValue) {
    int completed = 0, killed = 0;
    // The two counters separate the callbacks: a kill without completion runs OnKill and leaves
    // OnComplete out.
    Tween tw = DOLocalMoveX(t, 1, 0.5f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    RunFor(world, 0.25);
    const float x = t.localPosition.x;
    tw.Kill();
    RunFor(world, 1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(t.localPosition.x, x);
    EXPECT_FALSE(tw.IsActive());
    // Asking for completion through a handle to a dead tween has no effect; it neither moves the
    // value nor runs a callback.
    tw.Kill(true);
    EXPECT_EQ(completed, 0) << "a dead tween stays dead";
}

TEST_F(Killing, WithCompletionJumpsToTheEndAndRunsOnCompleteOnce) {
    int completed = 0, killed = 0;
    Tween tw = DOLocalMoveX(t, 1, 0.5f).SetDelay(1).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    // Killed before any frame has run and with its delay still ahead. Completion skips the delay
    // and sets the end value at once, inside this call.
    tw.Kill(true);
    EXPECT_EQ(t.localPosition.x, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    // Steps past the time the tween would have ended by itself, to show that nothing is left to
    // complete it again.
    RunFor(world, 2.0);
    EXPECT_EQ(completed, 1);

    bool called = false;
    // A delayed call has no value to move, so completing it comes down to running its function
    // right away.
    DOVirtual::DelayedCall(1, [&] { called = true; }).Kill(true);
    EXPECT_TRUE(called) << "completing a delayed call runs it";
}

TEST_F(Killing, ATweenDiesWithItsDestroyedTarget) {
    struct Fader : Behaviour {
        float alpha = 1;
    };
    auto* fader = card->AddComponent<Fader>();
    int callbacks = 0;
    Tween move = DOLocalMoveX(t, 1, 0.5f).OnComplete([&] { ++callbacks; });
    // The getter and setter hold a bare pointer to the fader, so nothing in them tells when it
    // dies. SetTarget ties the tween to the component, and that is what stops it once the card is
    // destroyed.
    Tween fade = DOTween::To([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0.0f, 0.5f)
                     .SetTarget(fader)
                     .OnComplete([&] { ++callbacks; });
    RunFor(world, 0.1);
    // Destruction waits for the end of the frame; the tweens must be gone before one of them could
    // write to the card again.
    Destroy(card);
    RunFor(world, 1.0);  // ASan reports any write into the destroyed object
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(Killing, KillByTargetCountsAndSparesTheOthers) {
    GameObject* other = GameObject::Create("Other");
    bool completed = false;
    DOLocalMoveX(t, 1, 0.5f).OnComplete([&] { completed = true; });
    DOScale(t, 2, 0.5f);
    Tween spared = DOLocalMoveX(other->transform(), 1, 0.5f);
    RunFor(world, 0.1);
    // Given the object, this reaches the tweens made on its transform and returns how many it
    // killed. With completion asked for, both jump to their ends.
    EXPECT_EQ(DOTween::Kill(card, true), 2);
    EXPECT_TRUE(completed);
    EXPECT_EQ(t.localScale, (Vec3{2, 2, 2}));
    EXPECT_TRUE(spared.IsActive());
    // Nothing is left on the card, so a second call finds none, and the tween on the other object
    // still plays.
    EXPECT_EQ(DOTween::Kill(card), 0);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 1);
}

TEST_F(Killing, PausedTweensHoldTheirPlace) {
    Tween tw = DOLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
    RunFor(world, 0.25);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    // A second passes while paused, and none of it counts towards the tween's time.
    RunFor(world, 1.0);
    EXPECT_NEAR(t.localPosition.x, 0.5f, 1e-4f);
    tw.Play();
    // Picks up at the half reached before the pause, so a further 0.25 seconds complete it.
    RunFor(world, 0.25);
    EXPECT_EQ(t.localPosition.x, 1.0f);
}

TEST_F(Killing, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    bool after = false;
    // Ends on the same frame as the tween below and was made before it. The exception must be
    // caught around this one callback for the other to be reached.
    DOLocalMoveX(t, 1, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
    DOLocalMoveY(t, 1, 0.1f).OnComplete([&] { after = true; });
    RunFor(world, 0.2);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(after);
}

TEST_F(Killing, CallbacksMayMakeAndKillTweensWhileTheyRun) {
    Tween second;
    int chained = 0;
    // The tween kills itself from its own update on its first frame, and its OnKill makes a
    // hundred more during that same step. The set of tweens shrinks and grows in the middle of a
    // frame, so the update must not depend on it staying as it was.
    Tween first = DOLocalMoveX(t, 1, 0.1f).OnUpdate([&] { first.Kill(); }).OnKill([&] {
        for (int i = 0; i < 100; ++i) DOLocalMoveY(t, 1, 0.1f).OnComplete([&] { ++chained; });
    });
    RunFor(world, 0.5);
    // None of the new tweens may be lost or run twice, and none may remain once they have ended.
    EXPECT_EQ(chained, 100);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

TEST(TweenLifetime, HandlesOutliveTheirWorldAndNeverReachAnotherOne) {
    // Declared outside the inner block so that the handle outlives the world its tween belongs to.
    Tween old;
    {
        World w;
        GameObject* g = GameObject::Create("G");
        // Long and endlessly looping, so it is still alive when its world is destroyed. Tearing
        // down a world drops its tweens without running OnKill.
        old = DOLocalMoveX(g->transform(), 1, 10.0f).SetLoops(-1).OnKill([] { FAIL() << "no callback at teardown"; });
        w.Step(kDt);
    }
    EXPECT_FALSE(old.IsActive());
    // Killing through a handle whose world is gone does nothing.
    old.Kill();
    World w;
    GameObject* g = GameObject::Create("G");
    Tween fresh = DOLocalMoveX(g->transform(), 1, 0.5f);
    // With a new world and a new tween in place, the old handle must still not match it, or it
    // would kill a tween it never belonged to.
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
    // A handle that was never given a tween reads as inactive.
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(Killing, ASetterThatThrowsKillsItsTweenWithALogLine) {
    LogCapture log;
    bool completed = false;
    // Throws on the first write. The tween is then killed without completing, so the failing
    // setter is not called frame after frame, and the log names the cause.
    Tween tw = DOTween::To([] { return 0.0f; }, [](float) { throw MissingReferenceError("gone"); }, 1.0f, 0.5f)
                   .OnComplete([&] { completed = true; });
    RunFor(world, 1.0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log.Contains("Exception in a tween setter: gone"));
}
