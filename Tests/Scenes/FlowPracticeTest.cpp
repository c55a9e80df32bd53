// The practice table: one trick, whoever wins it, then the registration form 1 s later in
// real time, with the tokens, the selector and the round popup left alone.
#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Scenes/FlowFixture.h"

namespace zuv::test {
namespace {

// Plays the practice table through the same human helpers as a full match while a watcher notes
// when the finish line is logged and when the form's panel becomes active. The loop ends at the
// second event or after 120 seconds, and the state of the table, tokens and preferences is checked
// afterwards.
TEST_F(FlowTest, PracticeTableEndsAfterOneTrickAndOpensRegistrationASecondLater) {
    PrepareBotMatch(5);
    w.Load("PracticeScene");
    RegistrationController* form = RegistrationController::Instance.Get();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->detailsPanel);
    // The panel has to start hidden, or the watcher would take its first frame for the opening.
    ASSERT_FALSE(form->detailsPanel->activeSelf());

    std::optional<double> finishedAt, openedAt;
    watchers.push_back([&] {
        if (!finishedAt && w.log.ContainsExact("Practice Finished. Opening Registration.")) finishedAt = Time::unscaledTime();
        if (!openedAt && form->detailsPanel->activeSelf()) openedAt = Time::unscaledTime();
    });
    const double until = Time::unscaledTime() + 120;
    while (!openedAt && Time::unscaledTime() < until)
        if (!ChooseTrumpIfAsked() && !PlayHumanCardIfAsked()) Step();

    ASSERT_TRUE(finishedAt && openedAt);
    EXPECT_NEAR(*openedAt - *finishedAt, GameManager::REGISTRATION_DELAY, 1e-6);
    GameManager* table = GameManager::Instance.Get();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->team1Tricks + table->team2Tricks, 1);
    EXPECT_EQ(w.log.Count("Winner is Player"), 1);
    EXPECT_TRUE(w.log.ContainsExact("Round/Game Over!"));
    // Both teams still hold the 5 that was passed to PrepareBotMatch.
    EXPECT_EQ(ScoreManager::Instance->team1Tokens, 5);
    EXPECT_EQ(ScoreManager::Instance->team2Tokens, 5);
    EXPECT_FALSE(PlayerPrefs::HasKey(GameManager::PREF_TRUMP_SELECTOR));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "PracticeScene") << "the table stays behind the form";

    // Ten more seconds would give the bots ample time to play on; four logged cards are exactly
    // one trick.
    RunFor(10);
    EXPECT_EQ(w.log.Count("Card Played: "), 4) << "no further trick is dealt or played";
}

}  // namespace
}  // namespace zuv::test
