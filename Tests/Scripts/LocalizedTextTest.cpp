// Labels that follow the language: relabelling on every change, labels that start late,
// labels that go away, and labels without a manager or without a text widget.
#include <gtest/gtest.h>

#include <string>

#include "Engine/UI/Text.h"
#include "Scripts/UI/LocalizedText.h"
#include "Tests/Scripts/LocalizationFixture.h"

using namespace zuv;

namespace {

class LocalizedTextTest : public zuv::testing::LocalizationTest {};

// A label object with a text widget that shows `authored` until the label first updates it.
LocalizedText* MakeLabel(const std::string& name, const std::string& key, GameObject* parent = nullptr,
                         const std::string& authored = "Authored") {
    GameObject* g = GameObject::Create(name, parent);
    g->AddComponent<Text>()->text = authored;
    auto* label = g->AddComponent<LocalizedText>();
    label->key = key;
    return label;
}

Text* TextOf(World& w, const std::string& path) {
    GameObject* g = w.Find(path);
    return g ? g->GetComponent<Text>() : nullptr;
}

void BuildMenu() {
    GameObject* canvas = GameObject::Create("Canvas");
    MakeLabel("Play", "menu_play", canvas);
    MakeLabel("Draw", "round_Draw", canvas);
    MakeLabel("Missing", "no_such_key", canvas);
    MakeLabel("Later", "menu_quit", canvas)->gameObject()->SetActive(false);
}

}  // namespace

TEST_F(LocalizedTextTest, EveryLabelFollowsEachLanguageChange) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot", BuildMenu);
    w.Step(0.1);
    FontAsset* en = &english;
    FontAsset* si = &sinhala;
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "PLAY");
    EXPECT_EQ(TextOf(w, "Canvas/Play")->font, en);
    EXPECT_EQ(TextOf(w, "Canvas/Missing")->text, "no_such_key");

    m->SetLanguage(1);
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "ක්‍රීඩා කරන්න");
    EXPECT_EQ(TextOf(w, "Canvas/Draw")->text, "මේ වටය සමයි!");
    EXPECT_EQ(TextOf(w, "Canvas/Missing")->text, "no_such_key");
    for (const char* path : {"Canvas/Play", "Canvas/Draw", "Canvas/Missing"}) EXPECT_EQ(TextOf(w, path)->font, si) << path;
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "Authored") << "not started yet";

    w.Find("Canvas/Later")->SetActive(true);
    w.Step(0.1);
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "පිටවන්න") << "reads the table when it starts";
    EXPECT_EQ(TextOf(w, "Canvas/Later")->font, si);

    w.Find("Canvas/Play")->GetComponent<LocalizedText>()->SetKey("menu_shop");
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "සාප්පුව");

    m->SetLanguage(0);
    EXPECT_EQ(TextOf(w, "Canvas/Play")->text, "Shop");
    EXPECT_EQ(TextOf(w, "Canvas/Later")->text, "QUIT");
    for (const char* path : {"Canvas/Play", "Canvas/Draw", "Canvas/Missing", "Canvas/Later"})
        EXPECT_EQ(TextOf(w, path)->font, en) << path << " went back to the English font";
}

TEST_F(LocalizedTextTest, ALabelThatIsGoneIsNoLongerCalled) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot");
    SceneRegistry::Register("LocMenu", BuildMenu);
    SceneRegistry::Register("LocEmpty", [] {});
    w.LoadSceneNow("LocMenu");
    w.Step(0.1);
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 3u);

    Destroy(w.Find("Canvas/Draw"));
    w.Step(0.1);
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 2u);
    m->SetLanguage(1);

    w.LoadSceneNow("LocEmpty");
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 0u) << "the scene's labels went with it";
    m->SetLanguage(0);
    EXPECT_EQ(LocalizationManager::Instance.Get(), m);
}

TEST_F(LocalizedTextTest, WithoutAManagerALabelKeepsItsAuthoredText) {
    World w;
    SceneRegistry::Register("LocNoManager", [] { MakeLabel("Title", "menu_play"); });
    w.LoadSceneNow("LocNoManager");
    w.Step(0.1);
    auto* label = w.Find("Title")->GetComponent<LocalizedText>();
    label->SetKey("menu_shop");
    EXPECT_EQ(label->key, "menu_shop");
    EXPECT_EQ(TextOf(w, "Title")->text, "Authored");
    EXPECT_EQ(TextOf(w, "Title")->font, nullptr);

    // A manager that appears later is never subscribed to by a label that already started.
    auto* late = GameObject::Create("Localization")->AddComponent<LocalizationManager>();
    late->SetLanguage(1);
    EXPECT_EQ(TextOf(w, "Title")->text, "Authored");
}

TEST_F(LocalizedTextTest, ALabelWithoutATextWidgetIgnoresUpdates) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot", [] {
        GameObject::Create("Bare")->AddComponent<LocalizedText>()->key = "menu_play";
        MakeLabel("Losing", "menu_play");
    });
    w.Step(0.1);
    Destroy(w.Find("Losing")->GetComponent<Text>());
    w.Step(0.1);
    m->SetLanguage(1);
    w.Find("Bare")->GetComponent<LocalizedText>()->SetKey("menu_shop");
    w.Find("Losing")->GetComponent<LocalizedText>()->UpdateText();
    EXPECT_EQ(w.Find("Losing")->GetComponent<Text>(), nullptr);
    EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 2u);
}
