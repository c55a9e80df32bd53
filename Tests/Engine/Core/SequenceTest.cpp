// Step sequences: waits on both clocks, nesting, and stopping with their owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/World.h"

using namespace zuv;

namespace {

// One frame at 60 per second, so half a second is 30 steps.
constexpr double kDt = 1.0 / 60.0;

struct Host : Behaviour {};

// The coroutine keeps references, not copies, so the caller's list and stamp must outlive it.
Task Timeline(std::vector<std::string>& out, double& stamp) {
    out.push_back("begin");
    co_await WaitForSeconds(1.0);
    stamp = Time::time();
    out.push_back("scaled");
    co_await WaitForSecondsRealtime(0.5);
    out.push_back("real");
    co_await NextFrame();
    out.push_back("next");
}

Task Child(std::vector<std::string>& out) {
    out.push_back("child-begin");
    co_await WaitForSeconds(0.5);
    out.push_back("child-end");
}

Task Parent(std::vector<std::string>& out) {
    out.push_back("parent-begin");
    // The parent resumes once the child has run to its end.
    co_await Child(out);
    out.push_back("parent-end");
}

// Counts its resumptions, including the immediate first run, and has no end of its own: it has to
// be stopped from outside.
Task Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

void RunFor(World& w, double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.99 s is 59.4 frames and gives 59. Plain truncation
    // could lose a frame when the division lands just below a whole number.
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i) w.Step(kDt);
}

}  // namespace

TEST(Sequence, RunsAtOnceUntilItsFirstWaitThenOnEachClock) {
    World w;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    double stamp = -1;
    host->StartCoroutine(Timeline(out, stamp));
    EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
    // 59 frames end at about 0.983 s, short of the deadline; the single step that follows is the
    // 60th and reaches 1.0 s.
    RunFor(w, 0.99);
    EXPECT_EQ(out.size(), 1u);
    w.Step(kDt);
    EXPECT_EQ(out.back(), "scaled");
    EXPECT_NEAR(stamp, 1.0, 1e-6) << "resumes on the frame that reaches the deadline";
    RunFor(w, 0.5);
    EXPECT_EQ(out.back(), "real");
    w.Step(kDt);
    EXPECT_EQ(out.back(), "next");
    // A sequence that has run to its end leaves the world's task list.
    EXPECT_EQ(w.tasks().Count(), 0u);
}

TEST(Sequence, ScaledWaitsFreezeAtTimeScaleZeroWhileRealOnesRun) {
    World w;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    bool scaled = false, real = false;
    // The flag is passed as a parameter, not captured: the lambda object dies at the end of this
    // statement, while parameters are kept in the coroutine's frame.
    host->StartCoroutine([](bool& done) -> Task {
        co_await WaitForSeconds(0.5);
        done = true;
    }(scaled));
    host->StartCoroutine([](bool& done) -> Task {
        co_await WaitForSecondsRealtime(0.5);
        done = true;
    }(real));
    Time::SetTimeScale(0);
    RunFor(w, 2.0);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    Time::SetTimeScale(1);
    // No scaled time passed during the freeze, so the whole half second was still owed.
    RunFor(w, 0.5);
    EXPECT_TRUE(scaled);
}

TEST(Sequence, NestedSequenceRunsInsideItsParent) {
    World w;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    host->StartCoroutine(Parent(out));
    // The child also runs up to its first wait inside StartCoroutine, with no step taken.
    EXPECT_EQ(out, (std::vector<std::string>{"parent-begin", "child-begin"}));
    RunFor(w, 0.5);
    // Both endings arrive in the same frame; returning to the parent costs no extra step.
    EXPECT_EQ(out, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
}

TEST(Sequence, StopsForGoodWithItsOwner) {
    struct Case {
        const char* what;
        void (*act)(GameObject*);
        int stepsLeft;  // a destroyed owner still lives to the end of its frame
    };
    const Case cases[] = {
        {"deactivating the owner", [](GameObject* g) { g->SetActive(false); }, 0},
        {"deactivating a parent", [](GameObject* g) { g->parent()->SetActive(false); }, 0},
        {"destroying the owner", [](GameObject* g) { Destroy(g); }, 1},
        {"StopAllCoroutines", [](GameObject* g) { g->GetComponent<Host>()->StopAllCoroutines(); }, 0},
    };
    for (const Case& c : cases) {
        World w;
        auto* parent = GameObject::Create("P");
        auto* g = GameObject::Create("G", parent);
        auto* host = g->AddComponent<Host>();
        int ticks = 0;
        host->StartCoroutine(Forever(ticks));
        w.Step(kDt);
        // The count is 2 here, one from the start and one from the step. It must end at 2, or at 3
        // for the destroyed owner, which gets one more resumption before its frame ends.
        const int before = ticks;
        const Ref<GameObject> handle(g);
        c.act(g);
        w.Step(kDt);
        // The destroyed owner is gone by now, so g may be used only if the handle still holds.
        // Switching the others back on shows that a stopped sequence does not resume; the parent
        // is included because one case switched it off.
        if (handle) {
            parent->SetActive(true);
            g->SetActive(true);
        }
        for (int i = 0; i < 5; ++i) w.Step(kDt);
        EXPECT_EQ(ticks, before + c.stepsLeft) << c.what;
        EXPECT_EQ(w.tasks().Count(), 0u) << c.what;
    }
}

TEST(Sequence, AnOwnerStoppingItsOwnSequenceFinishesTheStepWithoutResumingLater) {
    World w;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> out;
    // The body runs at once inside StartCoroutine and deactivates its own owner midway. A running
    // coroutine cannot be cut off between suspension points, so "b" is still logged; the wait
    // after it is not resumed.
    host->StartCoroutine([](Host* h, std::vector<std::string>& o) -> Task {
        o.push_back("a");
        h->gameObject()->SetActive(false);
        o.push_back("b");
        co_await NextFrame();
        o.push_back("never");
    }(host, out));
    for (int i = 0; i < 3; ++i) w.Step(kDt);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

TEST(Sequence, WaitUntilAndEndOfFrame) {
    World w;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    bool flag = false;
    int phase = 0;
    host->StartCoroutine([](bool& f, int& p) -> Task {
        // The condition refers to the coroutine's own parameter, which stays alive in its frame
        // during the wait.
        co_await WaitUntil([&] { return f; });
        p = 1;
        co_await WaitForEndOfFrame();
        p = 2;
    }(flag, phase));
    w.Step(kDt);
    EXPECT_EQ(phase, 0);
    flag = true;
    w.Step(kDt);
    // One step covers both waits: the condition is met during the frame and its end follows, so
    // phase 1 is not seen from outside.
    EXPECT_EQ(phase, 2);
}

TEST(SceneLoading, HeldActivationStopsAtNinetyPercent) {
    World w;
    SceneRegistry::Register("HeldA", [] { GameObject::Create("InA"); });
    SceneRegistry::Register("HeldB", [] { GameObject::Create("InB"); });
    w.LoadSceneNow("HeldA");
    auto op = SceneManager::LoadSceneAsync("HeldB");
    // Set before the first step, since the load advances with the steps and could otherwise
    // activate the scene.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "HeldA");
    op->allowSceneActivation = true;
    // Once released, a single step finishes the load and swaps the scenes.
    w.Step(kDt);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "HeldB");
    EXPECT_NE(w.Find("InB"), nullptr);
    EXPECT_EQ(w.Find("InA"), nullptr);
}

TEST(SceneLoading, PersistentObjectsSurviveAndUnknownScenesAreRefused) {
    World w;
    SceneRegistry::Register("Keep1", [] { DontDestroyOnLoad(GameObject::Create("Keeper")); });
    SceneRegistry::Register("Keep2", [] {});
    w.LoadSceneNow("Keep1");
    SceneManager::LoadScene("Keep2");
    w.Step(kDt);
    EXPECT_NE(w.Find("Keeper"), nullptr);
    auto op = SceneManager::LoadSceneAsync("NoSuchScene");
    w.Step(kDt);
    // The unknown name leaves the current scene active.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Keep2");
}
