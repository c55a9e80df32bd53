// Tween sequences: placement by append, join and insert, intervals and callbacks, loops,
// killing, and children driven only by their sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"

using namespace zuv;

namespace {

// Plays sequences in fixed steps of a sixtieth of a second and compares the order and scaled time
// of their callbacks with the layout they were built from. Callbacks made by Mark append a name
// and a time to the fixture's list, which Names and At read back. A sequence is laid out first and
// starts with the first step of the world, after which it takes no more children. Times are
// compared closely because the chosen durations fall on whole frames.
constexpr double kDt = 1.0 / 60.0;

// Rounds to the nearest frame: 0.25 seconds gives 15. Plain truncation could lose a frame when the
// division lands just below a whole number.
void RunFor(World& w, double seconds) {
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i) w.Step(kDt);
}

/// Records what happened when, on the scaled clock.
class TweenSequence : public ::testing::Test {
protected:
    // Copies the name but keeps a pointer to the fixture, so the callback may be used just as long
    // as the fixture lives.
    std::function<void()> Mark(std::string what) {
        return [this, what] { events.push_back({what, Time::time()}); };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.first);
        return out;
    }
    // Returns the first time recorded under the name. The -1 for a name that never came makes a
    // check of its time fail.
    double At(const std::string& what) const {
        for (const auto& e : events)
            if (e.first == what) return e.second;
        return -1;
    }

    World world;
    GameObject* card = GameObject::Create("Card");
    // Refers into the card and is invalid once a test has destroyed it.
    Transform& t = card->transform();
    std::vector<std::pair<std::string, double>> events;
};

}  // namespace

TEST_F(TweenSequence, AppendPlaysInTurnJoinStartsWithTheLastAppendedThenIntervalAndCallback) {
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear).OnComplete(Mark("first")))
        .Append(DOLocalMoveX(t, 2, 0.5f).SetEase(Ease::Linear).OnComplete(Mark("second")))
        .Join(DOScale(t, 2, 0.25f).OnComplete(Mark("joined")))
        .AppendInterval(0.25f)
        .AppendCallback(Mark("callback"));
    s.OnComplete(Mark("sequence"));
    // The two moves take 0.5 each and the interval 0.25. The joined scale runs from 0.5 to 0.75,
    // inside the second move, and adds nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

    RunFor(world, 0.25);
    EXPECT_NEAR(t.localPosition.x, 0.5f, 1e-4f);
    EXPECT_EQ(t.localScale, Vec3::One()) << "the joined tween waits for the second";
    // Now at 0.75, half way through the second move, which goes from 1 to 2.
    RunFor(world, 0.5);
    EXPECT_NEAR(t.localPosition.x, 1.5f, 1e-4f) << "the second starts where the first ended";
    RunFor(world, 1.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "joined", "second", "callback", "sequence"}));
    EXPECT_NEAR(At("first"), 0.5, 1e-6);
    EXPECT_NEAR(At("joined"), 0.75, 1e-6);
    EXPECT_NEAR(At("second"), 1.0, 1e-6);
    EXPECT_NEAR(At("callback"), 1.25, 1e-6);
    EXPECT_NEAR(At("sequence"), 1.25, 1e-6);
    EXPECT_EQ(t.localPosition.x, 2.0f);
    EXPECT_EQ(t.localScale, (Vec3{2, 2, 2}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequence, FadeHoldFadeThenACallback) {
    float alpha = 0;
    // The getter is asked for the start when the fade's turn comes, so the second fade begins from
    // the 1 left by the first.
    auto fade = [&](float to) { return DOTween::To([&] { return alpha; }, [&](float a) { alpha = a; }, to, 0.3f); };
    Sequence s = DOTween::MakeSequence();
    s.Append(fade(1)).AppendInterval(1.5f).Append(fade(0)).AppendCallback([&] { card->SetActive(false); });
    RunFor(world, 0.3);
    EXPECT_EQ(alpha, 1.0f);
    // Stops one frame before the hold ends at 1.8; the next run adds that frame to the 0.3 of the
    // fade out, ending at 2.1.
    RunFor(world, 1.5 - kDt);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_TRUE(card->activeSelf());
    RunFor(world, 0.3 + kDt);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_FALSE(card->activeSelf());
}

TEST_F(TweenSequence, InsertedTweensAndCallbacksRunAtTheirPositions) {
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalRotate(t, {0, 90, 0}, 0.4f).OnComplete(Mark("rotated")))
        .InsertCallback(0.2f, Mark("mid-turn"))
        .Insert(0.1f, DOScale(t, 1.5f, 0.1f).OnComplete(Mark("scaled")))
        .InsertCallback(0, Mark("begin"));
    RunFor(world, 1.0);
    // The inserted scale ends at 0.1 + 0.1 = 0.2, the same moment as the mid-turn callback. The
    // tween's completion comes first although the callback was inserted before it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"begin", "scaled", "mid-turn", "rotated"}));
    EXPECT_NEAR(At("begin"), kDt, 1e-6) << "on the sequence's first frame";
    EXPECT_NEAR(At("scaled"), 0.2, 1e-6);
    EXPECT_NEAR(At("mid-turn"), 0.2, 1e-6);
    EXPECT_NEAR(At("rotated"), 0.4, 1e-6);
}

TEST_F(TweenSequence, ChildDelaysCountInTheirPlace) {
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.2f).SetDelay(0.3f).OnComplete(Mark("delayed"))).AppendCallback(Mark("after"));
    RunFor(world, 1.0);
    // The child's delay takes up room in the sequence: 0.3 of delay and 0.2 of motion put its end,
    // and the callback after it, at 0.5.
    EXPECT_NEAR(At("delayed"), 0.5, 1e-6);
    EXPECT_NEAR(At("after"), 0.5, 1e-6);
}

TEST_F(TweenSequence, ChildrenAreDrivenOnlyByTheirSequence) {
    Sequence s = DOTween::MakeSequence();
    // Asks for real time on its own, a setting that must give way to the clock of the sequence it
    // is put in.
    Tween child = DOLocalMoveX(t, 1, 0.5f).SetUpdate(true);
    s.AppendInterval(0.5f).Append(child);
    RunFor(world, 0.5);
    EXPECT_EQ(t.localPosition.x, 0.0f) << "waits for its place";
    Time::SetTimeScale(0);
    // A second of real time passes, enough to finish the child if it still followed its own
    // setting.
    RunFor(world, 1.0);
    EXPECT_EQ(t.localPosition.x, 0.0f) << "runs on the sequence's scaled clock";
    Time::SetTimeScale(1);
    RunFor(world, 0.5);
    EXPECT_EQ(t.localPosition.x, 1.0f);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

TEST_F(TweenSequence, RealTimeSequenceRunsAtTimeScaleZero) {
    Time::SetTimeScale(0);
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.3f)).AppendCallback(Mark("done"));
    // Set on the sequence after its children were added, and it carries them all onto real time.
    s.SetUpdate(true);
    RunFor(world, 0.3);
    EXPECT_EQ(t.localPosition.x, 1.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{"done"});
}

TEST_F(TweenSequence, KillWithoutCompletionStopsEverythingSilently) {
    int killed = 0;
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.5f).OnComplete(Mark("child")).OnKill([&] { ++killed; }))
        .AppendCallback(Mark("callback"));
    s.OnComplete(Mark("sequence")).OnKill([&] { ++killed; });
    RunFor(world, 0.25);
    const float x = t.localPosition.x;
    s.Kill();
    RunFor(world, 1.0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(t.localPosition.x, x);
    // One for the child and one for the sequence, as killing the sequence kills what it holds.
    EXPECT_EQ(killed, 2);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

TEST_F(TweenSequence, KillWithCompletionRunsWhatWasLeftInOrder) {
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.5f).OnComplete(Mark("first")))
        .AppendCallback(Mark("callback"))
        .Append(DOLocalMoveY(t, 1, 0.5f).OnComplete(Mark("second")));
    s.OnComplete(Mark("sequence"));
    RunFor(world, 0.25);
    // The first move is half done here. Completing finishes it, then runs the callback and the
    // whole second move as if time had passed, so both axes end at 1.
    s.Kill(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "callback", "second", "sequence"}));
    EXPECT_EQ(t.localPosition, (Vec3{1, 1, 0}));
}

TEST_F(TweenSequence, LoopsReplayTheChildrenAndCallbacks) {
    // One pass takes 0.5 seconds. At 0.75 both types are at 0.5, Restart on its way up again and
    // Yoyo on its way back. The callback stands at the end of the forward pass, so Restart meets
    // it twice, while Yoyo's return pass does not run it again.
    struct Case {
        LoopType type;
        float xAtEnd;
        int callbacks;
    } cases[] = {{LoopType::Restart, 1.0f, 2}, {LoopType::Yoyo, 0.0f, 1}};
    for (const Case& c : cases) {
        World w;
        GameObject* g = GameObject::Create("G");
        int calls = 0, completions = 0;
        Sequence s = DOTween::MakeSequence();
        s.Append(DOLocalMoveX(g->transform(), 1, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++calls; });
        s.SetLoops(2, c.type).OnComplete([&] { ++completions; });
        RunFor(w, 0.75);
        EXPECT_NEAR(g->transform().localPosition.x, 0.5f, 1e-4f) << static_cast<int>(c.type);
        // Runs to 1.25, past the end at 1.0, so a second completion would be counted.
        RunFor(w, 0.5);
        EXPECT_EQ(g->transform().localPosition.x, c.xAtEnd) << static_cast<int>(c.type);
        EXPECT_EQ(calls, c.callbacks) << static_cast<int>(c.type);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenSequence, AChildWhoseTargetIsDestroyedDiesAndTheRestPlaysOn) {
    GameObject* other = GameObject::Create("Other");
    Sequence s = DOTween::MakeSequence();
    s.Append(DOLocalMoveX(t, 1, 0.5f).OnComplete(Mark("gone")))
        .Join(DOLocalMoveX(other->transform(), 1, 0.5f).OnComplete(Mark("kept")))
        .AppendCallback(Mark("callback"));
    RunFor(world, 0.1);
    // Kills the first child with its target. It reports no completion, yet the joined child and
    // the callback after them still run.
    Destroy(card);
    RunFor(world, 1.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "callback"}));
}

TEST_F(TweenSequence, NestedSequencesPlayInTheirPlace) {
    Sequence inner = DOTween::MakeSequence();
    inner.Append(DOLocalMoveX(t, 1, 0.2f).OnComplete(Mark("inner-move"))).AppendCallback(Mark("inner-end"));
    Sequence outer = DOTween::MakeSequence();
    outer.AppendCallback(Mark("outer-begin")).AppendInterval(0.1f).Append(inner).AppendCallback(Mark("outer-end"));
    RunFor(world, 0.5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"outer-begin", "inner-move", "inner-end", "outer-end"}));
    // The inner sequence starts after the 0.1 interval and lasts 0.2, so its end and the outer
    // callback both fall on 0.3, the inner one first.
    EXPECT_NEAR(At("inner-end"), 0.3, 1e-6);
    EXPECT_NEAR(At("outer-end"), 0.3, 1e-6);
}

TEST_F(TweenSequence, ATweenJoinsOneSequenceOnlyAndAStartedSequenceIsFixed) {
    LogCapture log;
    Tween move = DOLocalMoveX(t, 1, 0.2f);
    Sequence a = DOTween::MakeSequence();
    Sequence b = DOTween::MakeSequence();
    a.Append(move);
    b.Append(move);
    EXPECT_TRUE(log.Contains("one sequence only"));
    // The refused tween leaves no trace in the second sequence, not even its length.
    EXPECT_FLOAT_EQ(b.Duration(), 0.0f);
    // A single step starts the sequence and so fixes its layout. The append below is logged and
    // ignored, and the duration stays 0.2.
    world.Step(kDt);
    a.Append(DOScale(t, 2, 0.2f));
    EXPECT_TRUE(log.Contains("once it has started"));
    EXPECT_FLOAT_EQ(a.Duration(), 0.2f);
}
