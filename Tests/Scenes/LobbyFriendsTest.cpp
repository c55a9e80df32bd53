// The friends' room of "LobbyScene" against scripted peers on an in-process session server.
#include <ostream>
#include <regex>

#include "Engine/Core/Input.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Scenes/LobbyPeers.h"
#include "Tests/Support/PacedRun.h"

namespace zuv {
// Plays the lobby screen by clicks and typed codes, then checks both what its canvas shows and
// what the other clients hold. The fixture registers the scene and stores a user name, so a test
// that needs other preferences sets them before Open loads the scene. From there CreateRoom makes
// the client under test the host, while JoinHostedRoom or SubmitCode makes it a guest. Scripted
// peers enter through Join and collect in the shared list scripted. Messages take frames to
// travel, so a remote effect is read after Until has seen it or RunFor has given it time.
void RegisterLobbyScene();
}

namespace zuv::test {
namespace {

// Prefix of a slot's path; the helpers below append an index from 0 to 3. Slot 0 shows the local
// player, on a host and on a guest alike.
constexpr const char* kSlot = "Canvas/LobbyPanel/Slots/Slot";

class FriendsRoomTest : public LobbyPeersTest {
protected:
    FriendsRoomTest() {
        RegisterLobbyScene();
        PlayerPrefs::SetString("Username", "Kamal");
    }
    void Open() {
        w.Load("LobbyScene");
        Frames(1);
    }
    /// Creates a room from the client under test and returns its code.
    std::string CreateRoom() {
        // The checks here are EXPECT because ASSERT returns without a value and does not compile
        // in a function that returns a string. With no runner the result is an empty code, so a
        // failed start is reported without dereferencing null.
        Open();
        EXPECT_TRUE(Click("Canvas/SelectionPanel/CreateButton"));
        EXPECT_TRUE(Until([&] { return w.Active("Canvas/LobbyPanel") && !OverlayBlocking(); }));
        return Runner() ? Runner()->SessionName() : "";
    }
    /// The client under test types `code` and submits it.
    void SubmitCode(const std::string& code) {
        // Returns right after the submit click without waiting for an outcome, so that the same
        // steps serve joins that succeed and joins that fail. Callers do the waiting.
        EXPECT_TRUE(Click("Canvas/SelectionPanel/JoinButton"));
        w.Type(code);
        EXPECT_TRUE(Click("Canvas/InputPanel/SubmitButton"));
    }
    /// A scripted host makes room `code`, and the client under test joins it by the code.
    LobbyPeer& JoinHostedRoom(const std::string& code) {
        // The host has to be in first with creation allowed, because joining by code does not make
        // a room. A panel that fails to appear is only an EXPECT here, so callers assert it again
        // before they go on.
        LobbyPeer& host = Join(code, "Host", false, true);
        Open();
        SubmitCode(code);
        EXPECT_TRUE(Until([&] { return w.Active("Canvas/LobbyPanel"); }));
        return host;
    }
    std::string SlotName(int i) { return w.Text(std::string(kSlot) + std::to_string(i) + "/Name"); }
    std::string SlotRole(int i) { return w.Text(std::string(kSlot) + std::to_string(i) + "/RoleButton/Label"); }
    // A slot whose role button is inactive reads as "-", whatever text its label still holds.
    // Roles joins the four results in slot order, so a host with one guest reads
    // "You,Partner,-,-".
    std::string Role(int i) { return w.Active(std::string(kSlot) + std::to_string(i) + "/RoleButton") ? SlotRole(i) : "-"; }
    std::string Roles() { return Role(0) + "," + Role(1) + "," + Role(2) + "," + Role(3); }
    std::string Status() { return w.Text("Canvas/StatusText"); }
    std::string Error() { return w.Text("Canvas/InputPanel/ErrorText"); }
};

TEST_F(FriendsRoomTest, CreatedRoomHasASixDigitCodeAndTheSecondArrivalBecomesPartner) {
    // Twenty letters, A to T, of which the slot and the host's replica on the other peer should
    // keep the sixteen from A to P.
    PlayerPrefs::SetString("Username", "ABCDEFGHIJKLMNOPQRST");
    // Gives the room a stored province to ignore: the host's ProvinceIndex is still expected to be
    // 0 on the other peer.
    PlayerPrefs::SetString("UserProvince", "Southern");
    Open();
    ASSERT_TRUE(Click("Canvas/SelectionPanel/CreateButton"));
    // Read before any further frame runs, so the overlay must already be up as a result of the
    // click itself.
    EXPECT_TRUE(OverlayBlocking()) << "the overlay blocks touches while the room is made";
    ASSERT_TRUE(Until([&] { return w.Active("Canvas/LobbyPanel"); }));
    RunFor(1.0);
    EXPECT_FALSE(OverlayBlocking()) << "and is hidden once the start completed";
    EXPECT_EQ(Status(), "") << "the room is made";
    const std::string code = Runner()->SessionName();
    // The pattern admits 100000 to 999999, and the next check takes 999999 away. It is an ASSERT
    // because std::stoi throws on text that does not start with a number.
    ASSERT_TRUE(std::regex_match(code, std::regex("[1-9][0-9]{5}"))) << code;
    EXPECT_LE(std::stoi(code), 999998);
    EXPECT_EQ(w.Text("Canvas/LobbyPanel/RoomCode"), "Room ID: " + code);
    EXPECT_EQ(SlotName(0), "ABCDEFGHIJKLMNOP") << "a long name is cut to its first 16 characters";
    EXPECT_EQ(Roles(), "You,-,-,-");
    EXPECT_EQ(SlotName(1), "Waiting for player...");
    // Passes for a hidden button as well as for a shown but disabled one; what matters is that a
    // lone host cannot press it.
    EXPECT_FALSE(w.Active("Canvas/LobbyPanel/StartButton") && Interactable("Canvas/LobbyPanel/StartButton"));

    int updates = 0;
    const uint32_t listener = LobbyPlayer::OnPlayerListUpdated.AddListener([&] { ++updates; });
    LobbyPeer& nimal = Join(code, "Nimal");
    ASSERT_TRUE(Until([&] { return SlotName(1) == "Nimal"; }));
    RunFor(0.5);
    EXPECT_GT(updates, 0) << "a replica's properties raise the list event when they show";
    LobbyPlayer::OnPlayerListUpdated.RemoveListener(listener);

    // Reads the peer's own player object rather than the host's copy of it, which shows that the
    // host's choice travelled to the player it concerns.
    EXPECT_TRUE(nimal.own->IsPartner.Get()) << "the second player is made partner on its own peer";
    EXPECT_EQ(Roles(), "You,Partner,-,-");
    // This is the copy of the host's player held by Nimal's client, so the values below have
    // crossed the session and are not read from the screen that set them.
    PeerLobbyPlayer* host = nimal.PlayerOf(Runner()->LocalPlayer());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Nickname.Get(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(host->AvatarIndex.Get(), 0);
    EXPECT_EQ(host->ProvinceIndex.Get(), 0) << "a friends' room carries no province";
    EXPECT_TRUE(host->IsMaster.Get());
    EXPECT_FALSE(host->IsPartner.Get());

    // A later rename of the peer reaches the slot through the change callback.
    nimal.own->Nickname = "Nimal S";
    EXPECT_TRUE(Until([&] { return SlotName(1) == "Nimal S"; }));
}

TEST_F(FriendsRoomTest, ARoomWaitingForPlayersRestsBetweenKeepAlivesAndShowsTheNextArrival) {
    const std::string code = CreateRoom();
    // Lets the traffic of making the room die down, so that it is not counted among the frames of
    // the rest.
    RunFor(1.0);
    // Alone in the room with nothing happening, the loop wakes for the keep-alives only: the
    // room's lobby player needs no quiet ticks.
    PacedRun run(w.world);
    const int frames = run.For(10.0);
    // The bound allows three frames for each keep-alive period plus three to spare. If the period
    // were 2 seconds, that would be 10 / 2 * 3 + 3 = 18 frames in ten seconds, far below what a
    // loop ticking steadily would run.
    EXPECT_LE(frames, 10 / session::KEEP_ALIVE_SECONDS * 3 + 3) << frames << " frames";
    ASSERT_TRUE(Runner() && Runner()->IsRunning());

    LobbyPeer& nimal = Join(code, "Nimal");
    ASSERT_TRUE(Until([&] { return SlotName(1) == "Nimal"; }));
    PeerLobbyPlayer* host = nimal.PlayerOf(Runner()->LocalPlayer());
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->IsMaster.Get());
}

TEST_F(FriendsRoomTest, TheHostPicksAnotherPartnerAndOnlyTheHostMay) {
    const std::string code = CreateRoom();
    LobbyPeer& a = Join(code, "Amal");
    LobbyPeer& b = Join(code, "Bimal");
    Join(code, "Chamal", /*forging*/ true);
    // Join appends to scripted, so the last entry is the forging peer that has just arrived. The
    // list holds its peers by pointer, which keeps the references a and b valid while it grows.
    LobbyPeer& c = *scripted.back();
    ASSERT_TRUE(Until([&] { return SlotName(3) == "Chamal"; }));
    RunFor(0.3);
    EXPECT_EQ(Roles(), "You,Partner,Opponent,Opponent");
    EXPECT_TRUE(a.own->IsPartner.Get());
    EXPECT_FALSE(b.own->IsPartner.Get()) << "only the second arrival is made partner";

    ASSERT_TRUE(Click(std::string(kSlot) + "2/RoleButton"));
    // Both halves are needed: the pick has to give Bimal the role and also take it from Amal, or
    // two players would be partners at once.
    ASSERT_TRUE(Until([&] { return b.own->IsPartner.Get() && !a.own->IsPartner.Get(); }));
    RunFor(0.3);
    EXPECT_EQ(Roles(), "You,Opponent,Partner,Opponent");
    EXPECT_TRUE(c.PlayerOf<ForgingLobbyPlayer>(b.id())->IsPartner.Get()) << "every peer sees the new partner";

    // A non-master peer's partner message, to the host's player or another's, runs nowhere.
    auto* forgedHost = c.PlayerOf<ForgingLobbyPlayer>(Runner()->LocalPlayer());
    auto* forgedA = c.PlayerOf<ForgingLobbyPlayer>(a.id());
    ASSERT_TRUE(forgedHost && forgedA);
    // Sent says no more than that the message left this peer, whose player type forges what an
    // honest one refuses. Whether it had an effect shows in the flags read after the wait.
    EXPECT_EQ(forgedHost->SetPartnerState(true), CallOutcome::Sent);
    EXPECT_EQ(forgedA->SetPartnerState(true), CallOutcome::Sent);
    RunFor(0.5);
    EXPECT_FALSE(LocalPlayerObject(Runner()->LocalPlayer())->IsPartner.Get());
    EXPECT_FALSE(a.own->IsPartner.Get());
    // An honest non-master client refuses to send it at all.
    EXPECT_EQ(a.PlayerOf(b.id())->SetPartnerState(false), CallOutcome::Refused);
    RunFor(0.3);
    // The refused call carried false, so Bimal still being partner shows that it did not take
    // effect.
    EXPECT_TRUE(b.own->IsPartner.Get());
    EXPECT_EQ(Roles(), "You,Opponent,Partner,Opponent");
}

TEST_F(FriendsRoomTest, ThePartnerLeavingLeavesNoPartnerUntilTheHostPicks) {
    const std::string code = CreateRoom();
    LobbyPeer& a = Join(code, "Amal");
    Join(code, "Bimal");
    ASSERT_TRUE(Until([&] { return SlotName(2) == "Bimal"; }));
    RunFor(0.3);
    ASSERT_EQ(Roles(), "You,Partner,Opponent,-");
    a.client().Shutdown();
    // The slots close up when a player leaves: Bimal moves from slot 2 to slot 1, and his name
    // there tells that the departure has been handled.
    ASSERT_TRUE(Until([&] { return SlotName(1) == "Bimal"; }));
    RunFor(0.3);
    // A list of two that came about by an arrival makes the second player partner, but one left by
    // a departure must not. The label therefore offers the choice instead of reading "Partner".
    EXPECT_EQ(Roles(), "You,Set Partner,-,-") << "no partner is made when the list shrinks to two";
}

TEST_F(FriendsRoomTest, ANonHostSeesRolesFromItsOwnSide) {
    LobbyPeer& host = Join("424242", "Host", false, /*allowCreate*/ true);
    Open();
    SubmitCode("424242");
    // This peer saw its own player spawn before the host's replica arrived.
    ASSERT_TRUE(Until([&] { return w.Active("Canvas/LobbyPanel") && SlotName(1) == "Host"; }));
    EXPECT_EQ(SlotName(0), "Kamal");
    EXPECT_EQ(Status(), "") << "the room is joined";
    RunFor(0.3);
    // The scripted host appoints nobody by itself, unlike the real one, so the state before teams
    // exist lasts long enough to be checked.
    EXPECT_EQ(Roles(), "You,Owner,-,-") << "before teams are formed the host is the owner";
    EXPECT_FALSE(w.Active("Canvas/LobbyPanel/StartButton")) << "Start is the host's alone";
    EXPECT_FALSE(Interactable(std::string(kSlot) + "1/RoleButton"));

    // The scripted host makes the client under test its partner, then a third player arrives.
    host.PlayerOf(Runner()->LocalPlayer())->SetPartnerState(true);
    LobbyPeer& third = Join("424242", "Third");
    ASSERT_TRUE(Until([&] { return SlotName(2) == "Third"; }));
    RunFor(0.3);
    EXPECT_TRUE(LocalPlayerObject(Runner()->LocalPlayer())->IsPartner.Get());
    // The partner flag sits on the local player, not on the host, yet the host's slot reads
    // "Partner": roles are worked out from the viewer's side. The third player, on neither end of
    // that pair, becomes the opponent.
    EXPECT_EQ(Roles(), "You,Partner,Opponent,-") << "the partner sees the host as its partner";
    EXPECT_TRUE(third.PlayerOf(Runner()->LocalPlayer())->IsPartner.Get()) << "every peer sees the partner";
}

TEST_F(FriendsRoomTest, APlayerOfTheOtherTeamSeesTheOwnerTheOpponentAndItsTeamMate) {
    LobbyPeer& host = Join("434343", "Host", false, true);
    LobbyPeer& partner = Join("434343", "Partner");
    // Set before the client under test joins, so it has to learn the teams from the state it finds
    // on arrival.
    host.PlayerOf(partner.id())->SetPartnerState(true);
    Open();
    SubmitCode("434343");
    ASSERT_TRUE(Until([&] { return w.Active("Canvas/LobbyPanel") && SlotName(2) == "Partner"; }));
    Join("434343", "Mate");
    ASSERT_TRUE(Until([&] { return SlotName(3) == "Mate"; }));
    RunFor(0.3);
    // Host and Partner form one team, which leaves Kamal and Mate as the other. The player named
    // Partner thus reads "Opponent", and Mate reads "Partner" although nobody set the flag on him.
    EXPECT_EQ(Roles(), "You,Owner,Opponent,Partner");
}

// One failing join and the texts it must leave behind. The room that roomExists asks for is made
// under "777777", so such a case has to type that code, and roomFull counts only when roomExists
// is set. An empty error means that the error text stays blank.
struct JoinCase {
    const char* name;
    const char* typed;
    bool roomExists;
    bool roomFull;
    const char* error;
    const char* status;
};

// The case's name, so that each instance reads as it in test listings.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class FriendsJoinTest : public FriendsRoomTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(FriendsJoinTest, EndsOnTheCodeEntryWithTheOverlayHidden) {
    const JoinCase& c = GetParam();
    if (c.roomExists) {
        Join("777777", "Host", false, true);
        // The host and these three make four players, which is the size of a room.
        if (c.roomFull)
            for (const char* n : {"B", "C", "D"}) Join("777777", n);
    }
    Open();
    SubmitCode(c.typed);
    // A fixed time instead of Until, because the code entry is already showing when the code is
    // submitted and a wait for it could end before the attempt does.
    RunFor(2.0);
    EXPECT_TRUE(w.Active("Canvas/InputPanel"));
    EXPECT_FALSE(w.Active("Canvas/LobbyPanel"));
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(Status(), c.status) << "the attempt's status does not stay under the outcome";
    EXPECT_FALSE(OverlayBlocking());
    EXPECT_EQ(Runner(), nullptr) << "the failed attempt's runner is gone";
    // No room was made: a create-less join of the same code still finds nothing.
    if (!c.roomExists) {
        session::test::Peer& probe = AddPeer();
        Start(probe, {c.typed, 4, false, false});
        // First that the probe's attempt has ended, then that it failed; an attempt still pending
        // would prove nothing about the room.
        ASSERT_TRUE(probe.outcome);
        EXPECT_FALSE(probe.outcome->ok);
    }
}

// Five digits and an unknown six-digit code give different errors, while a full room leaves the
// error blank. The status is back at its prompt in all three.
INSTANTIATE_TEST_SUITE_P(
    Codes, FriendsJoinTest,
    ::testing::Values(JoinCase{"Unknown", "123456", false, false, "Wrong Code! Room Not Found", "Enter Room ID"},
                      JoinCase{"Incomplete", "12345", false, false, "Code incomplete!", "Enter Room ID"},
                      JoinCase{"Full", "777777", true, true, "", "Enter Room ID"}));

TEST_F(FriendsRoomTest, StartNeedsFourAndTheHostsSecondStartLoadsTheMatchEverywhere) {
    const std::string code = CreateRoom();
    Join(code, "A");
    Join(code, "B");
    ASSERT_TRUE(Until([&] { return SlotName(2) == "B"; }));
    EXPECT_TRUE(w.Active("Canvas/LobbyPanel/StartButton"));
    EXPECT_FALSE(Interactable("Canvas/LobbyPanel/StartButton")) << "three players cannot start";
    Join(code, "C");
    ASSERT_TRUE(Until([&] { return SlotName(3) == "C"; }));
    EXPECT_TRUE(Interactable("Canvas/LobbyPanel/StartButton"));

    ASSERT_TRUE(Click("Canvas/LobbyPanel/StartButton"));
    EXPECT_TRUE(w.Active("Canvas/ReadyPopup"));
    EXPECT_TRUE(w.Active("Canvas/ReadyPopup/Board/StartButton")) << "the master client's popup has Start";
    // Each peer counts the popups on its own copy of the host's player, and the count must be
    // exactly one. The first Start click only opens the popup everywhere; the load waits for the
    // second.
    ASSERT_TRUE(Until([&] {
        return std::all_of(scripted.begin(), scripted.end(),
                           [&](auto& p) { return p->PlayerOf(Runner()->LocalPlayer())->readyPopups == 1; });
    }));

    ASSERT_TRUE(Click("Canvas/ReadyPopup/Board/StartButton"));
    EXPECT_TRUE(OverlayBlocking()) << "the host shows the overlay for its start";
    ASSERT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MultiplayerGameScene"; }));
    for (auto& p : scripted) EXPECT_TRUE(p->peer->Saw("load MultiplayerGameScene"));
    RunFor(0.5);
    // Four players are still listed after the lobby scene is gone, so their objects do not belong
    // to that scene, in contrast to the manager checked next.
    EXPECT_EQ(LocalView().size(), 4u) << "the lobby players pass into the match under the runner";
    EXPECT_FALSE(FriendsLobbyManager::Instance) << "the room's manager went with its scene";
}

TEST_F(FriendsRoomTest, AJoinerFollowsTheHostsLoadBehindTheOverlay) {
    LobbyPeer& host = JoinHostedRoom("515151");
    ASSERT_TRUE(w.Active("Canvas/LobbyPanel"));
    // Gives the overlay of the join itself time to go, so that the one awaited later can be put
    // down to the host's load.
    RunFor(1.5);
    ASSERT_FALSE(OverlayBlocking());
    // A ready popup sent by a player that is not the master's is ignored.
    Join("515151", "Other");
    scripted.back()->own->ShowReadyPopup();
    RunFor(0.3);
    EXPECT_FALSE(w.Active("Canvas/ReadyPopup"));
    host.own->ShowReadyPopup();
    ASSERT_TRUE(Until([&] { return w.Active("Canvas/ReadyPopup"); }));
    EXPECT_FALSE(w.Active("Canvas/ReadyPopup/Board/StartButton")) << "only the master client's popup has Start";

    ASSERT_TRUE(host.client().LoadScene("MultiplayerGameScene"));
    // Awaited ahead of the scene change, since the overlay is there to cover the load and the load
    // is over once the match scene is active.
    ASSERT_TRUE(Until([&] { return OverlayBlocking(); }));
    EXPECT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MultiplayerGameScene"; }));
}

TEST_F(FriendsRoomTest, WhenTheHostLeavesTheNextMasterClosesTheRoomAndGoesToTheMainMenu) {
    // The order of arrival decides the succession: Host, then the client under test, then Later.
    // When Host goes, the client under test becomes master of a room it did not make.
    LobbyPeer& host = JoinHostedRoom("626262");
    ASSERT_TRUE(w.Active("Canvas/LobbyPanel"));
    Join("626262", "Later");
    RunFor(0.5);
    host.client().Shutdown();
    ASSERT_TRUE(Until([&] { return w.log.Contains("Host left. Shutting down lobby."); }));
    // The status text is on the lobby's canvas, so it has to be caught before the main menu
    // replaces that scene.
    ASSERT_TRUE(Until([&] { return Status() == "Connection Closed"; }));
    EXPECT_TRUE(w.log.Contains("Shutdown Triggered: Ok"));
    EXPECT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MainMenu"; }));
    // The last peer becomes master in turn and leaves as well.
    EXPECT_TRUE(Until([&] { return scripted.back()->client().IsMasterClient(); }));
}

TEST_F(FriendsRoomTest, AHostLeavingWhileTheRoomRestsIsSeenWithinATenthOfASecond) {
    LobbyPeer& host = JoinHostedRoom("626262");
    ASSERT_TRUE(w.Active("Canvas/LobbyPanel"));
    RunFor(1.0);
    PacedRun run(w.world);
    EXPECT_LE(run.For(10.0), 10 / session::KEEP_ALIVE_SECONDS * 3 + 3);

    // The leave reaches the sleeping client as traffic: within a tenth of a second this peer is
    // master, sees that it was not the room's host and closes the room.
    host.client().Shutdown();
    // The qualified call steps the peers and the server but not the world of the client under
    // test. The leave is thus under way while that client still sleeps, and it must wake by itself
    // in the paced run that follows.
    PeersTest::Frames(1);
    run.For(0.1);
    EXPECT_TRUE(w.log.Contains("Host left. Shutting down lobby."));
    EXPECT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MainMenu"; }));
}

TEST_F(FriendsRoomTest, TheBackKeyIsIgnoredAndExitLeavesForTheMainMenu) {
    const std::string code = CreateRoom();
    Join(code, "A");
    RunFor(0.3);
    Input::KeyDown(KeyCode::Escape);
    // The key stays down for one whole frame so that the scene has a chance to see the press;
    // released at once, it might go unnoticed and the test would pass for the wrong reason.
    Frames(1);
    Input::KeyUp(KeyCode::Escape);
    RunFor(1.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LobbyScene");
    EXPECT_TRUE(w.Active("Canvas/LobbyPanel"));
    EXPECT_NE(Runner(), nullptr);

    ASSERT_TRUE(Click("Canvas/ExitButton"));
    EXPECT_EQ(Status(), "Exiting...");
    ASSERT_TRUE(Until([&] { return Status() == "Connection Closed"; }));
    EXPECT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MainMenu"; }));
    // The room outlives its maker's exit: the remaining peer takes over as master.
    EXPECT_TRUE(Until([&] { return scripted[0]->client().IsMasterClient(); }));
}

TEST_F(FriendsRoomTest, NoSessionServerLogsTheFailureAndLeavesForTheMainMenu) {
    // Nothing listens on port 1 of this machine: the connection is refused at once.
    SessionRunner::SetTransportFactory([] { return std::make_unique<session::TcpClientTransport>("127.0.0.1:1"); });
    Open();
    ASSERT_TRUE(Click("Canvas/SelectionPanel/CreateButton"));
    ASSERT_TRUE(Until([&] { return w.log.Contains("Connection Failed: "); }));
    ASSERT_TRUE(Until([&] { return SceneManager::ActiveSceneName() == "MainMenu"; }));
    // Keeps running in the main menu so that an overlay or runner left over from the failed start
    // would still be found.
    RunFor(2.0);
    EXPECT_FALSE(OverlayBlocking());
    EXPECT_EQ(Runner(), nullptr);
}

}  // namespace
}  // namespace zuv::test
