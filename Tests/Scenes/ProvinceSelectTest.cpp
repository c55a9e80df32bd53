// The province screen through taps and the back key: the cards of the shared list, the
// carousel's arrows and bounds, the save label and target by mode, one save per press of
// the punch, and the empty list.
#include <gtest/gtest.h>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/ProvinceLibrary.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/ProvinceCard.h"
#include "Scripts/UI/ProvinceSelector.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

constexpr const char* kSave = "Canvas/SaveButton";
constexpr const char* kLeft = "Canvas/LeftButton";
constexpr const char* kRight = "Canvas/RightButton";

class ProvinceSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllScenes();
        ProvinceSelector::isEditMode = false;
        // Stand-ins for where the screen leads, counting how often each is built.
        for (const char* name : {"MainMenu", "Matchmaking"})
            SceneRegistry::Register(name, [this, name] {
                ++builds[name];
                GameObject::Create("StandIn");
            });
    }
    void TearDown() override {
        ProvinceSelector::isEditMode = false;
        RegisterAllScenes();
    }

    ProvinceSelector* Open(bool editMode = false) {
        ProvinceSelector::isEditMode = editMode;
        w.Load("ProvinceSelect");
        ProvinceSelector* s = Selector();
        w.Step();
        return s;
    }
    // Looked up afresh on each call, since every load builds a new selector.
    ProvinceSelector* Selector() { return w.Get<ProvinceSelector>("ProvinceSelector"); }
    bool Interactable(const char* path) { return w.Get<Button>(path)->interactable; }
    bool RunUntilScene(const std::string& name) {
        return w.RunUntil([&] { return SceneManager::ActiveSceneName() == name; }, 8.0);
    }

    TestWorld w;
    std::map<std::string, int> builds;
};

TEST_F(ProvinceSelectTest, ShowsTheNineProvincesAndOpensOnTheFirstWhateverIsStored) {
    PlayerPrefs::SetString("UserProvince", "Uva");
    ProvinceSelector* s = Open();
    ASSERT_NE(s, nullptr);
    const std::vector<std::string> expected = {"Western", "Eastern", "North Western", "North Central", "Uva"};
    ASSERT_EQ(s->spawnedCards.size(), 9u);
    for (size_t i = 0; i < s->spawnedCards.size(); ++i) {
        ProvinceCard* card = s->spawnedCards[i].Get();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->nameText->text, s->provinceDB->allProvinces[i].provinceName);
        EXPECT_NE(card->displayImage->sprite, nullptr) << i;
        EXPECT_FLOAT_EQ(card->transform().localPosition.x, 400.f * static_cast<float>(i));
        EXPECT_EQ(card->blurOverlay->activeSelf(), i != 0);
    }
    EXPECT_EQ(s->spawnedCards[4]->nameText->text, "Eastern");
    EXPECT_EQ(s->currentIndex, 0);
    EXPECT_FALSE(Interactable(kLeft));
    EXPECT_TRUE(Interactable(kRight));
    // Gives the opening animation time to finish, so the scales are the final ones: 1.2 for the
    // focused card and 0.8 for its neighbour.
    w.RunFor(0.3);
    EXPECT_FLOAT_EQ(s->spawnedCards[0]->transform().localScale.x, 1.2f);
    EXPECT_FLOAT_EQ(s->spawnedCards[1]->transform().localScale.x, 0.8f);
    EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), "Uva");  // nothing stored by opening
}

TEST_F(ProvinceSelectTest, TheArrowsMoveTheCarouselAndStopAtBothEnds) {
    ProvinceSelector* s = Open();
    GameObject* cards = s->cardContainer.Get();
    w.Click(kLeft);  // at the start: nothing
    EXPECT_EQ(s->currentIndex, 0);

    // The taps follow each other without waiting for the glide: the index moves at once, and the
    // positions are checked after the last one.
    for (int i = 1; i <= 8; ++i) {
        w.Click(kRight);
        EXPECT_EQ(s->currentIndex, i);
    }
    EXPECT_FALSE(Interactable(kRight));
    EXPECT_TRUE(Interactable(kLeft));
    w.RunFor(0.3);
    // The container moves left by 400 for each card, the same as the spacing of the cards, so
    // index 8 gives -3200 and index 7, further down, -2800.
    EXPECT_FLOAT_EQ(cards->transform().localPosition.x, -3200.f);
    EXPECT_FLOAT_EQ(s->spawnedCards[8]->transform().localScale.x, 1.2f);
    EXPECT_FALSE(s->spawnedCards[8]->blurOverlay->activeSelf());
    EXPECT_TRUE(s->spawnedCards[7]->blurOverlay->activeSelf());
    EXPECT_FLOAT_EQ(s->spawnedCards[7]->canvasGroup->alpha, 1.0f);

    // At the end the arrow does nothing (no move, no animation), and no wrap to the first.
    w.Click(kRight);
    EXPECT_EQ(s->currentIndex, 8);
    // Calls the method directly, past the disabled button, so its own bound at the last card is
    // tested too.
    s->MoveRight();
    EXPECT_EQ(s->currentIndex, 8);
    w.Click(kLeft);
    EXPECT_EQ(s->currentIndex, 7);
    w.Step();
    EXPECT_GT(cards->transform().localPosition.x, -3200.f);  // gliding back with an overshoot
    w.RunFor(0.3);
    EXPECT_FLOAT_EQ(cards->transform().localPosition.x, -2800.f);
}

TEST_F(ProvinceSelectTest, SaveStoresTheFocusedProvinceAndGoesWhereTheModeSays) {
    struct Case {
        bool editMode;
        const char* labelKey;
        const char* next;
    };
    for (const Case c : {Case{false, "mp_prvstart", "Matchmaking"}, Case{true, "btn_save", "MainMenu"}}) {
        SCOPED_TRACE(c.next);
        // Both cases share one fixture, so the count starts again for the second.
        builds.clear();
        ProvinceSelector* s = Open(c.editMode);
        EXPECT_EQ(w.Get<LocalizedText>("Canvas/SaveButton/Label")->key, c.labelKey);
        w.Click(kRight);
        w.Click(kRight);
        w.Click(kSave);
        // Two taps from index 0 focus index 2. The value is stored at the press, before the punch
        // or the load has run.
        EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), "Southern");
        w.Step();
        EXPECT_NE(w.Find(kSave)->transform().localScale.x, 1.0f);  // punching
        EXPECT_EQ(ProvinceSelector::isEditMode, c.editMode);      // cleared when the punch ends
        (void)s;

        // A second press or the back key during the punch or the load that follows neither
        // stores nor loads again.
        w.Click(kRight);
        // If the arrow tap before it moved the focus, a second save would store a province other
        // than Southern.
        w.Click(kSave);
        w.PressKey(KeyCode::Escape);
        EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), "Southern");
        EXPECT_EQ(ProvinceSelector::isEditMode, c.editMode);
        w.RunFor(0.5);
        w.PressKey(KeyCode::Escape);
        EXPECT_TRUE(RunUntilScene(c.next));
        EXPECT_FALSE(ProvinceSelector::isEditMode);
        w.RunFor(3.0);
        // The sum covers both targets, so one build in total, together with the active scene
        // below, rules out a repeated load as well as a wrong one.
        EXPECT_EQ(builds["MainMenu"] + builds["Matchmaking"], 1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.next);
    }
}

TEST_F(ProvinceSelectTest, BackLeavesForTheMainMenuClearingEditModeAndStoringNothing) {
    struct Case {
        const char* how;
        bool key;
    };
    for (const Case c : {Case{"back button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.how);
        // Central is stored while the taps below put Southern in focus, so a back that saved by
        // mistake would change the value.
        PlayerPrefs::SetString("UserProvince", "Central");
        Open(/*editMode=*/true);
        w.Click(kRight);
        w.Click(kRight);
        if (c.key)
            w.PressKey(KeyCode::Escape);
        else
            w.Click("Canvas/BackButton");
        // Leaving clears the flag at once, while a save keeps it until its punch ends.
        EXPECT_FALSE(ProvinceSelector::isEditMode);
        EXPECT_TRUE(RunUntilScene("MainMenu"));
        EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), "Central");
    }
    // A later visit from the main menu is the first-choice screen again.
    Open();
    EXPECT_EQ(w.Get<LocalizedText>("Canvas/SaveButton/Label")->key, "mp_prvstart");
}

TEST_F(ProvinceSelectTest, TheSoundButtonMutesBothChannelsAndSwapsItsIcon) {
    Open();
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    ProvinceSelector* s = Selector();
    // The test relies on starting unmuted: the first tap must mute and the second must undo it.
    EXPECT_EQ(s->soundIcon->sprite, s->soundOnSprite);
    w.Click("Canvas/SoundButton");
    EXPECT_TRUE(audio->isMusicMuted);
    EXPECT_TRUE(audio->isSfxMuted);
    EXPECT_EQ(s->soundIcon->sprite, s->soundOffSprite);
    w.Click("Canvas/SoundButton");
    EXPECT_FALSE(audio->isMusicMuted);
    EXPECT_EQ(s->soundIcon->sprite, s->soundOnSprite);
}

TEST_F(ProvinceSelectTest, ListsOfOneAndNoneKeepTheArrowsOffAndSaveSafe) {
    ProvinceLibrary one;
    one.allProvinces.push_back({"Uva", nullptr, nullptr});
    ProvinceLibrary none;
    struct Case {
        const ProvinceLibrary* list;
        size_t cards;
        const char* stored;
    };
    for (const Case c : {Case{&one, 1, "Uva"}, Case{&none, 0, ""}}) {
        SCOPED_TRACE(c.cards);
        // Clears what the case before stored; without it the empty list would still read Uva.
        PlayerPrefs::DeleteAll();
        builds.clear();
        w.Load("ProvinceSelect");
        // The list is swapped between the load and the first step, after which the cards are
        // there, so Open with its built-in step does not fit here.
        Selector()->provinceDB = c.list;
        w.Step();
        ProvinceSelector* s = Selector();
        EXPECT_EQ(s->spawnedCards.size(), c.cards);
        EXPECT_FALSE(Interactable(kLeft));
        EXPECT_FALSE(Interactable(kRight));
        w.Click(kRight);
        EXPECT_EQ(s->currentIndex, 0);
        // Empties the log so that a match below can come from this save alone.
        w.log.Clear();
        w.Click(kSave);
        EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), c.stored);
        EXPECT_EQ(w.log.Contains("no province to save"), c.cards == 0);
        // Until the loader's overlay has gone again (it blocks taps while it shows).
        w.RunFor(4.0);
        // With an empty list the save is refused and no scene follows; a single card is enough for
        // the normal way on.
        EXPECT_EQ(builds["Matchmaking"], c.cards == 0 ? 0 : 1);
    }
}

}  // namespace
}  // namespace zuv::test
