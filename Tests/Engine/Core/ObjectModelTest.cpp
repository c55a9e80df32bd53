// Creation order, duplicates of long-lived services, handles and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

using namespace zuv;

namespace {

// Records lifecycle callbacks as "tag.Method" strings and compares their order with what scene
// loading, build scopes, activation and destruction should produce. Recorder components write
// through this pointer into the fixture's vector, which SetUp connects and TearDown disconnects.
// Each test builds its World first, creates objects in it, and then steps it, since Start, Update,
// requested scene loads and destruction happen inside a step. Handles of type Ref are read before
// and after those steps to see when an object counts as gone.
std::vector<std::string>* g_calls = nullptr;

// Reads its tag at the moment of each callback, so a tag set after the component woke is missing
// from the Awake and OnEnable entries.
class Recorder : public Behaviour {
public:
    std::string tag;
    void Awake() override { g_calls->push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls->push_back(tag + ".OnEnable"); }
    void Start() override { g_calls->push_back(tag + ".Start"); }
    void Update() override { g_calls->push_back(tag + ".Update"); }
    void OnDisable() override { g_calls->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls->push_back(tag + ".OnDestroy"); }
};

// Long-lived service that claims a static handle in Awake. The start count is static too and
// outlasts a World, so the test sets it back to zero first.
class Service : public Behaviour {
public:
    static inline Ref<Service> Instance;
    static inline int starts = 0;
    void Awake() override { ClaimSingleton(Instance, this); }
    void Start() override { ++starts; }
};

class ObjectModel : public ::testing::Test {
protected:
    // The World is a local of the test body and is destroyed before TearDown runs, so a callback
    // made during its destruction still finds the vector.
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

// Outside a build scope AddComponent wakes the component before it returns, so Awake and OnEnable
// are recorded with an empty tag. Tests that use it that way clear the list or look just for later
// callbacks.
Recorder* AddRecorder(GameObject* g, std::string tag) {
    auto* r = g->AddComponent<Recorder>();
    r->tag = std::move(tag);
    return r;
}

}  // namespace

TEST_F(ObjectModel, SceneLoadWakesEveryObjectBeforeAnyStarts) {
    World w;
    SceneRegistry::Register("OrderScene", [] {
        // Fields are set after AddComponent, so Awake must wait for the whole scene.
        auto* a = GameObject::Create("A");
        a->AddComponent<Recorder>()->tag = "a";
        auto* b = GameObject::Create("B", a);
        b->AddComponent<Recorder>()->tag = "b";
        auto* hidden = GameObject::Create("Hidden");
        hidden->AddComponent<Recorder>()->tag = "hidden";
        // Switched off while the scene is still being built, so loading does not wake it. Its
        // Awake waits for the first activation and then runs inside SetActive, without a step.
        hidden->SetActive(false);
    });
    w.LoadSceneNow("OrderScene");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    calls.clear();
    w.Step(0.1);
    // Both Starts come before the first Update, so an Update may rely on every object woken with
    // it having started.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
    calls.clear();
    w.ActiveScene().Find("Hidden")->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(ObjectModel, BuildScopesWakeAtTheOutermostCloseEvenWhenLeftByAnException) {
    World w;
    {
        SceneBuild outer(w);
        AddRecorder(GameObject::Create("A"), "a");
        {
            SceneBuild inner(w);
            AddRecorder(GameObject::Create("B"), "b");
        }
        EXPECT_TRUE(calls.empty()) << "an inner scope wakes nothing";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    calls.clear();

    // Unwinding closes the scope, which wakes what was built so far and lets the exception travel
    // on. Without that, the world would remain in its building state and later objects would not
    // wake.
    EXPECT_THROW(
        {
            SceneBuild build(w);
            AddRecorder(GameObject::Create("C"), "c");
            throw std::runtime_error("builder failed");
        },
        std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    EXPECT_FALSE(w.building());
    calls.clear();
    // No tag is needed here: the two entries expected are Awake and OnEnable.
    GameObject::Create("D")->AddComponent<Recorder>();
    EXPECT_EQ(calls.size(), 2u) << "woken at once: no build left open";
}

TEST_F(ObjectModel, DuplicateServiceDestroysItselfAndNeverStarts) {
    World w;
    Service::starts = 0;
    SceneRegistry::Register("ServiceScene", [] { GameObject::Create("Svc")->AddComponent<Service>(); });
    w.LoadSceneNow("ServiceScene");
    Service* first = Service::Instance.Get();
    ASSERT_NE(first, nullptr);
    w.Step(0.1);
    EXPECT_EQ(Service::starts, 1);

    // The load is just requested here and carried out by the next step. The second step gives a
    // duplicate that wrongly survived the chance to start and raise the count to 2.
    SceneManager::LoadScene("ServiceScene");  // the scene holding the service loads again
    w.Step(0.1);
    w.Step(0.1);
    EXPECT_EQ(Service::Instance.Get(), first);
    EXPECT_EQ(Service::starts, 1);
    EXPECT_EQ(w.FindObjectsOfType<Service>().size(), 1u);
    // The service lives in the persistent scene, which is why unloading the scene that made it
    // leaves it alive.
    EXPECT_EQ(first->gameObject()->scene(), &w.PersistentScene());
}

TEST_F(ObjectModel, HandleReadsAbsentAfterDestroyAtFrameEnd) {
    World w;
    auto* g = GameObject::Create("G");
    Recorder* r = AddRecorder(g, "g");
    Ref<Recorder> ref(r);
    Ref<GameObject> objRef(g);
    Destroy(g);
    EXPECT_TRUE(ref) << "destruction is deferred to the end of the frame";
    w.Step(0.1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // Going through a dead handle throws rather than touching freed memory.
    EXPECT_THROW(ref->tag.size(), MissingReferenceError);
    // A new object reusing the slot does not revive the old handle.
    GameObject::Create("Other");
    EXPECT_FALSE(objRef);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "g.OnDestroy"), calls.end());
}

TEST_F(ObjectModel, HandleReadsAbsentAfterItsSceneUnloads) {
    World w;
    SceneRegistry::Register("First", [] { AddRecorder(GameObject::Create("R"), "r"); });
    SceneRegistry::Register("Second", [] {});
    w.LoadSceneNow("First");
    Ref<Recorder> ref(w.FindObjectOfType<Recorder>());
    ASSERT_TRUE(ref);
    SceneManager::LoadScene("Second");
    // Asking for a scene does not unload the current one; the handle turns absent within the
    // following step.
    EXPECT_TRUE(ref);
    w.Step(0.1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

TEST_F(ObjectModel, DeactivationCascadesAndSiblingOrderIsKept) {
    World w;
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root);
    auto* b = GameObject::Create("B", root);
    AddRecorder(b, "b");
    // Drops the untagged Awake and OnEnable that AddRecorder caused, so that the list holds the
    // effect of the deactivation alone.
    calls.clear();
    root->SetActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    // An object's own switch is separate from its state in the hierarchy: b stays switched on but
    // is inactive because its root is.
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnDisable"}));
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->GetChild(1), a);
    EXPECT_EQ(w.ActiveScene().Find("Root/A"), a);
}

TEST_F(ObjectModel, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    World w;
    // Created before the recorder, so it updates first. If its exception escaped the update loop,
    // r.Update would never be recorded.
    GameObject::Create("T")->AddComponent<Thrower>();
    AddRecorder(GameObject::Create("R"), "r");
    LogCapture log;
    w.Step(0.1);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "r.Update"), calls.end());
}

TEST_F(ObjectModel, WorldTransformsComposeAndInvert) {
    World w;
    auto* parent = GameObject::Create("P");
    parent->transform().localPosition = {1, 2, 0};
    parent->transform().localEulerAngles = {0, 0, 90};
    parent->transform().localScale = {2, 2, 1};
    auto* child = GameObject::Create("C", parent);
    child->transform().localPosition = {1, 0, 0};
    Vec3 p = child->transform().position();
    // The child's local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees to (0, 2, 0) and
    // moved by (1, 2, 0) to (1, 4, 0).
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    // Setting a world position has to undo the parent in reverse: (5, 5) less (1, 2) is (4, 3),
    // turned back it is (3, -4), and halved it gives the local (1.5, -2).
    child->transform().SetPosition({5, 5, 0});
    Vec3 q = child->transform().position();
    EXPECT_NEAR(q.x, 5, 1e-4);
    EXPECT_NEAR(q.y, 5, 1e-4);
}

namespace {
class Marker : public Component {};
class OtherMarker : public Component {};
/// On destruction, records what its object still answers for both kinds of marker.
class Witness : public Component {
public:
    std::vector<std::string>* seen = nullptr;
    // Runs in the destructor, so the owning object must still be reachable while its components
    // are being removed.
    ~Witness() override {
        if (!seen) return;
        seen->push_back(gameObject()->GetComponent<Witness>() ? "self" : "no self");
        seen->push_back(gameObject()->GetComponent<Marker>() ? "marker" : "no marker");
    }
};
}  // namespace

// Component lookups are remembered per object, so every change to the list must show at once:
// a remembered "none" after an add, a remembered answer after a removal, and destructors that
// ask about their own object while it is being taken apart.
TEST_F(ObjectModel, ComponentLookupsFollowEveryChangeToTheList) {
    World w;
    auto* g = GameObject::Create("G");
    // Asked before any marker exists, so that a "none" is there to be remembered and must be
    // replaced by the add below.
    EXPECT_EQ(g->GetComponent<Marker>(), nullptr);
    auto* m = g->AddComponent<Marker>();
    EXPECT_EQ(g->GetComponent<Marker>(), m) << "an add replaces a remembered none";
    EXPECT_EQ(g->GetComponent<Component>(), m) << "a base type finds the first component";
    auto* second = g->AddComponent<Marker>();
    std::vector<Marker*> all;
    g->GetComponents(all);
    EXPECT_EQ(all, (std::vector<Marker*>{m, second}));

    Destroy(m);
    EXPECT_EQ(g->GetComponent<Marker>(), m) << "removal waits for the end of the frame";
    w.Step(0.1);
    EXPECT_EQ(g->GetComponent<Marker>(), second) << "a removal replaces a remembered answer";
    EXPECT_EQ(g->GetComponent<OtherMarker>(), nullptr);

    std::vector<std::string> seen;
    auto* witness = g->AddComponent<Witness>();
    witness->seen = &seen;
    Destroy(witness);
    w.Step(0.1);
    // The witness is already out of the list when its destructor asks, while the marker left on
    // the object is still found.
    EXPECT_EQ(seen, (std::vector<std::string>{"no self", "marker"})) << "a dying component is out of the lookups";

    seen.clear();
    auto* h = GameObject::Create("H");
    // Added before the marker so that it dies first. Its destructor then still sees the marker,
    // although the whole object is going.
    h->AddComponent<Witness>()->seen = &seen;
    h->AddComponent<Marker>();
    ASSERT_NE(h->GetComponent<Marker>(), nullptr);  // remembered before the object dies
    Destroy(h);
    w.Step(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"no self", "marker"})) << "later components live until their turn";
}
