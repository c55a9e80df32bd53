// The online table against three scripted peers over the in-process session server: the
// client under test runs the real scene, as the master (the match's state authority) at seat 0
// or as another player at seat 1, 2 or 3; the others are bare session clients with engine-free
// twins of the match and deck objects (same state block and messages), so they can send what
// an honest client never would.
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/ToastAndPopups.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Multiplayer/MatchEndNotice.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Tests/Scenes/LobbyPeers.h"
#include "Tests/Scenes/MatchTwins.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/PacedRun.h"

namespace zuv {
void RegisterGameScene();
void RegisterMultiplayerGameScene();
}

namespace zuv::test {
namespace {

class MatchPeersTest : public LobbyPeersTest {
protected:
    MatchPeersTest() {
        RegisterMultiplayerGameScene();
        SceneRegistry::Register("MatchTestLobby", [] { GameObject::Create("Lobby"); });
        // Counted stand-ins: where a peer went, and whether it passed through the other.
        standIns.Set("Bootstrap", [this] {
            ++bootstrapLoads;
            GameObject::Create("BootstrapStandIn");
        });
        standIns.Set("MainMenu", [this] {
            ++mainMenuLoads;
            GameObject::Create("MainMenuStandIn");
            GameObject* canvas = GameObject::Create("Canvas");
            RectTransform::Of(canvas);
            canvas->AddComponent<Canvas>();
            BuildToast(canvas);
        });
    }

    /// Builds the twins of the match and deck objects when a scripted peer loads the table.
    static void BuildTwins(LobbyPeer& p) {
        p.peer->host.sceneBuilder = [](const std::string& scene) {
            std::vector<std::unique_ptr<session::NetworkedObject>> objects;
            if (scene == "MultiplayerGameScene") {
                objects.push_back(std::make_unique<PeerMatch>());
                objects.push_back(std::make_unique<PeerDeck>());
            }
            return objects;
        };
    }
    /// The client under test joins "ROOM42" (or creates it when `create`) and spawns its lobby player.
    void StartLocalRunner(bool create) {
        LobbyPlayerTemplate();  // registers the prefab, so lobby players already in the room can be made
        runner = Instantiate<SessionRunner>(LobbyRunnerTemplate());
        ASSERT_NE(runner, nullptr);
        SessionOperation start = runner->StartGame({"ROOM42", 4, create, false});
        ASSERT_TRUE(Until([&] { return start.Done(); }));
        ASSERT_TRUE(start.Outcome().ok);
        runner->Spawn(LobbyPlayerTemplate(), runner->LocalPlayer());
        Frames(3);
    }

    /// With `localSeat` 0 the client under test hosts "ROOM42" and is the master; three
    /// scripted peers join and the fourth player is the host's partner. With seat 1, 2 or 3 the
    /// first scripted peer hosts (the master and the match's state authority, at seat 0) and the
    /// client under test joins in the order and partner choice that seat it there. Then the
    /// master loads the table for all. `names` are the scripted players' nicknames.
    void OpenTable(size_t others = 3, int localSeat = 0, std::array<const char*, 3> names = {"Asha", "Bimal", "Chathu"}) {
        w.Load("MatchTestLobby");
        if (localSeat == 0) {
            StartLocalRunner(true);
            for (size_t i = 0; i < others; ++i) BuildTwins(Join("ROOM42", names[i]));
            if (others == 3) scripted[2]->own->IsPartner = true;
        } else {
            ASSERT_EQ(others, 3u) << "a seat other than 0 needs a full table";
            BuildTwins(Join("ROOM42", names[0], false, true));
            if (localSeat == 3) BuildTwins(Join("ROOM42", names[1]));
            StartLocalRunner(false);
            for (size_t i = localSeat == 3 ? 2 : 1; i < 3; ++i) BuildTwins(Join("ROOM42", names[i]));
            // Seat 2 is the host's partner; seats 1 and 3 go to the other two by ascending id.
            if (localSeat == 2)
                LocalPlayerObject(runner->LocalPlayer())->IsPartner = true;
            else
                scripted[2]->own->IsPartner = true;
        }
        ASSERT_TRUE(Until([&] { return LocalView().size() == others + 1; }));
        Frames(3);
        session::SessionClient& master = localSeat == 0 ? runner->Client() : scripted[0]->client();
        ASSERT_TRUE(master.LoadScene("MultiplayerGameScene"));
        ASSERT_TRUE(Until([&] {
            return Game() && Game()->IsSpawned() &&
                   std::all_of(scripted.begin(), scripted.end(), [&](auto& p) { return Match(*p) != nullptr; });
        }));
        ASSERT_TRUE(Until([&] { return Game()->SeatMapping.size() == others + 1 || others < 3; }));
        if (others == 3) {
            ASSERT_EQ(Game()->GetLocalPlayerSeatIndex(), localSeat);
        }
    }
    /// What the main menu's toast shows, empty while it is hidden.
    std::string Toast() { return w.Active("Canvas/Toast") ? w.Text("Canvas/Toast/Message") : ""; }
    MultiplayerGameManager* Game() { return MultiplayerGameManager::Instance.Get(); }
    MultiplayerDeckManager* Deck() { return MultiplayerDeckManager::Instance.Get(); }
    PeerMatch* Match(LobbyPeer& p) { return p.peer->host.SceneObject(0) ? dynamic_cast<PeerMatch*>(p.peer->host.SceneObject(0)) : nullptr; }
    PeerDeck* DeckOf(LobbyPeer& p) { return dynamic_cast<PeerDeck*>(p.peer->host.SceneObject(1)); }
    /// The scripted peer seated at `seat`.
    LobbyPeer& AtSeat(int seat) {
        const int id = Game()->PlayerAtSeat(seat);
        for (auto& p : scripted)
            if (static_cast<int>(p->id().id) == id) return *p;
        ADD_FAILURE() << "no scripted peer at seat " << seat;
        return *scripted[0];
    }
    void ReportSeats() {
        for (auto& p : scripted) Match(*p)->NotifySceneLoaded();
        Frames(2);
    }
    /// Up to the selector's choice: the seats reported, the first batch dealt everywhere.
    void DealFirstBatch() {
        ReportSeats();
        ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::TrumpSelection; }));
        Frames(3);
    }
    /// On to play: the host, seat 0 and the first selector, picks Hearts.
    void StartPlay() {
        DealFirstBatch();
        Game()->PlayerSelectedTrump(static_cast<int>(Suit::Hearts));
        ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::Playing; }));
        Frames(3);
    }
    /// A card of `seat` that the follow-suit rule allows now.
    int LegalCard(int seat) {
        const auto hand = Game()->Referee().Hand(seat);
        const auto& trick = Game()->Referee().Trick();
        if (!trick.empty() && trick.size() < 4)
            for (int c : hand)
                if (match::SuitOfIndex(c) == match::SuitOfIndex(trick.front().cardIndex)) return c;
        return hand.front();
    }
    /// Seat 0's play through its own card on the table: two taps, the second plays it.
    void HostPlays(int cardIndex) {
        CardObject* card = Deck()->FindCardObjectByDataIndex(cardIndex);
        ASSERT_NE(card, nullptr);
        card->OnClicked();
        card->OnClicked();
        Frames(2);
    }
    void PeerPlays(int seat, int cardIndex) {
        Match(AtSeat(seat))->PlayCard(cardIndex, seat);
        Frames(3);
    }
    /// Four legal cards, each from the seat whose turn it is; `afterEachCard` runs after each.
    void PlayTrick(const std::function<void(int k, int seat)>& afterEachCard = {}) {
        for (int k = 0; k < 4; ++k) {
            const int seat = Game()->CurrentPlayerTurn;
            const int card = LegalCard(seat);
            if (seat == 0)
                HostPlays(card);
            else
                PeerPlays(seat, card);
            if (afterEachCard) afterEachCard(k, seat);
        }
    }
    /// Eight tricks of legal cards, each from the seat whose turn it is.
    void PlayRound() {
        for (int trick = 0; trick < 8; ++trick) {
            PlayTrick();
            ASSERT_EQ(Game()->CardsPlayedInTrick.Get(), 4) << "trick " << trick;
            if (trick < 7) {
                ASSERT_TRUE(Until([&] { return Game()->CardsPlayedInTrick == 0; }));
            }
        }
        ASSERT_TRUE(Until([&] { return Game()->Team1Score + Game()->Team2Score == 8; }));
        EXPECT_EQ(Game()->CardsPlayedInTrick.Get(), 4) << "the last trick stays counted until the next round";
    }

    SessionRunner* runner = nullptr;
    int bootstrapLoads = 0;
    int mainMenuLoads = 0;
    SceneStandIns standIns;
};

TEST_F(MatchPeersTest, SeatsAgreeAndTheMatchStartsOnceAfterFourDistinctReports) {
    OpenTable();
    ASSERT_TRUE(Until([&] { return Game()->SeatMapping.size() == 4; }));
    // Host (player 1) at 0, its partner (player 4) at 2, the others by ascending id.
    EXPECT_EQ(Game()->GetLocalPlayerSeatIndex(), 0);
    EXPECT_EQ(Game()->PlayerAtSeat(0), static_cast<int>(runner->LocalPlayer().id));
    EXPECT_EQ(Game()->PlayerAtSeat(1), static_cast<int>(scripted[0]->id().id));
    EXPECT_EQ(Game()->PlayerAtSeat(2), static_cast<int>(scripted[2]->id().id));
    EXPECT_EQ(Game()->PlayerAtSeat(3), static_cast<int>(scripted[1]->id().id));
    EXPECT_EQ(Game()->Team1Tokens.Get(), 10);
    // Names by visual position from the host's seat 0.
    EXPECT_EQ(w.Text("Canvas/Names/Name1"), "Asha");
    EXPECT_EQ(w.Text("Canvas/Names/Name2"), "Chathu");
    EXPECT_EQ(w.Text("Canvas/Names/Name3"), "Bimal");
    Frames(2);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1TokenCount"), "10");

    // Three reports from one peer count once: the start waits for all four players.
    for (int i = 0; i < 3; ++i) Match(*scripted[0])->NotifySceneLoaded();
    Match(*scripted[1])->NotifySceneLoaded();
    RunFor(2.0);
    EXPECT_EQ(Game()->PlayersReadyCount.Get(), 3);
    EXPECT_EQ(Game()->CurrentState.Get(), GameState::Waiting);
    EXPECT_TRUE(w.log.Contains("is not counted"));
    Match(*scripted[2])->NotifySceneLoaded();
    Match(*scripted[2])->NotifySceneLoaded();
    ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::Dealing; }));
    EXPECT_EQ(Game()->PlayersReadyCount.Get(), 4);
    EXPECT_EQ(w.log.Count("All Players Loaded. Starting Deal..."), 1);
}

TEST_F(MatchPeersTest, EveryPeerDealsTheAuthoritysPermutationAndOnlyTheSelectorSetsTrumpOnce) {
    OpenTable();
    DealFirstBatch();
    const auto order = Deck()->CurrentOrder();
    EXPECT_TRUE(match::IsDeckPermutation(order));
    for (auto& p : scripted) {
        ASSERT_EQ(DeckOf(*p)->deals.size(), 1u);
        EXPECT_TRUE(DeckOf(*p)->deals[0].first);
        EXPECT_EQ(DeckOf(*p)->deals[0].second, order) << "the order arrives before the deal call";
    }
    // The host's own hand: the four cards of deal positions 0-3, face up.
    std::vector<int> mine;
    for (CardObject* c : w.world.FindObjectsOfType<CardObject>())
        if (c->ownerIndex == 0) {
            EXPECT_TRUE(c->isFaceUp);
            mine.push_back(Deck()->GetCardIndexByData(*c->myData));
        }
    std::sort(mine.begin(), mine.end());
    std::vector<int> expected(order.begin(), order.begin() + 4);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(mine, expected);
    EXPECT_TRUE(w.Active("Canvas/TrumpPanel")) << "seat 0 chooses the first trump";

    Match(*scripted[0])->ConfirmTrump(Suit::Spades);  // not the selector
    Frames(3);
    EXPECT_TRUE(w.log.Contains("refused: the sender is not seated there"));
    EXPECT_EQ(Game()->CurrentState.Get(), GameState::TrumpSelection);

    Game()->PlayerSelectedTrump(static_cast<int>(Suit::Hearts));
    Game()->PlayerSelectedTrump(static_cast<int>(Suit::Clubs));  // a second confirmation
    Frames(3);
    EXPECT_TRUE(w.log.Contains("refused: the trump was already confirmed this round"));
    EXPECT_EQ(Game()->CurrentTrumpSuit.Get(), Suit::Hearts);
    EXPECT_FALSE(w.Active("Canvas/TrumpPanel"));
    ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::Playing; }));
    for (auto& p : scripted) {
        EXPECT_EQ(Match(*p)->trumps, std::vector<int>{static_cast<int>(Suit::Hearts)});
        EXPECT_EQ(DeckOf(*p)->deals.size(), 2u) << "the second batch is dealt once";
    }
    EXPECT_EQ(Game()->CurrentPlayerTurn.Get(), 0);
}

TEST_F(MatchPeersTest, TheAuthorityRefusesForgedCardsAndResolvesTheTrick) {
    OpenTable();
    StartPlay();
    // Seat 0 (the host) leads; a peer cannot play for it or out of turn.
    LobbyPeer& seat1 = AtSeat(1);
    Match(seat1)->PlayCard(Game()->Referee().Hand(0).front(), 0);
    Match(seat1)->PlayCard(Game()->Referee().Hand(1).front(), 1);
    Frames(3);
    EXPECT_TRUE(w.log.Contains("refused: the sender is not seated there"));
    EXPECT_TRUE(w.log.Contains("refused: not that seat's turn"));
    EXPECT_EQ(Game()->CardsPlayedInTrick.Get(), 0);

    const int lead = LegalCard(0);
    HostPlays(lead);
    ASSERT_EQ(Game()->CardsPlayedInTrick.Get(), 1);
    EXPECT_EQ(Game()->CurrentPlayerTurn.Get(), 3);

    // Seat 3's forged plays: out of the deck, not in its hand, not following a suit it holds.
    const int seat0Card = Game()->Referee().Hand(0).front();
    PeerPlays(3, 32);
    PeerPlays(3, seat0Card);
    EXPECT_TRUE(w.log.Contains("refused: no such card"));
    EXPECT_TRUE(w.log.Contains("refused: the card is not in that seat's hand"));
    const Suit led = match::SuitOfIndex(lead);
    const auto hand3 = Game()->Referee().Hand(3);
    const bool holdsLed = std::any_of(hand3.begin(), hand3.end(), [&](int c) { return match::SuitOfIndex(c) == led; });
    const auto offSuit = std::find_if(hand3.begin(), hand3.end(), [&](int c) { return match::SuitOfIndex(c) != led; });
    if (holdsLed && offSuit != hand3.end()) {
        PeerPlays(3, *offSuit);
        EXPECT_TRUE(w.log.Contains("refused: the seat holds the led suit"));
    }
    EXPECT_EQ(Game()->CardsPlayedInTrick.Get(), 1);

    std::vector<match::Play> plays{{0, lead}};
    for (int seat : {3, 2, 1}) {
        const int card = LegalCard(seat);
        plays.push_back({seat, card});
        PeerPlays(seat, card);
    }
    ASSERT_EQ(Game()->CardsPlayedInTrick.Get(), 4);
    EXPECT_EQ(Game()->CurrentPlayerTurn.Get(), 1) << "the last player keeps the turn until resolution";
    PeerPlays(1, Game()->Referee().Hand(1).front());  // a fifth card in the 1.5 s before resolution
    EXPECT_TRUE(w.log.Contains("refused: the trick already holds four cards"));

    const int winner = match::TrickWinnerSeat(plays, Suit::Hearts);
    ASSERT_TRUE(Until([&] { return Game()->CardsPlayedInTrick == 0; }));
    EXPECT_EQ(Game()->CurrentPlayerTurn.Get(), winner);
    EXPECT_EQ(Game()->Team1Score + Game()->Team2Score, 1);
    EXPECT_EQ(match::IsTeam1(winner) ? Game()->Team1Score.Get() : Game()->Team2Score.Get(), 1);
    Frames(3);
    for (auto& p : scripted) {
        ASSERT_EQ(Match(*p)->shown.size(), 4u) << "refused cards are shown nowhere";
        ASSERT_EQ(Match(*p)->tricks.size(), 1u);
        EXPECT_EQ(Match(*p)->tricks[0].winner, winner);
        std::vector<std::int32_t> bySeat(4, -1);
        for (const auto& play : plays) bySeat[static_cast<size_t>(play.seat)] = play.cardIndex;
        EXPECT_EQ(Match(*p)->tricks[0].cards, bySeat);
    }
    ASSERT_TRUE(Game()->LastTrickHistory.playedCardIndices.has_value());
}

TEST_F(MatchPeersTest, RoundsMoveTheSelectorOnAndTheWinningPeerSubmitsFiftyPoints) {
    FakeHttpTransport& fake = UseFakeTransport(w.world.Service<HttpClient>());
    OpenTable();
    StartPlay();
    PlayRound();
    const int t1 = Game()->Team1Score, t2 = Game()->Team2Score;
    ASSERT_EQ(t1 + t2, 8);
    ASSERT_TRUE(Until([&] { return Match(*scripted[0])->rounds == 1; }));
    const match::RoundOutcome first = match::ApplyTokenRule(t1, t2, 0, 10, 10);
    EXPECT_EQ(Game()->Team1Tokens.Get(), first.team1Tokens);
    EXPECT_EQ(Game()->Team2Tokens.Get(), first.team2Tokens);

    // Four seconds on, the next round is dealt with seat 3 choosing trump.
    ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::TrumpSelection; }));
    EXPECT_EQ(Game()->TrumpSelectorIndex.Get(), 3);
    EXPECT_EQ(Game()->Team1Score + Game()->Team2Score, 0);
    EXPECT_FALSE(w.Active("Canvas/TrumpPanel")) << "the panel shows only on the selector's peer";
    for (auto& p : scripted) EXPECT_EQ(DeckOf(*p)->resets, 1);
    Match(AtSeat(3))->ConfirmTrump(Suit::Spades);
    ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::Playing; }));
    EXPECT_EQ(Game()->CurrentPlayerTurn.Get(), 3) << "the selector leads";

    // Both teams at one token: the first round that is not drawn ends the match; a drawn one
    // still moves the selector on.
    Game()->Team1Tokens = 1;
    Game()->Team2Tokens = 1;
    int selector = 3;
    bool team1Won = false;
    for (int round = 2; round <= 6; ++round) {
        PlayRound();
        if (Game()->Team1Score != Game()->Team2Score) {
            team1Won = Game()->Team1Score > Game()->Team2Score;
            break;
        }
        ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::TrumpSelection; }));
        selector = match::NextSelector(selector);
        ASSERT_EQ(Game()->TrumpSelectorIndex.Get(), selector) << "after the drawn round " << round;
        if (selector == 0)
            Game()->PlayerSelectedTrump(static_cast<int>(Suit::Clubs));
        else
            Match(AtSeat(selector))->ConfirmTrump(Suit::Clubs);
        ASSERT_TRUE(Until([&] { return Game()->CurrentState == GameState::Playing; }));
    }
    const int roundsPlayed = Match(*scripted[0])->rounds + 1;
    ASSERT_TRUE(Until([&] { return Match(*scripted[0])->games == 1; }));
    EXPECT_EQ(Game()->CurrentState.Get(), GameState::RoundOver);
    EXPECT_TRUE(w.Active("Canvas/GameResultPanel"));
    Frames(5);
    int submissions = 0;
    for (const FakeHttpRecord& r : fake.Sent())
        if (r.url.ends_with("/api/leaderboard/points")) {
            ++submissions;
            EXPECT_NE(r.body.find("50"), std::string::npos) << r.body;
        }
    EXPECT_EQ(submissions, team1Won ? 1 : 0) << "the host sits at seat 0, in team 1";
    EXPECT_EQ(w.log.Contains("Victory! Submitting 50 points to leaderboard..."), team1Won);
    RunFor(5.0);
    EXPECT_EQ(Match(*scripted[0])->rounds, roundsPlayed) << "no round follows the match end";
    EXPECT_EQ(Game()->CurrentState.Get(), GameState::RoundOver);
}

TEST_F(MatchPeersTest, TheHighlightStaysOnTheFourthCardThenLightsTheTrickWinnerAndTheNextRoundsSelector) {
    // The lit name label; from seat 0 a label's place is its seat.
    const auto lit = [&] {
        int found = -1;
        for (int v = 0; v < 4; ++v)
            if (w.Get<Text>("Canvas/Names/Name" + std::to_string(v))->color ==
                MultiplayerUIManager::Instance->activeTurnColor)
                found = found == -1 ? v : -2;
        return found;
    };
    OpenTable();
    StartPlay();
    EXPECT_EQ(lit(), 0) << "the first selector leads";
    for (int trick = 0; trick < 8; ++trick) {
        PlayTrick([&](int k, int seat) {
            RunFor(0.1);
            EXPECT_EQ(lit(), k < 3 ? match::NextSeat(seat) : seat) << "trick " << trick << ", card " << k;
        });
        if (trick == 7) break;
        ASSERT_TRUE(Until([&] { return Game()->CardsPlayedInTrick == 0; }));
        Frames(2);
        EXPECT_EQ(lit(), Game()->CurrentPlayerTurn.Get()) << "the winner of trick " << trick << " leads";
    }
    const int lastPlayer = lit();
    ASSERT_TRUE(Until([&] { return Match(*scripted[0])->rounds == 1; }));
    EXPECT_EQ(lit(), lastPlayer) << "nobody leads between the rounds";
    ASSERT_TRUE(Until([&] { return Game()->TrumpSelectorIndex == 3; }));
    Frames(2);
    EXPECT_EQ(lit(), 3) << "the next round's selector leads it";
}

TEST_F(MatchPeersTest, WhileAnotherPlayerThinksTheTableRestsAndTheirCardWakesIt) {
    OpenTable();
    StartPlay();
    HostPlays(LegalCard(0));
    RunFor(2.0);  // the card lands
    const int seat = Game()->CurrentPlayerTurn;
    ASSERT_NE(seat, 0);

    // The table's networked objects need no quiet ticks: the loop wakes for keep-alives only.
    PacedRun run(w.world);
    const int frames = run.For(10.0);
    EXPECT_LE(frames, 10 / session::KEEP_ALIVE_SECONDS * 3 + 3) << frames << " frames";

    // The card arrives while the loop sleeps and is taken within a tenth of a second.
    Match(AtSeat(seat))->PlayCard(LegalCard(seat), seat);
    PeersTest::Frames(1);
    run.For(0.1);
    EXPECT_NE(Game()->CurrentPlayerTurn, seat) << "the card is taken";
    EXPECT_EQ(Game()->Referee().Trick().size(), 2u);
}

TEST_F(MatchPeersTest, APlayerLeavingMidMatchSendsEveryoneToTheMainMenu) {
    OpenTable();
    StartPlay();
    // A forced shutdown from a peer that is not the master changes nothing.
    Match(*scripted[0])->ForceAllShutdown(std::string("forged"));
    Frames(3);
    EXPECT_FALSE(Game()->IsShuttingDown());
    EXPECT_TRUE(w.log.Contains("not the master client, is ignored"));
    Match(*scripted[0])->shutdowns.clear();  // the sender ran its own copy

    scripted[1]->client().Shutdown();
    ASSERT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    EXPECT_TRUE(w.log.Contains("Session invalidated: Player left."));
    EXPECT_TRUE(Until([&] { return Toast() == "Session invalidated: Player left."; })) << "the main menu says why";
    // The host tore down inside its own call: the call and the kill signal still left with it.
    for (LobbyPeer* p : {scripted[0].get(), scripted[2].get()}) {
        ASSERT_TRUE(Until([&] { return !Match(*p)->shutdowns.empty(); }));
        EXPECT_EQ(Match(*p)->shutdowns.back(), "Session invalidated: Player left.");
        EXPECT_TRUE(Until([&] { return Match(*p)->SessionKillSignal.Get(); }));
    }
}

TEST_F(MatchPeersTest, WithoutAFourthPlayerTheSeatWaitGivesUpAtTheFortiethLook) {
    OpenTable(2);
    const double spawnedAt = now;
    ASSERT_TRUE(Until([&] { return w.log.Contains("Timeout: Could not find 4 players. Disconnecting..."); }));
    EXPECT_NEAR(now - spawnedAt, 19.5, 0.2);
    EXPECT_TRUE(w.log.Contains("Forcing Disconnect: Game Cancelled: Not enough players."));
    EXPECT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    EXPECT_TRUE(Until([&] { return Toast() == "Game Cancelled: Not enough players."; }));
    EXPECT_EQ(w.log.Count("Forcing Disconnect"), 1);
    EXPECT_EQ(Game(), nullptr);
}

TEST_F(MatchPeersTest, TheWatcherReturnsOnceWhenTheMatchObjectVanishes) {
    OpenTable();
    ASSERT_TRUE(Until([&] { return Game()->SeatMapping.size() == 4; }));
    EXPECT_TRUE(w.log.Contains("[Watcher] Monitoring started for: MultiplayerGameManager"));
    Destroy(Game()->gameObject());
    ASSERT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    Frames(10);
    EXPECT_EQ(w.log.Count("[Watcher] Detected target destruction! Emergency redirecting..."), 1);
}

TEST_F(MatchPeersTest, AfterTheMatchEndALeavingPlayerEndsNothing) {
    OpenTable();
    StartPlay();
    Game()->CurrentState = GameState::RoundOver;  // as every peer sets it at the match end
    Frames(3);
    scripted[1]->client().Shutdown();
    RunFor(2.0);
    EXPECT_EQ(w.Find("MainMenuStandIn"), nullptr);
    EXPECT_FALSE(Game()->IsShuttingDown());
    EXPECT_TRUE(Match(*scripted[0])->shutdowns.empty());
}

/// How the client under test leaves a match: from its seat, and through the menu's Yes or the
/// settings copy's logout.
struct ExitCase {
    const char* name;
    int localSeat;
    bool logout;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class MatchExitTest : public MatchPeersTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MatchExitTest, TheMasterEndsTheMatchForAllAnotherPeerLeavesAloneAndLogoutStartsOverWithAnEmptyStore) {
    const ExitCase& c = GetParam();
    PlayerPrefs::SetString("AccessToken", "tok-1234567");
    PlayerPrefs::SetInt("TrumpSelectorIndex", 3);
    PlayerPrefs::Save();
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, c.localSeat));
    const bool master = c.localSeat == 0;
    if (master) {
        ASSERT_NO_FATAL_FAILURE(StartPlay());
    }
    ASSERT_EQ(runner->IsMasterClient(), master);

    ASSERT_TRUE(Click("Canvas/TopBar/PauseButton"));
    RunFor(0.5);
    if (c.logout) {
        ASSERT_TRUE(Click("Canvas/PauseMenuPanel/PauseBoard/SettingsButton"));
        ASSERT_TRUE(Click("Canvas/SettingsPanel/Board/LogoutButton"));
        RunFor(0.4);
        ASSERT_TRUE(Click("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/YesButton"));
    } else {
        ASSERT_TRUE(Click(master ? "Canvas/PauseMenuPanel/PauseBoard/QuitButton" : "Canvas/PauseMenuPanel/PauseBoard/RestartButton"));
        RunFor(0.5);
        ASSERT_TRUE(Click("Canvas/ConfirmationPanel/ConfirmationBoard/YesButton"));
    }
    ASSERT_TRUE(Until([&] { return w.Find(c.logout ? "BootstrapStandIn" : "MainMenuStandIn") != nullptr; }));
    RunFor(3.0);
    EXPECT_EQ(bootstrapLoads, c.logout ? 1 : 0);
    EXPECT_EQ(mainMenuLoads, c.logout ? 0 : 1) << "logout goes to start-up without passing the main menu";
    EXPECT_EQ(w.log.Contains("[Network] Global Shutdown Triggered: Host closed the room."), master);
    EXPECT_EQ(Toast(), "") << "a player who chose to leave is not told why";

    if (c.logout) {
        EXPECT_TRUE(w.log.ContainsExact("Logging out..."));
        for (const char* key : {"AccessToken", "TrumpSelectorIndex"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        // Empty on disk as logout saved it, and nothing written since.
        const auto stored = [] {
            std::ifstream file(PlayerPrefs::FilePath());
            return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        };
        EXPECT_EQ(stored(), "{}");
        PlayerPrefs::Save();
        EXPECT_EQ(stored(), "{}");
    } else {
        EXPECT_EQ(PlayerPrefs::GetInt("TrumpSelectorIndex", -1), 0);
        EXPECT_EQ(PlayerPrefs::GetString("AccessToken"), "tok-1234567");
    }

    // The master's exit reaches every peer by both channels; another peer's leaves only a gap.
    for (auto& p : scripted) {
        ASSERT_TRUE(Until([&] { return p->client().ActivePlayers().size() == 3; }));
        if (master) {
            ASSERT_TRUE(Until([&] { return !Match(*p)->shutdowns.empty(); }));
            EXPECT_EQ(Match(*p)->shutdowns, std::vector<std::string>{"Host closed the room."});
            EXPECT_TRUE(Until([&] { return Match(*p)->SessionKillSignal.Get(); }));
        } else {
            Frames(5);
            EXPECT_TRUE(Match(*p)->shutdowns.empty());
            EXPECT_FALSE(Match(*p)->SessionKillSignal.Get());
        }
    }
}

/// A card's size on the screen in pixels, its face projected through the main camera.
Vec2 PixelSize(const CardObject* card) {
    const Vec2 screen = UIScreen::Size();
    const Sprite* face = card->spriteRenderer->sprite;
    const Vec3 scale = card->transform().lossyScale();
    const Vec3 half{face->worldSize().x * scale.x / 2, face->worldSize().y * scale.y / 2, 0};
    const Vec3 centre = card->transform().position();
    const int width = static_cast<int>(screen.x), height = static_cast<int>(screen.y);
    const Vec3 a = Camera::main()->WorldToScreenPoint(centre - half, width, height);
    const Vec3 b = Camera::main()->WorldToScreenPoint(centre + half, width, height);
    return {std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

/// One card of `owner` (the seat, which is also the place on both tables when the viewer sits at 0).
CardObject* CardOf(int owner, bool inHand) {
    for (CardObject* c : World::Current().FindObjectsOfType<CardObject>())
        if (c->ownerIndex == owner && c->isPlayable == inHand) return c;
    return nullptr;
}

TEST_F(MatchPeersTest, CardsShowAtTheBotTablesSizesInTheHandAtASideSeatAndInTheTrick) {
    struct Sizes {
        Vec2 hand, side, trick;
    };
    // The bot table, its first batch dealt and one of the player's cards played.
    RegisterGameScene();
    ASSERT_NE(EnsureTableServiceStandIns(10), nullptr);
    w.Load("GameScene");
    ASSERT_TRUE(Until([] {
        return DeckManager::Instance && DeckManager::Instance->cardsDealtPerPlayer == 4 &&
               !DeckManager::Instance->isDealing;
    }));
    RunFor(0.6);
    Sizes bot{PixelSize(CardOf(0, false)), PixelSize(CardOf(1, false)), {}};
    GameManager::Instance->OnCardPlayed(CardOf(0, false));
    RunFor(0.6);
    const auto played = [](CardObject* c) {
        return !c->isPlayable && c->ownerIndex == 0 && c->transform().position().y > -2;
    };
    for (CardObject* c : w.world.FindObjectsOfType<CardObject>())
        if (played(c)) bot.trick = PixelSize(c);

    // The online table seen from seat 0, after the host's first card.
    ASSERT_NO_FATAL_FAILURE(OpenTable());
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    RunFor(0.6);
    Sizes online{PixelSize(CardOf(0, true)), PixelSize(CardOf(1, true)), {}};
    HostPlays(LegalCard(0));
    RunFor(0.6);
    for (CardObject* c : w.world.FindObjectsOfType<CardObject>())
        if (played(c)) online.trick = PixelSize(c);

    const struct {
        const char* role;
        Vec2 bot, online;
    } roles[] = {{"in the hand", bot.hand, online.hand},
                 {"at a side seat", bot.side, online.side},
                 {"in the trick", bot.trick, online.trick}};
    for (const auto& r : roles) {
        EXPECT_GT(r.bot.x, 20) << r.role;
        EXPECT_NEAR(r.online.x, r.bot.x, 0.5) << r.role;
        EXPECT_NEAR(r.online.y, r.bot.y, 0.5) << r.role;
    }
}

INSTANTIATE_TEST_SUITE_P(Exits, MatchExitTest,
                         ::testing::Values(ExitCase{"MasterQuits", 0, false}, ExitCase{"MasterLogsOut", 0, true},
                                           ExitCase{"SeatOneRestarts", 1, false}, ExitCase{"SeatThreeLogsOut", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

/// A match torn down under the client under test: what happened, and what its main menu then says.
struct TeardownCase {
    const char* name;
    int localSeat;
    std::function<void(MatchPeersTest&)> happen;
    const char* told;
};

void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

class MatchTeardownTest : public MatchPeersTest, public ::testing::WithParamInterface<TeardownCase> {
public:
    LobbyPeer& Host() { return *scripted[0]; }
    PeerMatch* HostMatch() { return Match(*scripted[0]); }
    SessionRunner* LocalRunner() { return runner; }
};

TEST_P(MatchTeardownTest, TheMainMenuTellsWhyTheMatchEnded) {
    const TeardownCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, c.localSeat));
    c.happen(*this);
    ASSERT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    EXPECT_TRUE(Until([&] { return Toast() == c.told; })) << "the toast shows \"" << Toast() << "\"";
    RunFor(3.0);
    EXPECT_EQ(w.world.FindObjectOfType<MatchEndNotice>(), nullptr) << "the notice is gone once told";
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, MatchTeardownTest,
    ::testing::Values(TeardownCase{"ServerLost", 0,
                                   [](MatchPeersTest& t) {
                                       auto& self = static_cast<MatchTeardownTest&>(t);
                                       MultiplayerGameManager::Instance->OnDisconnectedFromServer(
                                           self.LocalRunner()->Client(), ShutdownReason::ConnectionLost);
                                   },
                                   "Lost Connection"},
                      TeardownCase{
                          "HostLost", 1,
                          [](MatchPeersTest& t) { static_cast<MatchTeardownTest&>(t).Host().client().Shutdown(); },
                          "Host Disconnected."},
                      TeardownCase{"HostClosedTheRoom", 2,
                                   [](MatchPeersTest& t) {
                                       PeerMatch* match = static_cast<MatchTeardownTest&>(t).HostMatch();
                                       match->SessionKillSignal = true;
                                       match->ForceAllShutdown(std::string("Host closed the room."));
                                   },
                                   "Host closed the room."}),
    [](const auto& info) { return std::string(info.param.name); });

/// The client under test seated away from seat 0, beside a player with no nickname.
class MatchSeatTest : public MatchPeersTest, public ::testing::WithParamInterface<int> {
protected:
    Text* Label(int v) { return w.Get<Text>("Canvas/Names/Name" + std::to_string(v)); }
    int ActiveIcons(const char* row) {
        const GameObject* parent = w.Find(row);
        int n = 0;
        for (size_t i = 0; i < parent->childCount(); ++i) n += parent->GetChild(i)->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_P(MatchSeatTest, NamesAndTheHighlightGoByVisualPositionAndCountsShowTheOwnTeamFirst) {
    const int mine = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, mine, {"Asha", "", "Chathu"}));
    // Every other seat's label at (seat - own seat + 4) mod 4; an empty nickname shows its player id.
    for (int seat = 0; seat < 4; ++seat) {
        if (seat == mine) continue;
        const int id = Game()->PlayerAtSeat(seat);
        LobbyPeer* p = nullptr;
        for (auto& s : scripted)
            if (static_cast<int>(s->id().id) == id) p = s.get();
        ASSERT_NE(p, nullptr) << seat;
        const std::string nickname = p->own->Nickname.Get();
        const std::string expected = nickname.empty() ? "Player " + std::to_string(id) : nickname;
        EXPECT_EQ(Label((seat - mine + 4) % 4)->text, expected) << "seat " << seat;
    }
    EXPECT_TRUE(std::any_of(scripted.begin(), scripted.end(), [](auto& s) { return s->own->Nickname.Get().empty(); }));

    // The authority's shown cards move the highlight to the next seat's place.
    PeerMatch& authority = *Match(*scripted[0]);
    for (int next : {3, 2, 1, 0}) {
        authority.ShowCardPlayed(8 * next, 0, next);
        RunFor(0.4);
        const int lit = (next - mine + 4) % 4;
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(Label(v)->color, v == lit ? MultiplayerUIManager::Instance->activeTurnColor
                                                : MultiplayerUIManager::Instance->inactiveTurnColor)
                << "next " << next << ", label " << v;
            EXPECT_NEAR(Label(v)->transform().localScale.x, v == lit ? 1.2f : 1.0f, 1e-3) << "next " << next << ", label " << v;
        }
    }

    // Counts and tokens, written by the authority, show the local team first; the trump icons follow.
    authority.Team1Score = 3;
    authority.Team2Score = 5;
    authority.Team1Tokens = 4;
    authority.Team2Tokens = 9;
    authority.CurrentTrumpSuit = Suit::Spades;
    ASSERT_TRUE(Until([&] { return Game()->Team2Tokens == 9 && Game()->CurrentTrumpSuit == Suit::Spades; }));
    Frames(3);
    const bool team1 = match::IsTeam1(mine);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1Score"), team1 ? "3" : "5");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2Score"), team1 ? "5" : "3");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1TokenCount"), team1 ? "4" : "9");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2TokenCount"), team1 ? "9" : "4");
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team1Tokens"), team1 ? 4 : 9);
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team2Tokens"), team1 ? 9 : 4);
    for (const char* icon : {"Canvas/TopBar/TopTrumpIcon", "Canvas/BottomBar/BottomTrumpIcon"}) {
        const Image* image = w.Get<Image>(icon);
        ASSERT_TRUE(image && image->sprite) << icon;
        EXPECT_EQ(image->sprite->name, "suit_Spades") << icon;
    }
}

INSTANTIATE_TEST_SUITE_P(Seats, MatchSeatTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Seat" + std::to_string(info.param); });

// The master's counters reach the other peers as written. A master that forges them at INT_MAX
// must not overflow a peer's arithmetic (the sanitizer build stops there) nor push a played card's
// draw order past the largest int, where it wraps to the bottom and the card hides under the board.
TEST_F(MatchPeersTest, CountersAForgingMasterWroteAreHeldToTheirRangesOnAnotherPeer) {
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, 1));
    PeerMatch& master = *Match(*scripted[0]);
    PeerDeck& deck = *DeckOf(*scripted[0]);
    for (size_t i = 0; i < 32; ++i) deck.ShuffledDeckIndices.Set(i, static_cast<std::int32_t>(i));
    master.CardsPlayedInTrick = std::numeric_limits<int>::max();
    master.Team1Score = std::numeric_limits<int>::max();
    master.Team2Score = 1;
    Frames(3);
    deck.DealBatch(true);
    RunFor(2.5);
    int shown = -1;
    for (int c = 0; c < 32 && shown < 0; ++c)
        if (Deck()->FindCardObjectByDataIndex(c)) shown = c;
    ASSERT_GE(shown, 0) << "the deal made no cards";
    ASSERT_EQ(Game()->CardsPlayedInTrick.Get(), std::numeric_limits<int>::max());

    master.ShowCardPlayed(shown, 0, 1);
    RunFor(0.4);
    const SpriteRenderer* drawn = Deck()->FindCardObjectByDataIndex(shown)->spriteRenderer.Get();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->sortingOrder, 104) << "a played card draws above the hands, at most the trick's fourth";

    master.TrickFinished(0, std::vector<std::int32_t>{-1, -1, -1, -1});
    RunFor(0.4);
    EXPECT_TRUE(Game()->LastTrickHistory.playedCardIndices.has_value());
    EXPECT_NE(Game(), nullptr);
}

// The host closing the room while cards are being dealt: the deck is despawned at the frame the
// session ends, its scene goes at the end of that frame, and a deal step falls due in one frame of
// every three. Whichever frame the close lands on, the deal ends with the deck, no step fails
// and the player is back at the main menu.
class MatchCloseMidDealTest : public MatchPeersTest, public ::testing::WithParamInterface<int> {};

TEST_P(MatchCloseMidDealTest, TheDealEndsWithTheDeckAndNoStepFails) {
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, 1));
    PeerMatch& master = *Match(*scripted[0]);
    PeerDeck& deck = *DeckOf(*scripted[0]);
    for (size_t i = 0; i < 32; ++i) deck.ShuffledDeckIndices.Set(i, static_cast<std::int32_t>(31 - i));
    Frames(2);
    deck.DealBatch(true);
    Frames(30 + GetParam());
    master.SessionKillSignal = true;
    master.ForceAllShutdown("Host closed the room.");
    ASSERT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    RunFor(1.0);
    EXPECT_FALSE(w.log.Contains("Exception in")) << "a step ran on after the deck was despawned";
}

INSTANTIATE_TEST_SUITE_P(FramesIntoACardInterval, MatchCloseMidDealTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Offset" + std::to_string(info.param); });

/// The table over links that can stall, as a phone's does in a tunnel: nothing passes either way
/// until the link carries again. The client under test's link is `hostLink`.
class MatchStallTest : public MatchPeersTest {
protected:
    MatchStallTest() {
        SessionRunner::SetTransportFactory([this] { return Linked(hostLink, server.Connect()); });
        frameLimit = static_cast<int>((session::SEAT_GRACE_SECONDS + 10) / DT);
    }
    /// Play under way: seat 0 has led; `next` is to play.
    void OpenTrick() {
        OpenTable();
        StartPlay();
        ASSERT_EQ(Game()->CurrentPlayerTurn.Get(), 0);
        HostPlays(LegalCard(0));
        next = Game()->CurrentPlayerTurn;
        ASSERT_NE(next, 0);
    }
    /// The plays every scripted peer was shown, checked equal across them.
    std::vector<std::pair<int, int>> AgreedPlays() {
        std::vector<std::vector<std::pair<int, int>>> views;
        for (auto& p : scripted) {
            views.emplace_back();
            for (auto& s : Match(*p)->shown) views.back().push_back({s.card, s.seat});
        }
        for (auto& v : views) EXPECT_EQ(v, views.front());
        return views.front();
    }
    std::shared_ptr<session::test::StallableLink> hostLink;
    int next = -1;
};

TEST_F(MatchStallTest, APlayerSilentForFifteenSecondsMidTrickPlaysOnAndAllFourAgree) {
    OpenTrick();
    LobbyPeer& silent = AtSeat(next);
    LinkOf(*silent.peer).Stall();
    RunFor(15.0);
    EXPECT_EQ(w.Find("MainMenuStandIn"), nullptr);
    EXPECT_FALSE(Game()->IsShuttingDown());
    LinkOf(*silent.peer).Resume();
    Frames(3);
    std::vector<int> order{0};
    for (int k = 0; k < 3; ++k) {
        const int seat = Game()->CurrentPlayerTurn;
        order.push_back(seat);
        PeerPlays(seat, LegalCard(seat));
    }
    EXPECT_EQ(order[1], next) << "the silent player's turn waited for it";
    ASSERT_TRUE(Until([&] { return Game()->Team1Score + Game()->Team2Score == 1; }));
    const auto plays = AgreedPlays();
    ASSERT_EQ(plays.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(plays[k].second, order[k]);
    for (auto& p : scripted) {
        EXPECT_TRUE(Until([&] { return Match(*p)->tricks.size() == 1; }));
        EXPECT_TRUE(Match(*p)->shutdowns.empty());
    }
    EXPECT_FALSE(w.log.Contains("left."));
}

TEST_F(MatchStallTest, APlayerSilentPastTheSeatGraceEndsTheMatchOnEveryPeerOnce) {
    OpenTrick();
    LobbyPeer& silent = AtSeat(next);
    const double stalledAt = now;
    LinkOf(*silent.peer).Stall();
    double gaveUpAt = 0;
    ASSERT_TRUE(Until([&] {
        if (!gaveUpAt && silent.peer->Saw("disconnected ConnectionLost")) gaveUpAt = now;
        return w.Find("MainMenuStandIn") != nullptr;
    }));
    EXPECT_NEAR(now - stalledAt, session::SEAT_GRACE_SECONDS, session::KEEP_ALIVE_SECONDS + 0.2);
    EXPECT_GT(gaveUpAt, 0) << "the silent player's own client gave up first, on its own";
    EXPECT_LE(gaveUpAt - stalledAt, session::CLIENT_LOST_AFTER_SECONDS + DT);
    RunFor(3.0);
    EXPECT_EQ(w.log.Count("[Network] Global Shutdown Triggered: Session invalidated: Player left."), 1)
        << "one teardown";
    EXPECT_EQ(w.log.Count("[Network] Runner Shutdown. Reason: Ok"), 1);
    EXPECT_FALSE(OverlayBlocking());
    for (auto& p : scripted) {
        if (p.get() == &silent) continue;
        EXPECT_EQ(Match(*p)->shutdowns, (std::vector<std::string>{"Session invalidated: Player left."}));
    }
    EXPECT_EQ(silent.peer->Count("shutdown ConnectionLost"), 1);
}

TEST_F(MatchStallTest, AClientWhoseLinkDiesLeavesThroughTheLostConnectionPathWithinItsBound) {
    OpenTrick();
    const double stalledAt = now;
    hostLink->Stall();
    ASSERT_TRUE(Until([&] { return w.Find("MainMenuStandIn") != nullptr; }));
    EXPECT_LE(now - stalledAt, session::CLIENT_LOST_AFTER_SECONDS + 3 * DT);
    EXPECT_GE(now - stalledAt, session::CLIENT_LOST_AFTER_SECONDS - session::KEEP_ALIVE_SECONDS);
    EXPECT_TRUE(w.log.Contains("[Network] Disconnected: ConnectionLost"));
    RunFor(3.0);
    EXPECT_EQ(w.log.Count("[Network] Disconnected: ConnectionLost"), 1);
    EXPECT_EQ(mainMenuLoads, 1);
    EXPECT_FALSE(OverlayBlocking()) << "the teardown's return, without the loading overlay";
    EXPECT_EQ(Game(), nullptr);
}

}  // namespace
}  // namespace zuv::test
