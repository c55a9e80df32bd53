// A whole match on "GameScene" against the bots, from the first deal to the match result:
// the bots' and the resolution's delays on the game clock, the round popup and the match
// result on the real clock, the stored selector, bot names and wager, and the submission.
#include <map>
#include <optional>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/CanvasGroup.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/GameResultPanel.h"
#include "Scripts/UI/RoundResultPopup.h"
#include "Scripts/UI/UIManager.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Tests/Scenes/FlowFixture.h"

namespace zuv::test {
namespace {

// Plays seeded matches to the end while a per-frame watcher records what happens, then judges the
// record. PlayMatch acts for the human and steps the game. MatchWatcher compares the table with
// what it saw on its previous call and turns the differences into delays and RoundSeen entries,
// with a new GameManager instance marking a new round. The watcher has to be registered before the
// scene loads, or the start of the first deal goes unseen. Turn, resolve and collect delays come
// from Time::time(); round end, popup and result come from Time::unscaledTime().
constexpr double kTolerance = 1e-6;

/// Everything the watcher saw of one round.
struct RoundSeen {
    // -1 means the end of the round was never seen; both selector values are filled in the same
    // call as endedAt.
    int selector = -1;
    int storedSelectorAfter = -1;
    // An empty optional means the event never showed. The test relies on this for the last round's
    // popup and the earlier rounds' match result.
    std::optional<double> endedAt, popupAt, resultAt;  // real time
};

/// Watches a match frame by frame: when turns begin, cards land in the trick, tricks resolve
/// and rounds end, and what the table shows and stores meanwhile.
class MatchWatcher {
public:
    // Game-clock gaps over the whole match: turn start to a bot's card, fourth card to counted
    // trick, and counted trick to cleared table.
    std::vector<double> botPlayDelays, resolveDelays, collectDelays;
    std::vector<RoundSeen> rounds;
    std::map<int, std::string> botNames;  // as first stored
    int namesMismatches = 0;
    int lastTrickButtonWrong = 0;
    // Round-end lines already handled. The count is compared with the whole log, so it runs on
    // across rounds instead of being reset with the per-round state.
    int roundEndLines = 0;

    void operator()(LogCapture& log) {
        GameManager* table = GameManager::Instance.Get();
        if (!table) return;
        // Rounds are told apart by the table's identity. The per-round state must be cleared here,
        // or the new table's first trick would be compared with the old table's totals.
        if (table != current_.Get()) {
            current_ = table;
            rounds.emplace_back();
            trickSize_ = 0;
            dealtAll_ = false;
            tricksSum_ = 0;
            turnStartedAt_.reset();
        }
        const double now = Time::time();
        RoundSeen& round = rounds.back();
        const double real = Time::unscaledTime();
        if (const int ends = log.Count("Round/Game Over!"); ends > roundEndLines) {
            roundEndLines = ends;
            round.endedAt = real;
            round.selector = table->trumpSelectorIndex;
            round.storedSelectorAfter = PlayerPrefs::GetInt(GameManager::PREF_TRUMP_SELECTOR, -1);
        }

        // Turn timing starts at the eighth card. dealtAll_ keeps later frames, where the count
        // still reads 8, from restarting it.
        if (DeckManager* deck = DeckManager::Instance.Get(); deck && deck->cardsDealtPerPlayer == 8 && !dealtAll_) {
            dealtAll_ = true;
            turnStartedAt_ = now;  // the selector's first turn
        }
        const size_t size = table->currentTrick.size();
        // A grown trick means a card has landed. Seat 0 is the human, played by the test itself,
        // so that card is not measured but still starts the next seat's clock. After the fourth
        // card no turn runs until the trick is cleared.
        if (size > trickSize_) {
            const CardObject* played = table->currentTrick.back().Get();
            if (played && played->ownerIndex != 0 && turnStartedAt_) botPlayDelays.push_back(now - *turnStartedAt_);
            if (size == 4) fourthAt_ = now;
            turnStartedAt_ = size < 4 ? std::optional<double>(now) : std::nullopt;
        } else if (size == 0 && trickSize_ == 4) {
            // The trick went from four cards to none. One counted at 20.0 and cleared at 20.8
            // records 0.8, the value the test expects.
            collectDelays.push_back(now - resolvedAt_);
            turnStartedAt_ = now;  // the winner leads
        }
        trickSize_ = size;
        // Either team may take the trick, so the sum of both counts is what reveals a resolved
        // one.
        if (const int sum = table->team1Tricks + table->team2Tricks; sum > tricksSum_) {
            resolveDelays.push_back(now - fourthAt_);
            resolvedAt_ = now;
            tricksSum_ = sum;
        }

        // The last-trick button, through each turn: only the human's once a trick of this round is recorded.
        if (UIManager* ui = UIManager::Instance.Get(); ui && ui->lastTrickButton && dealtAll_ && size < 4 && !round.endedAt) {
            const bool open = ui->lastTrickButton->interactable;
            // An open button is wrong on a bot's turn, and also on the human's turn while no trick
            // has been counted.
            if (open && (table->currentPlayerIndex != 0 || tricksSum_ == 0)) ++lastTrickButtonWrong;
        }
        // Bot names: stored once, then shown at seats 1 to 3 in every round.
        if (UIManager* ui = UIManager::Instance.Get())
            for (int seat = 1; seat <= 3; ++seat) {
                const std::string key = UIManager::PREF_BOT_NAME + std::to_string(seat);
                // The keys are gone again once the match has ended, so a missing one is skipped
                // and not counted as a mismatch.
                if (!PlayerPrefs::HasKey(key)) continue;
                const std::string stored = PlayerPrefs::GetString(key, "");
                // emplace leaves an existing entry alone, so the comparison below catches a name
                // that changes between rounds.
                botNames.emplace(seat, stored);
                if (botNames[seat] != stored) ++namesMismatches;
                if (Text* label = ui->playerNames[seat].Get(); label && dealtAll_ && label->text != stored)
                    ++namesMismatches;
            }

        if (UIManager* ui = UIManager::Instance.Get()) {
            if (RoundResultPopup* popup = ui->roundResultPopup.Get(); popup && popup->gameObject()->activeSelf() && !round.popupAt)
                round.popupAt = real;
            if (GameResultPanel* panel = ui->gameResultPanel.Get(); panel && panel->gameObject()->activeSelf() && !round.resultAt)
                round.resultAt = real;
        }
    }

private:
    Ref<GameManager> current_;
    size_t trickSize_ = 0;
    bool dealtAll_ = false;
    int tricksSum_ = 0;
    std::optional<double> turnStartedAt_;
    double fourthAt_ = 0, resolvedAt_ = 0;
};

struct MatchCase {
    uint64_t seed;
    bool won;
};

// GoogleTest prints the parameter through this instead of dumping its bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class FlowMatch : public FlowTest, public ::testing::WithParamInterface<MatchCase> {
protected:
    /// Plays the loaded table until the match result shows; false when it never does.
    bool PlayMatch(double maxSeconds = 3600) {
        const double until = Time::unscaledTime() + maxSeconds;
        while (Time::unscaledTime() < until) {
            UIManager* ui = UIManager::Instance.Get();
            if (ui && ui->gameResultPanel && ui->gameResultPanel->gameObject()->activeSelf()) return true;
            // After an action the loop checks for the match result again before it lets another
            // frame pass.
            if (ChooseTrumpIfAsked() || PlayHumanCardIfAsked()) continue;
            if (ui && ui->roundResultPopup && ui->roundResultPopup->gameObject()->activeSelf()) {
                RunFor(0.6);  // the popup's pop-in
                // An ASSERT macro returns without a value, so it cannot be used in this bool
                // function; EXPECT records the failure and play goes on.
                EXPECT_TRUE(Click(ui->roundResultPopup->okayButton->gameObject()));
                continue;
            }
            Step();
        }
        return false;
    }

    MatchWatcher seen;
};

TEST_P(FlowMatch, WholeMatchFromTheDealToTheResult) {
    Random::Seed(GetParam().seed);
    PrepareBotMatch(3);
    // This wager is looked for at the end as "points":7 in the submitted body.
    PlayerPrefs::SetInt(GameManager::PREF_CURRENT_WAGER, 7);
    fake->Answer(LeaderboardAPI::BASE_URL() + "/api/leaderboard/points", 200, "{}");
    watchers.push_back([this] { seen(w.log); });
    w.Load("GameScene");

    ASSERT_TRUE(PlayMatch());
    // With a single round the loop over finished rounds would run zero times and check no handover
    // of the selector.
    ASSERT_GE(seen.rounds.size(), 2u) << "the seed gives a match of more than one round";

    for (double d : seen.botPlayDelays) EXPECT_NEAR(d, GameManager::BOT_PLAY_DELAY, kTolerance);
    for (double d : seen.resolveDelays) EXPECT_NEAR(d, GameManager::RESOLVE_DELAY, kTolerance);
    for (double d : seen.collectDelays) EXPECT_NEAR(d, 0.8, kTolerance);
    // Three bots play 8 cards each in a finished round, 24 together. With two rounds the bound is
    // 24 * (2 - 1) = 24, so the last round has to add at least one more.
    EXPECT_GT(seen.botPlayDelays.size(), 8u * 3 * (seen.rounds.size() - 1));
    EXPECT_EQ(seen.lastTrickButtonWrong, 0);
    EXPECT_EQ(seen.namesMismatches, 0);
    EXPECT_EQ(seen.botNames.size(), 3u);

    // The last round is left out because it ends in the match result and has no successor to
    // compare with.
    for (size_t i = 0; i + 1 < seen.rounds.size(); ++i) {
        const RoundSeen& r = seen.rounds[i];
        SCOPED_TRACE("round " + std::to_string(i));
        ASSERT_TRUE(r.endedAt && r.popupAt);
        EXPECT_NEAR(*r.popupAt - *r.endedAt, GameManager::ROUND_POPUP_DELAY, kTolerance) << "real time";
        // The choice moves on one seat and wraps around: 2 gives 3, and 3 gives 0.
        EXPECT_EQ(r.storedSelectorAfter, (r.selector + 1) % 4);
        EXPECT_EQ(seen.rounds[i + 1].selector, r.storedSelectorAfter) << "the next round reads it";
        EXPECT_FALSE(r.resultAt);
    }
    EXPECT_EQ(seen.rounds.front().selector, 0) << "no stored selector: the human chooses first";
    ASSERT_TRUE(SceneLoader::Instance);
    EXPECT_FALSE(SceneLoader::Instance->loadingCanvasGroup->blocksRaycasts) << "each reload's overlay hid again";
    EXPECT_FLOAT_EQ(SceneLoader::Instance->loadingCanvasGroup->alpha, 0);

    const RoundSeen& last = seen.rounds.back();
    ASSERT_TRUE(last.endedAt && last.resultAt);
    EXPECT_NEAR(*last.resultAt - *last.endedAt, GameManager::MATCH_RESULT_DELAY, kTolerance);
    EXPECT_FALSE(last.popupAt) << "the last round shows no round popup";
    EXPECT_EQ(last.storedSelectorAfter, last.selector) << "the match end leaves the selector";
    for (int seat = 1; seat <= 3; ++seat)
        EXPECT_FALSE(PlayerPrefs::HasKey(UIManager::PREF_BOT_NAME + std::to_string(seat)));

    ScoreManager* tally = ScoreManager::Instance.Get();
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->team2Tokens <= 0, GetParam().won) << "the seed decides the match";
    // Together with the check above, this shows that exactly one team ran out of tokens.
    EXPECT_EQ(tally->team1Tokens <= 0, !GetParam().won);
    // Leaves time for the submission and its answer to arrive, and after a lost match for an
    // unwanted submission to show up.
    RunFor(0.5);
    if (!GetParam().won) {
        EXPECT_TRUE(fake->Sent().empty()) << "a lost match submits nothing";
        return;
    }
    ASSERT_EQ(fake->Sent().size(), 1u);
    EXPECT_EQ(fake->Sent()[0].method, "POST");
    EXPECT_NE(fake->Sent()[0].body.find("\"points\":7"), std::string::npos) << fake->Sent()[0].body;
    EXPECT_TRUE(w.log.ContainsExact("Leaderboard Updated Successfully"));
}

// One seed the human's team wins, one it loses.
INSTANTIATE_TEST_SUITE_P(Seeds, FlowMatch, ::testing::Values(MatchCase{1, true}, MatchCase{4, false}),
                         [](const auto& info) { return info.param.won ? std::string("Won") : std::string("Lost"); });

}  // namespace
}  // namespace zuv::test
