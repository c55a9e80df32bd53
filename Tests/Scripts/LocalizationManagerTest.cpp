// The language manager: the language it starts in, lookups, language changes that are
// stored at once, and a second manager that removes itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Scripts/UI/LocalizationManager.h"
#include "Tests/Scripts/LocalizationFixture.h"

using namespace zuv;
using Language = LocalizationManager::Language;

namespace {

// Follows the language manager from start-up to shutdown against a private preferences store.
// Loading a scene creates the manager, which takes its language from the store and builds the
// matching table; lookups and the font then depend on that language. Changing the language writes
// the store, rebuilds the table and only then calls the subscribers. The first manager outlives
// later scene loads, so the store must be prepared before the first load, and a manager in a later
// scene gives way to it.
class LocalizationManagerTest : public zuv::testing::LocalizationTest {};

const std::string kPlaySinhala = "ක්‍රීඩා කරන්න";

}  // namespace

TEST_F(LocalizationManagerTest, StartsInTheStoredLanguage) {
    struct Case {
        const char* what;
        // An empty optional leaves the key out of the store altogether, which is a different case
        // from storing 0 even though both give English.
        std::optional<int> stored;
        int language;
        std::string play;
        FontAsset* font;
    };
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, 0, "PLAY", &english},
        {"English", 0, 0, "PLAY", &english},
        {"Sinhala", 1, 1, kPlaySinhala, &sinhala},
        {"unknown language: every key shows itself", 7, 7, "menu_play", &english},
        {"negative language", -1, -1, "menu_play", &english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so it is emptied each time; otherwise an earlier case's
        // language would leak into the next. The value must be in place before the scene loads.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetInt("SelectedLanguage", *c.stored);
        World w;
        LocalizationManager* m = LoadWithManager(w, "LocBoot");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(static_cast<int>(m->currentLanguage), c.language);
        EXPECT_EQ(m->GetText("menu_play"), c.play);
        EXPECT_EQ(m->GetCurrentFont(), c.font);
        // Only languages 0 and 1 have texts. Any other number is kept as the current language with
        // an empty table, so lookups return the key and the font stays English.
        EXPECT_EQ(m->currentTranslations.empty(), c.language != 0 && c.language != 1);
    }
}

TEST_F(LocalizationManagerTest, KeysCompareExactlyAndMissingKeysShowThemselves) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot");
    // Two separate keys differ only in the case of one letter, so a lookup that ignored case would
    // mix up their texts.
    EXPECT_EQ(m->GetText("round_draw"), "Round Draw");
    EXPECT_EQ(m->GetText("round_Draw"), "This round is a Draw!");
    EXPECT_EQ(m->GetText("Round_draw"), "Round_draw");
    EXPECT_EQ(m->GetText("menu_play "), "menu_play ");
    EXPECT_EQ(m->GetText("no_such_key"), "no_such_key");
    EXPECT_EQ(m->GetText(""), "");
    m->SetLanguage(1);
    EXPECT_EQ(m->GetText("no_such_key"), "no_such_key");
    EXPECT_NE(m->GetText("round_draw"), m->GetText("round_Draw"));
}

TEST_F(LocalizationManagerTest, SetLanguageStoresRebuildsAndThenTells) {
    World w;
    LocalizationManager* m = LoadWithManager(w, "LocBoot");
    std::vector<std::string> seen;  // what each handler call read from the manager
    // The handler reads back from the manager during the call. Seeing the new text and font there
    // proves that the rebuild comes before the notification.
    m->OnLanguageChanged.AddListener([&] {
        seen.push_back(m->GetText("menu_play") + "|" + m->GetCurrentFont()->name());
    });

    m->SetLanguage(1);
    EXPECT_EQ(m->currentLanguage, Language::Sinhala);
    EXPECT_EQ(seen, std::vector<std::string>{kPlaySinhala + "|NotoSansSinhala"});
    ReopenPrefs();
    // The default of -9 is no value used here, so a key missing from the file cannot pass for a
    // stored language.
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -9), 1) << "saved to the file at once";

    m->SetLanguage(1);
    EXPECT_EQ(seen.size(), 2u) << "the same language still tells its subscribers";
    EXPECT_EQ(m->currentTranslations.size(), 127u);

    m->SetLanguage(0);
    EXPECT_EQ(seen.back(), "PLAY|NotoSans");
    EXPECT_EQ(m->GetText("round_Draw"), "This round is a Draw!");

    // A language without texts is still stored and announced; subscribers then see the bare keys
    // in the English font.
    m->SetLanguage(3);
    EXPECT_TRUE(m->currentTranslations.empty()) << "the old table is dropped, not merged";
    EXPECT_EQ(seen.back(), "menu_play|NotoSans");
    ReopenPrefs();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -9), 3);
}

TEST_F(LocalizationManagerTest, ALaterManagerRemovesItselfAndTheFirstKeepsItsState) {
    World w;
    LocalizationManager* first = LoadWithManager(w, "LocBoot");
    first->SetLanguage(1);
    int calls = 0;
    first->OnLanguageChanged.AddListener([&] { ++calls; });
    // Written straight to the store, past the first manager, so its own language stays Sinhala.
    PlayerPrefs::SetInt("SelectedLanguage", 0);  // a second manager that read the store would show English

    LoadWithManager(w, "LocMenu");
    GameObject* second = w.ActiveScene().Find("Localization");
    ASSERT_NE(second, nullptr);
    auto* secondManager = second->GetComponent<LocalizationManager>();
    // The second manager gave up before loading any texts. It is marked for destruction but can
    // still be found until the next step removes it.
    EXPECT_TRUE(secondManager->currentTranslations.empty());
    EXPECT_TRUE(second->isDestroying());
    w.Step(0.1);
    EXPECT_EQ(w.ActiveScene().Find("Localization"), nullptr);

    EXPECT_EQ(LocalizationManager::Instance.Get(), first) << "the first survived the scene load";
    EXPECT_EQ(first->GetText("menu_play"), kPlaySinhala);
    EXPECT_EQ(first->GetCurrentFont(), &sinhala);
    first->SetLanguage(0);
    // One call, for the change just above: the subscription made before the second scene loaded is
    // still in place and was not doubled.
    EXPECT_EQ(calls, 1);
}
