// Random matchmaking against scripted peers on an in-process session server.
#include <regex>
#include <set>

#include "Engine/Core/Input.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/RandomMatchmaking.h"
#include "Scenes/Prefabs/Services.h"
#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"
#include "Scripts/UI/LobbySlot.h"
#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Scenes/LobbyPeers.h"
#include "Tools/zuv-sessiond/DaemonProcess.h"

namespace zuv {
// Only the last test calls this, to register the scene it loads as "Matchmaking"; the other tests
// load a stage of their own that holds nothing but services and this screen.
void RegisterMatchmakingScene();
}

namespace zuv::test {
namespace {

// Ends in a slash, so an object's name is appended directly, as in
// "Canvas/RandomMatchmaking/Status".
constexpr const char* kScreen = "Canvas/RandomMatchmaking/";

class RandomMatchmakingTest : public LobbyPeersTest {
protected:
    // Only registers the stage; the builder runs when Open loads it. A test can therefore set
    // preferences and bring in scripted peers first, and the screen is built with them in place.
    // The base class has already pointed new runners at the in-process server.
    RandomMatchmakingTest() {
        SceneRegistry::Register("RandomMatchmakingStage", [] {
            BuildServices();
            GameObject* canvas = GameObject::Create("Canvas");
            RectTransform::Of(canvas);
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            BuildRandomMatchmaking(canvas);
        });
        // The client under test goes by this name in the session; the countdown test reads it back
        // from a peer's replica.
        PlayerPrefs::SetString("Username", "Kamal");
    }
    void Open() {
        w.Load("RandomMatchmakingStage");
        Frames(1);
    }
    // Null when the loaded scene has no such manager, which the last test relies on to tell the
    // two screens apart.
    MatchmakingLobbyManager* Manager() { return MatchmakingLobbyManager::Instance.Get(); }
    std::string Status() { return w.Text(std::string(kScreen) + "Status"); }
    LobbySlot* Slot(int i) { return w.Get<LobbySlot>(std::string(kScreen) + "Slot" + std::to_string(i)); }
    // The assertion sits in a void helper, so a failed click ends the helper and not the test that
    // called it. Click also runs one frame after a successful press.
    void FindPlayers() { ASSERT_TRUE(Click(std::string(kScreen) + "FindPlayersButton")); }
    /// A scripted peer in the listed session `name`, created when absent.
    LobbyPeer& Searcher(const std::string& name, const std::string& nick) {
        session::test::Peer& p = AddPeer();
        // Set before Start, so replicas made for this peer are PeerLobbyPlayer objects, the type
        // PlayerOf casts to by default.
        p.host.factories["LobbyPlayer"] = [] { return std::make_unique<PeerLobbyPlayer>(); };
        // Each peer has its own heap allocation, so the reference returned here stays valid when
        // later calls grow the vector.
        scripted.push_back(std::make_unique<LobbyPeer>());
        LobbyPeer& peer = *scripted.back();
        peer.peer = &p;
        // Unlike Join, this passes true for the last option, which makes the session listed and so
        // visible to random matchmaking. Its capacity is 4.
        Start(p, {name, 4, true, true});
        EXPECT_TRUE(p.outcome && p.outcome->ok);
        peer.own = std::make_unique<PeerLobbyPlayer>();
        EXPECT_TRUE(p.client.Spawn(*peer.own, "LobbyPlayer", p.client.LocalPlayer()));
        peer.own->Nickname = nick;
        // Gives the spawn and the nickname time to travel. The client under test advances by the
        // same three frames, so its own search or countdown moves on meanwhile.
        Frames(3);
        return peer;
    }
    /// Runs until the status reads `text`; the time it took, or a negative number.
    double TimeUntilStatus(const std::string& text, double limit = 10) {
        // The status is read before each frame is run, so a text already on screen gives 0 and a
        // timeout gives -1. Callers that only need it to appear test for a result of at least 0.
        for (double t = 0; t < limit; t += DT) {
            if (Status() == text) return t;
            Frames(1);
        }
        return -1;
    }
};

TEST_F(RandomMatchmakingTest, TheFirstListPicksTheFirstOpenSessionWithRoom) {
    // Four searchers fill FULL01 to its capacity, while HALF01 below stops at two of four. The
    // client must skip the first and become the third player of the second.
    for (const char* n : {"F1", "F2", "F3", "F4"}) Searcher("FULL01", n);
    Searcher("HALF01", "H1");
    Searcher("HALF01", "H2");
    Join("333333", "Friend", false, /*allowCreate*/ true);  // an unlisted friends' room
    Open();
    EXPECT_EQ(Status(), "Select Opponent Provinces");
    FindPlayers();
    EXPECT_TRUE(Slot(1)->isRolling && Slot(2)->isRolling && Slot(3)->isRolling);
    EXPECT_TRUE(w.Active(std::string(kScreen) + "BackButton"));
    EXPECT_FALSE(w.Active(std::string(kScreen) + "FindPlayersButton"));
    ASSERT_TRUE(Until([&] { return Runner() && Runner()->IsRunning(); }));
    EXPECT_EQ(Runner()->SessionName(), "HALF01");
    ASSERT_TRUE(Until([&] { return Status() == "Searching (3/4)..."; }));
    // The count includes the client itself: H1, H2 and this player.
    EXPECT_EQ(Manager()->_connectedPlayers.size(), 3u);
}

TEST_F(RandomMatchmakingTest, AnEmptyListStartsANewSessionUnderSixHexDigits) {
    Join("444444", "Friend", false, true);  // unlisted: the list stays empty
    Open();
    FindPlayers();
    // This text is passed through on the way to a session, so it has to be watched for frame by
    // frame from the click onwards.
    EXPECT_GE(TimeUntilStatus("Scanning for rooms..."), 0);
    ASSERT_TRUE(Until([&] { return Runner() && Runner()->IsRunning(); }));
    // regex_match must match the whole name, so a longer name or lower-case digits would fail.
    EXPECT_TRUE(std::regex_match(Runner()->SessionName(), std::regex("[0-9A-F]{6}"))) << Runner()->SessionName();
    EXPECT_GE(TimeUntilStatus("Searching (1/4)..."), 0);
    EXPECT_TRUE(Runner()->IsMasterClient());
}

TEST_F(RandomMatchmakingTest, AStartRefusedAsTheSessionFillsRetriesOnTheNextList) {
    // Three of four places are taken, so RACE01 still has room when the search begins.
    for (const char* n : {"A", "B", "C"}) Searcher("RACE01", n);
    Open();
    // Find Players joins the lobby at once; a fourth searcher fills the listed session before this peer's start.
    Manager()->OnFindPlayersClicked();
    // The handler is called directly above because FindPlayers would run a frame after the click.
    // D takes the last place, so RACE01 goes from three players to four before the client's start
    // gets there.
    Searcher("RACE01", "D");
    EXPECT_GE(TimeUntilStatus("Retry Join..."), 0);
    ASSERT_TRUE(Runner());
    // RACE01 is now full and nothing else is listed, so the retry ends in a new session with this
    // client alone in it, hence 1/4 and master client.
    EXPECT_GE(TimeUntilStatus("Searching (1/4)..."), 0) << "the same runner, still in the lobby, acts on the next list";
    ASSERT_TRUE(Runner()->IsRunning());
    EXPECT_TRUE(std::regex_match(Runner()->SessionName(), std::regex("[0-9A-F]{6}"))) << Runner()->SessionName();
    EXPECT_TRUE(Runner()->IsMasterClient());
}

TEST_F(RandomMatchmakingTest, FourPlayersCountDownOnTheMasterAndLoadTheMatchEverywhere) {
    PlayerPrefs::SetString("UserProvince", "southern");
    Open();
    // The third province picked for an opponent slot shows on whoever fills it: the second player,
    // seated to this master's left, fills the left slot of the other team.
    ASSERT_GE(ProvinceDB()->allProvinces.size(), 3u);
    w.Get<Dropdown>(std::string(kScreen) + "Slot2/SelectProvince/Province")->SetValue(2);
    FindPlayers();
    ASSERT_TRUE(Until([&] { return Status() == "Searching (1/4)..."; }));
    const std::string name = Runner()->SessionName();
    LobbyPeer& a = Searcher(name, "Amal");
    ASSERT_TRUE(Until([&] { return !Slot(2)->isRolling; }));
    EXPECT_EQ(w.Text(std::string(kScreen) + "Slot2/Avatar/Name"), "Amal");
    EXPECT_EQ(w.Get<Image>(std::string(kScreen) + "Slot2/Avatar/Badge")->sprite,
              ProvinceDB()->allProvinces[2].provinceBadge);
    EXPECT_TRUE(Slot(1)->isRolling);
    PeerLobbyPlayer* mine = a.PlayerOf(Runner()->LocalPlayer());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->ProvinceIndex.Get(), ProvinceDB()->FindProvinceIndex("Southern"));
    EXPECT_EQ(mine->Nickname.Get(), "Kamal");

    Searcher(name, "Bimal");
    ASSERT_TRUE(Until([&] { return Status() == "Searching (3/4)..."; }));
    Searcher(name, "Chamal");
    // Searcher runs three frames after the fourth player's spawn reached the server.
    ASSERT_TRUE(Until([&] { return Status() == "Starting in 3..."; }));
    const double two = TimeUntilStatus("Starting in 2...");
    const double one = TimeUntilStatus("Starting in 1...");
    EXPECT_NEAR(two, 1.0, 0.05);
    EXPECT_NEAR(one, 1.0, 0.05);
    for (auto& p : scripted) EXPECT_EQ(p->peer->Count("load MultiplayerGameScene"), 0);
    ASSERT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MultiplayerGameScene"; }));
    EXPECT_FALSE(OverlayBlocking()) << "the master client loads without the overlay";
    EXPECT_TRUE(Until([&] {
        return std::all_of(scripted.begin(), scripted.end(), [](auto& p) { return p->peer->Saw("load MultiplayerGameScene"); });
    }));
    EXPECT_EQ(LocalView().size(), 4u);
    for (LobbyPlayer* p : LocalView()) EXPECT_FALSE(p->IsPartner.Get()) << "random matchmaking makes no partner";
}

/// The client under test arrives as the session's `GetParam()`-th player (from 0), so the match
/// will seat it at that seat: the first player is the master at seat 0, the others by arrival.
class MatchmakingTeamsTest : public RandomMatchmakingTest, public ::testing::WithParamInterface<int> {};

TEST_P(MatchmakingTeamsTest, TheSlotsShowTheTeamsTheSeatingWillMakeAsPlayersArrive) {
    const int mine = GetParam();
    const char* names[4] = {"Amal", "Bimal", "Chamal", "Dimal"};
    // Slot 1 stands beside the local player under "Team A"; slots 2 and 3 under "Team B".
    const int places[3] = {2, 1, 3};  // across the table, to the left, to the right
    Open();
    std::string session = "TEAMS1";
    std::vector<bool> arrived(4, false);
    for (int seat = 0; seat < 4; ++seat) {
        if (seat == mine) {
            FindPlayers();
            ASSERT_TRUE(Until([&] {
                return Runner() && Runner()->IsRunning() && LocalView().size() == static_cast<size_t>(seat + 1);
            }));
            if (seat == 0) session = Runner()->SessionName();
        } else {
            Searcher(session, names[seat]);
        }
        arrived[static_cast<size_t>(seat)] = true;
        if (seat < mine) continue;  // before its search the screen shows the province pickers
        const auto shown = [&](int slot) {
            const int at = (mine + places[slot - 1]) % 4;
            return arrived[static_cast<size_t>(at)] ? std::string(names[at]) : std::string("rolling");
        };
        const auto onScreen = [&](int slot) {
            return Slot(slot)->isRolling
                       ? std::string("rolling")
                       : w.Text(std::string(kScreen) + "Slot" + std::to_string(slot) + "/Avatar/Name");
        };
        const auto all = [&] { return onScreen(1) == shown(1) && onScreen(2) == shown(2) && onScreen(3) == shown(3); };
        EXPECT_TRUE(Until(all)) << "after seat " << seat << " arrived: the screen shows " << onScreen(1) << " | "
                                << onScreen(2) << ", " << onScreen(3) << " instead of " << shown(1) << " | " << shown(2)
                                << ", " << shown(3);
    }
    EXPECT_EQ(LocalView().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, MatchmakingTeamsTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Seat" + std::to_string(info.param); });

TEST_F(RandomMatchmakingTest, ADepartureDuringTheCountdownStopsItAndTheSlotRollsAgain) {
    Open();
    FindPlayers();
    ASSERT_TRUE(Until([&] { return Status() == "Searching (1/4)..."; }));
    const std::string name = Runner()->SessionName();
    Searcher(name, "A");
    Searcher(name, "B");
    LobbyPeer& c = Searcher(name, "C");
    ASSERT_TRUE(Until([&] { return Status() == "Starting in 3..."; }));
    // Stops halfway through the three-second countdown, so the departure falls inside it.
    RunFor(1.5);
    c.client().Shutdown();
    ASSERT_GE(TimeUntilStatus("Player left. Searching..."), 0);
    // C arrived third and held slot 3, so only that slot opens up; A keeps slot 1.
    EXPECT_TRUE(Slot(3)->isRolling);
    EXPECT_FALSE(Slot(1)->isRolling);
    // About 1.5 seconds of the countdown were left, so one that was still running would have
    // loaded the match well within these 3 seconds.
    RunFor(3.0);
    EXPECT_EQ(Status(), "Player left. Searching...") << "the countdown stopped";
    EXPECT_EQ(SceneManager::ActiveSceneName(), "RandomMatchmakingStage");
    // A new fourth player starts a new countdown.
    Searcher(name, "D");
    EXPECT_GE(TimeUntilStatus("Starting in 3..."), 0);
}

TEST_F(RandomMatchmakingTest, APeerThatIsNotMasterWaitsAndShowsTheOverlayForTheLoad) {
    // This peer creates the session and so is its master client; the client under test joins as
    // the fourth player.
    LobbyPeer& master = Searcher("ABC123", "Master");
    Searcher("ABC123", "B");
    Searcher("ABC123", "C");
    Open();
    FindPlayers();
    ASSERT_TRUE(Until([&] { return Status() == "Starting soon..."; }));
    EXPECT_FALSE(Runner()->IsMasterClient());
    // Scripted peers run no countdown, so the test issues the master's scene load itself.
    ASSERT_TRUE(master.client().LoadScene("MultiplayerGameScene"));
    ASSERT_TRUE(Until([&] { return OverlayBlocking(); }));
    EXPECT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MultiplayerGameScene"; }));
}

TEST_F(RandomMatchmakingTest, BackLeavesAtOnceWithoutTheOverlayAndTheBackKeyDoesNothing) {
    PlayerPrefs::SetString("UserProvince", "Atlantis");
    Open();
    EXPECT_EQ(w.Get<Image>(std::string(kScreen) + "PlayerSlot/Avatar/Badge")->sprite, ProvinceDB()->allProvinces[0].provinceBadge)
        << "a stored province not in the list shows the first province's badge";
    EXPECT_EQ(w.Text(std::string(kScreen) + "PlayerSlot/Avatar/Name"), "You");
    FindPlayers();
    ASSERT_TRUE(Until([&] { return Status() == "Searching (1/4)..."; }));
    // The fallback applies to the networked state too: the peers are sent index 0, in line with
    // the badge shown locally.
    EXPECT_EQ(LocalPlayerObject(Runner()->LocalPlayer())->ProvinceIndex.Get(), 0);
    // A frame runs between press and release so that the scene gets to see the key go down.
    Input::KeyDown(KeyCode::Escape);
    Frames(1);
    Input::KeyUp(KeyCode::Escape);
    RunFor(0.5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "RandomMatchmakingStage");
    EXPECT_EQ(Status(), "Searching (1/4)...");

    // Click runs a single frame, so the scene check that follows only passes if the menu loads
    // within it.
    ASSERT_TRUE(Click(std::string(kScreen) + "BackButton"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu") << "loaded at once";
    EXPECT_FALSE(OverlayBlocking());
    Frames(2);
    EXPECT_EQ(Runner(), nullptr) << "the runner was shut down";
}

TEST_F(RandomMatchmakingTest, NoSessionServerEndsTheSearchWithFindPlayersShownAgain) {
    // Nothing listens on port 1 of this machine: the connection is refused at once.
    SessionRunner::SetTransportFactory([] { return std::make_unique<session::TcpClientTransport>("127.0.0.1:1"); });
    Open();
    FindPlayers();
    ASSERT_GE(TimeUntilStatus("Connection Failed."), 0);
    // The extra second shows that the failure is final and no retry starts by itself.
    RunFor(1.0);
    EXPECT_EQ(Status(), "Connection Failed.");
    EXPECT_TRUE(w.Active(std::string(kScreen) + "FindPlayersButton"));
    EXPECT_FALSE(Manager()->_isSearching);
    EXPECT_TRUE(Slot(1)->isRolling) << "the slots keep rolling";
    // A second try starts over with a new runner.
    SessionRunner::SetTransportFactory([this] { return server.Connect(); });
    FindPlayers();
    EXPECT_GE(TimeUntilStatus("Searching (1/4)..."), 0);
}

/// Where the searchers meet: the in-process server, or a zuv-sessiond process over TCP; and
/// whether the client under test takes its turn in each frame before the scripted peers or after
/// them (so that its session is the oldest, or the youngest, of the first four).
struct SearchCase {
    const char* name;
    bool tcp;
    bool clientFirst;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SimultaneousSearchTest : public RandomMatchmakingTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    /// A scripted peer that searches by the screen's own rules: the first list's first open
    /// session with room, else a new one; waiting there, a move on seeing an older one with room.
    struct SearchingPeer {
        std::string name;
        session::test::Peer* peer = nullptr;
        std::unique_ptr<PeerLobbyPlayer> own;
        std::size_t listsSeen = 0;
        bool acted = false;
        bool starting = false;
        int moves = 0;
        std::size_t firstList = 99;  // how many sessions the first list it acted on named
    };

    SimultaneousSearchTest() {
        if (GetParam().tcp) {
            SessionRunner::SetTransportFactory(
                [this] { return std::make_unique<session::TcpClientTransport>(daemon->Address()); });
            // Frames run as fast as the loop goes; waits are bounded by real seconds as well.
            clientLimits.operationTimeoutSeconds = 1e9;
            frameLimit = 1 << 30;
            realSecondsLimit = 20;
        }
    }
    void SetUp() override {
        if (GetParam().tcp) {
            ASSERT_TRUE(daemon->Ready()) << "zuv-sessiond did not start";
        }
    }
    std::unique_ptr<session::ClientTransport> Connect() override {
        if (GetParam().tcp) return std::make_unique<session::TcpClientTransport>(daemon->Address());
        return server.Connect();
    }
    // Over TCP a frame is a millisecond of the virtual clock, so time-outs of the client under
    // test stay far longer than the real round trips.
    void Frames(int n = 1, double dt = DT) override {
        if (GetParam().tcp) dt = 0.001;
        for (int i = 0; i < n; ++i) {
            if (GetParam().clientFirst) w.world.Step(dt);
            PeersTest::Frames(1, dt);
            for (auto& s : searchers) Drive(*s);
            if (!GetParam().clientFirst) w.world.Step(dt);
        }
    }
    /// A new connection for `s` in the session lobby.
    void EnterLobby(SearchingPeer& s) {
        s.peer = &AddPeer();
        s.peer->host.factories["LobbyPlayer"] = [] { return std::make_unique<PeerLobbyPlayer>(); };
        s.listsSeen = 0;
        s.acted = false;
        s.peer->client.JoinSessionLobby([](const StartOutcome&) {});
    }
    void Drive(SearchingPeer& s) {
        session::SessionClient& c = s.peer->client;
        if (s.starting && s.peer->outcome) {
            s.starting = false;
            if (s.peer->outcome->ok) {
                retired.push_back(std::move(s.own));
                s.own = std::make_unique<PeerLobbyPlayer>();
                EXPECT_TRUE(c.Spawn(*s.own, "LobbyPlayer", c.LocalPlayer()));
                s.own->Nickname = s.name;
            } else {
                s.acted = false;  // the next list is acted on
            }
        }
        // As the match would: the master loads it for all once four are in.
        if (c.IsRunning() && c.IsMasterClient() && c.ActivePlayers().size() == 4 && !c.IsSceneLoading() &&
            !s.peer->Saw("load MultiplayerGameScene"))
            c.LoadScene("MultiplayerGameScene");
        const auto& lists = s.peer->recorder.lists;
        while (s.listsSeen < lists.size()) {
            const std::vector<SessionInfo> sessions = lists[s.listsSeen++];
            if (!s.acted) {
                s.acted = true;
                if (s.moves == 0 && s.firstList == 99) s.firstList = sessions.size();
                const SessionInfo* open = MatchmakingLobbyManager::FirstOpenWithRoom(sessions);
                s.starting = true;
                s.peer->outcome.reset();
                session::test::Peer* p = s.peer;
                c.StartGame({open ? open->name : MatchmakingLobbyManager::NewSessionName(), 4, true, true},
                            [p](const StartOutcome& o) { p->outcome = o; });
            } else if (c.IsRunning() && c.ActivePlayers().size() < 4 &&
                       MatchmakingLobbyManager::HasOlderSessionWithRoom(sessions, c.SessionName())) {
                c.Shutdown();
                ++s.moves;
                EnterLobby(s);
                return;
            }
        }
    }
    /// The session each searcher and the client under test are in now ("" for none).
    std::set<std::string> Sessions() {
        std::set<std::string> names;
        for (auto& s : searchers) names.insert(s->peer->client.IsRunning() ? s->peer->client.SessionName() : "");
        names.insert(Runner() && Runner()->IsRunning() ? Runner()->SessionName() : "");
        return names;
    }

    std::unique_ptr<session::DaemonProcess> daemon =
        GetParam().tcp ? std::make_unique<session::DaemonProcess>() : nullptr;
    std::vector<std::unique_ptr<SearchingPeer>> searchers;
    std::vector<std::unique_ptr<PeerLobbyPlayer>> retired;  // outlive the clients that held them
};

TEST_P(SimultaneousSearchTest, FourPlayersPressingFindPlayersInTheSameFrameEndInOneMatch) {
    Open();
    for (const char* name : {"Amal", "Bimal", "Chamal"}) {
        searchers.push_back(std::make_unique<SearchingPeer>());
        searchers.back()->name = name;
        EnterLobby(*searchers.back());
    }
    Manager()->OnFindPlayersClicked();
    ASSERT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MultiplayerGameScene"; }))
        << "still apart in " << Sessions().size() << " sessions; status " << Status();
    EXPECT_EQ(Sessions().size(), 1u) << "all four in one session";
    EXPECT_EQ(Runner()->ActivePlayers().size(), 4u);
    EXPECT_TRUE(Until([&] {
        return std::all_of(searchers.begin(), searchers.end(),
                           [](auto& s) { return s->peer->Saw("load MultiplayerGameScene"); });
    }));
    if (GetParam().tcp) return;  // over TCP who meets whom first varies from run to run
    int moves = 0;
    for (auto& s : searchers) {
        EXPECT_EQ(s->firstList, 0u) << s->name << " pressed as the others did, before any session existed";
        moves += s->moves;
    }
    // The oldest session's own peer stays; each of the three younger sessions' peers moves once.
    EXPECT_EQ(moves, GetParam().clientFirst ? 3 : 2);
    EXPECT_EQ(w.log.Count("An older session has room"), GetParam().clientFirst ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, SimultaneousSearchTest,
                         ::testing::Values(SearchCase{"LoopbackClientOldest", false, true},
                                           SearchCase{"LoopbackClientYoungest", false, false},
                                           SearchCase{"TcpClientFirst", true, true},
                                           SearchCase{"TcpClientLast", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RandomMatchmakingTest, TheMatchmakingSceneCarriesThisScreenUnlessTheConfigSaysOffline) {
    RegisterMatchmakingScene();
    // The configuration is shared by the whole process, so it is saved here and put back at the
    // end. The checks in the loop are non-fatal, so a failed one still reaches the restore.
    const AppConfig before = AppConfig::Current();
    // Offline comes second, so a null Manager there also shows that the online scene's manager did
    // not outlive its scene.
    for (const char* screen : {"online", "offline"}) {
        AppConfig config = before;
        config.matchmaking_screen = screen;
        AppConfig::SetCurrent(config);
        w.Load("Matchmaking");
        Frames(1);
        EXPECT_EQ(w.Active("Canvas/RandomMatchmaking"), std::string(screen) == "online") << screen;
        EXPECT_EQ(Manager() != nullptr, std::string(screen) == "online") << screen;
    }
    AppConfig::SetCurrent(before);
}

}  // namespace
}  // namespace zuv::test
