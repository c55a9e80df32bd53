// Labels that follow the language: relabelling on every change, labels that start late or
// appear partway through a frame, labels that go away, and labels without a manager or without
// a text widget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "Engine/UI/Text.h"
#include "Scripts/UI/LocalizedText.h"
#include "Tests/Scripts/LocalizationFixture.h"

using namespace zuv;

namespace {

// Drives localized labels through a running World: a scene builder creates objects that carry a
// Text and a LocalizedText, a frame step starts them, and the manager's SetLanguage then rewrites
// text and font through OnLanguageChanged. A label subscribes when it starts, so the tests step
// the world between building and switching. Text is read back by object path, or by a system that
// samples it in the render phase when the exact frame matters. Listener counts show that a label
// subscribes once and that its subscription ends with it.
class LocalizedTextTest : public zuv::testing::LocalizationTest {};

// A label object with a text widget that shows `authored` until the label first updates it.
LocalizedText* MakeLabel(const std::string& name, const std::string& key, GameObject* parent = nullptr,
                         const std::string& authored = "Authored") {
    GameObject* g = GameObject::Create(name, parent);
    g->AddComponent<Text>()->text = authored;
    auto* label = g->AddComponent<LocalizedText>();
    // The key is assigned after the component is added, so the label has to read it later than
    // this, when it starts.
    label->key = key;
    return label;
}

// Gives null both for an unknown path and for an object without a Text, so callers that
// dereference the result rely on the path being right.
Text* TextOf(World& w, const std::string& path) {
    GameObject* g = w.Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
}

// Two keys with translations, one without, and one label that is switched off. Only the first
// three start with the scene, which is where the listener count of 3 in
// ALabelThatIsGoneIsNoLongerCalled comes from.
void BuildMenu() {
    GameObject* canvas = GameObject::Create("Canvas");
    MakeLabel("Play", "menu_play", canvas);
    MakeLabel("Draw", "round_Draw", canvas);
    MakeLabel("Missing", "no_such_key", canvas);
    MakeLabel("Later", "menu_quit", canvas)->gameObject()->SetActive(false);
}

// Runs `action` once, in its Update: a screen that opens a panel partway through a frame.
class MidFrame : public Behaviour {
public:
    std::function<void()> action;
    void Update() override {
        // The action is emptied before it is called, so later frames do nothing, and an action
        // that sets a follow-up would not have it wiped out.
        if (action) std::exchange(action, {})();
    }
};

// What one label shows when the frame is drawn.
class DrawnLabel : public EngineSystem {
public:
    explicit DrawnLabel(std::string path) : path_(std::move(path)) {}
    void Render() override {
        // The path is looked up anew in each frame because the label may not exist yet when this
        // system is added.
        GameObject* g = World::Current().Find(path_);
        Text* t = g && g->activeInHierarchy() ? g->GetComponent<Text>() : nullptr;
        text = t ? t->text : "<not drawn>";
        font = t ? t->font : nullptr;
    }
    std::string text;
    const FontAsset* font = nullptr;

private:
    std::string path_;
};

}  // namespace

TEST_F(LocalizedTextTest, EveryLabelFollowsEachLanguageChange) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot", BuildMenu);
    // The labels start in this step; before it they would still show "Authored".
    w.Step(0.1);
    FontAsset* en = &english;
    FontAsset* si = &sinhala;
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "PLAY");
    EXPECT_EQ(TextOf(w, "Canvas/Play")->font, en);
    // A key that the table lacks is shown as it is. Its font still follows the language, as the
    // loop after the switch checks.
    EXPECT_EQ(TextOf(w, "Canvas/Missing")->text, "no_such_key");

    // No step follows, so the labels have to be updated inside the SetLanguage call itself.
    m->SetLanguage(1);
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "ක්‍රීඩා කරන්න");
    EXPECT_EQ(TextOf(w, "Canvas/Draw")->text, "මේ වටය සමයි!");
    EXPECT_EQ(TextOf(w, "Canvas/Missing")->text, "no_such_key");
    for (const char* path : {"Canvas/Play", "Canvas/Draw", "Canvas/Missing"}) EXPECT_EQ(TextOf(w, path)->font, si) << path;
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "Authored") << "not started yet";

    // This label was inactive during the switch and missed the event, so only a read at its start
    // can give it the second language.
    w.Find("Canvas/Later")->SetActive(true);
    w.Step(0.1);
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "පිටවන්න") << "reads the table when it starts";
    EXPECT_EQ(TextOf(w, "Canvas/Later")->font, si);

    // SetKey redraws at once in the current language. The key also has to be kept: the return to
    // language 0 below expects "Shop", not "PLAY".
    w.Find("Canvas/Play")->GetComponent<LocalizedText>()->SetKey("menu_shop");
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "සාප්පුව");

    m->SetLanguage(0);
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "Shop");
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "QUIT");
    for (const char* path : {"Canvas/Play", "Canvas/Draw", "Canvas/Missing", "Canvas/Later"})
        EXPECT_EQ(TextOf(w, path)->font, en) << path << " went back to the English font";
}

TEST_F(LocalizedTextTest, ALabelThatAppearsPartwayThroughAFrameIsDrawnInTheCurrentLanguage) {
    struct Case {
        const char* name;
        int languageBefore;
        std::function<void(LocalizationManager&)> appear;  // runs inside a behaviour's Update
        const char* path;
        const char* drawn;
    };
    auto show = [] { World::Current().Find("Canvas/Hidden")->SetActive(true); };
    auto build = [] {
        SceneBuild scope;  // as a panel template is copied
        GameObject* panel = GameObject::Create("Built", World::Current().Find("Canvas"));
        MakeLabel("Title", "menu_shop", panel, "Shop");
    };
    // The first two cases have the language set beforehand, so the label must read it on
    // appearing. The last two begin in language 0 and switch right after the label appears, within
    // the same Update; the frame must still be drawn in language 1.
    const Case cases[] = {
        {"ShownPanel", 1, [&](LocalizationManager&) { show(); }, "Canvas/Hidden/Title", "පිටවන්න"},
        {"BuiltPanel", 1, [&](LocalizationManager&) { build(); }, "Canvas/Built/Title", "සාප්පුව"},
        {"ShownThenLanguageChosen", 0,
         [&](LocalizationManager& m) {
             show();
             m.SetLanguage(1);
         },
         "Canvas/Hidden/Title", "පිටවන්න"},
        {"BuiltThenLanguageChosen", 0,
         [&](LocalizationManager& m) {
             build();
             m.SetLanguage(1);
         },
         "Canvas/Built/Title", "සාප්පුව"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the world, so it outlives the world that holds a pointer to it.
        DrawnLabel drawn(c.path);
        World w;
        LocalizationManager* m = LoadWithManager(w, "LocMidFrame", [] {
            GameObject* canvas = GameObject::Create("Canvas");
            GameObject* hidden = GameObject::Create("Hidden", canvas);
            // The authored text is English, so a label that was updated one frame late would be
            // caught showing "QUIT" in a Sinhala frame.
            MakeLabel("Title", "menu_quit", hidden, "QUIT");
            hidden->SetActive(false);
            GameObject::Create("Screen")->AddComponent<MidFrame>();
        });
        m->SetLanguage(c.languageBefore);
        w.AddSystem(&drawn);
        w.Step(0.1);
        // This first frame runs with an empty action and proves that the label was not visible
        // before the frame under test.
        ASSERT_EQ(drawn.text, "<not drawn>");
        w.Find("Screen")->GetComponent<MidFrame>()->action = [&] { c.appear(*m); };
        w.Step(0.1);
        EXPECT_EQ(drawn.text, c.drawn) << "in the frame it appeared in";
        EXPECT_EQ(drawn.font, &sinhala);

        w.Step(0.1);
        // The scene holds a single label, so a count of 2 would mean that appearing and starting
        // had both subscribed it.
        EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 1u) << "subscribed once";
        // Going back to English shows that the one subscription still works after the frame in
        // which the label appeared.
        m->SetLanguage(0);
        w.Step(0.1);
        EXPECT_EQ(drawn.font, &english);
        EXPECT_NE(drawn.text, c.drawn);
        w.RemoveSystem(&drawn);
    }
}

TEST_F(LocalizedTextTest, ALabelThatIsGoneIsNoLongerCalled) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot");
    SceneRegistry::Register("LocMenu", BuildMenu);
    SceneRegistry::Register("LocEmpty", [] {});
    w.LoadSceneNow("LocMenu");
    w.Step(0.1);
    // Play, Draw and Missing have started; Later is inactive and has not subscribed.
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 3u);

    Destroy(w.Find("Canvas/Draw"));
    w.Step(0.1);
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 2u);
    // With Draw destroyed, this call would reach a dead label if its listener had stayed behind.
    m->SetLanguage(1);

    w.LoadSceneNow("LocEmpty");
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 0u) << "the scene's labels went with it";
    m->SetLanguage(0);
    // The manager outlives the scene change, so the zero count above comes from the labels leaving
    // and not from a new manager.
    EXPECT_EQ(LocalizationManager::Instance.Get(), m);
}

TEST_F(LocalizedTextTest, WithoutAManagerALabelKeepsItsAuthoredText) {
    World w;
    SceneRegistry::Register("LocNoManager", [] { MakeLabel("Title", "menu_play"); });
    w.LoadSceneNow("LocNoManager");
    w.Step(0.1);
    auto* label = w.Find("Title")->GetComponent<LocalizedText>();
    // Without a manager the new key is stored, but text and font stay untouched.
    label->SetKey("menu_shop");
    EXPECT_EQ(label->key, "menu_shop");
    EXPECT_EQ(TextOf(w, "Title")->text, "Authored");
    EXPECT_EQ(TextOf(w, "Title")->font, nullptr);

    // A manager that appears later is never subscribed to by a label that already started.
    auto* late = GameObject::Create("Localization")->AddComponent<LocalizationManager>();
    late->SetLanguage(1);
    // Switching the object off and on enables the label again but does not start it a second time,
    // so it gets no new chance to find the manager.
    w.Find("Title")->SetActive(false);
    w.Find("Title")->SetActive(true);
    w.Step(0.1);
    EXPECT_EQ(TextOf(w, "Title")->text, "Authored") << "not even when it is enabled again";
    EXPECT_EQ(late->OnLanguageChanged.listenerCount(), 0u);
}

TEST_F(LocalizedTextTest, ALabelWithoutATextWidgetIgnoresUpdates) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot", [] {
        GameObject::Create("Bare")->AddComponent<LocalizedText>()->key = "menu_play";
        MakeLabel("Losing", "menu_play");
    });
    w.Step(0.1);
    // Losing has started and subscribed with its Text in place, while Bare never had one; both
    // ways of lacking a widget are covered.
    Destroy(w.Find("Losing")->GetComponent<Text>());
    w.Step(0.1);
    // The three calls reach a label without a Text by each route: the language event, a key change
    // and a direct update.
    m->SetLanguage(1);
    w.Find("Bare")->GetComponent<LocalizedText>()->SetKey("menu_shop");
    w.Find("Losing")->GetComponent<LocalizedText>()->UpdateText();
    EXPECT_EQ(w.Find("Losing")->GetComponent<Text>(), nullptr);
    // Lacking a Text neither prevents a subscription nor ends one.
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 2u);
}
