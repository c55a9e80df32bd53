// The lobby player on its own, with no lobby screen loaded: its profile, what it takes from
// peers, and the master flag following the session's master client.
#include <ostream>
#include <regex>

#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Tests/Scenes/LobbyPeers.h"

namespace zuv::test {
namespace {

// Checks the player's profile rules in two ways: the name cases call CleanNickname directly, and
// the session tests spawn a player through a runner and read its properties. Enter starts the
// client under test, and Join adds peers to the same session. A value written on one peer reaches
// the others only as time passes, so tests run the clock or wait on a condition between a write
// and the check of its replica.
const Template kRunner{"SessionRunner", [](GameObject& g) { g.AddComponent<SessionRunner>(); }};
const Template kPlayer{"LobbyPlayer", [](GameObject& g) { g.AddComponent<LobbyPlayer>(); }};

struct NameCase {
    const char* name;
    const char* stored;
    const char* shown;
};

// The case's name, so that each instance reads as it in test listings.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LobbyPlayerNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LobbyPlayerNameTest, KeepsAtMostSixteenPrintableCharacters) {
    EXPECT_EQ(LobbyPlayer::CleanNickname(GetParam().stored), GetParam().shown);
}

// Cleaning comes before cutting: without its escape character the "[2J" case has 19 characters
// left, and the first 16 are kept. The limit counts code points, not bytes: the Sinhala result is
// 16 code points in 44 bytes, vowel signs and spaces included.
INSTANTIATE_TEST_SUITE_P(
    Names, LobbyPlayerNameTest,
    ::testing::Values(NameCase{"ShortKept", "Nimal", "Nimal"},
                      NameCase{"LongCutToSixteen", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
                      NameCase{"SixteenKept", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
                      NameCase{"ControlCharactersRemoved", "Ni\nmal\a\t", "Nimal"},
                      NameCase{"EscapeRemovedBeforeTheCut", "\x1b[2J0123456789abcdef", "[2J0123456789abc"},
                      NameCase{"C1ControlsAndDeleteRemoved", "\xc2\x85x\x7f", "x"},
                      NameCase{"BidiOverridesAndIsolatesRemoved", "\xE2\x80\xAEgnp.exe\xE2\x81\xA6x\xE2\x81\xA9",
                               "gnp.exex"},
                      NameCase{"SinhalaCutByCharacters", "නිමල් සිල්වා පෙරේරා", "නිමල් සිල්වා පෙර"},
                      NameCase{"OnlyControlsLeaveNothing", "\n\r", ""}));

class LobbyPlayerTest : public LobbyPeersTest {
protected:
    // The runner has to know the player template before Enter spawns from it.
    LobbyPlayerTest() { SessionRunner::RegisterPrefab(kPlayer); }

    /// The client under test in session `name`, with its lobby player spawned.
    LobbyPlayer* Enter(const std::string& name, bool allowCreate = true) {
        SessionRunner* runner = Instantiate<SessionRunner>(kRunner);
        StartArgs args{name, 4, allowCreate, false};
        SessionOperation start = runner->StartGame(args);
        // Starting is asynchronous, so the outcome is read only after Done. These are EXPECT
        // checks because GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(Until([&] { return start.Done(); }));
        EXPECT_TRUE(start.Outcome().ok);
        // The cast gives null if no lobby player was spawned, which is why callers test the
        // pointer.
        auto* player = dynamic_cast<LobbyPlayer*>(runner->Spawn(kPlayer, runner->LocalPlayer()));
        Frames(2);
        return player;
    }
};

TEST_F(LobbyPlayerTest, WithoutAStoredNameTheProfileIsPlayerAndThreeDigits) {
    PlayerPrefs::DeleteKey("Username");
    LobbyPlayer* p = Enter("room");
    ASSERT_TRUE(p);
    const std::string name = p->Nickname.Get();
    ASSERT_TRUE(std::regex_match(name, std::regex("Player [1-9][0-9]{2}"))) << name;
    // The pattern alone would let 999 through; together the checks hold the number to 100 to 998.
    // Position 7 is just after "Player ".
    EXPECT_LE(std::stoi(name.substr(7)), 998);
    EXPECT_EQ(p->AvatarIndex.Get(), 0);
    EXPECT_EQ(p->ProvinceIndex.Get(), 0) << "no random matchmaking screen, no province";
    EXPECT_TRUE(p->IsMaster.Get());
    EXPECT_FALSE(p->IsPartner.Get());
    EXPECT_EQ(p->gameObject()->parent(), Runner()->gameObject()) << "kept under the runner's object";
}

TEST_F(LobbyPlayerTest, PropertiesOfAnUnspawnedPlayerAreAnError) {
    auto* p = GameObject::Create("Loose")->AddComponent<LobbyPlayer>();
    try {
        (void)p->Nickname.Get();
        // FAIL returns from the test, so reaching it is reported and does not fall into the
        // handler below.
        FAIL() << "no error";
    } catch (const session::InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("LobbyPlayer.Nickname"), std::string::npos) << e.what();
    }
    EXPECT_THROW(p->IsPartner = true, session::InvalidOperationError);
}

TEST_F(LobbyPlayerTest, AReplicaWritesNothingAndPeerValuesAreCheckedBeforeUse) {
    PlayerPrefs::SetString("Username", "Kamal");
    LobbyPlayer* mine = Enter("room");
    LobbyPeer& other = Join("room", "Other");
    // Control characters are written on the peer itself, so it is the replica's DisplayName on
    // this side that has to drop them.
    other.own->Nickname = "Ev\x1bil\nName";
    other.own->AvatarIndex = 99;
    RunFor(0.5);
    LobbyPlayer* replica = LocalPlayerObject(other.id());
    ASSERT_TRUE(replica);
    EXPECT_FALSE(replica->IsMaster.Get()) << "the master's replica of another player keeps that player's flag";
    EXPECT_EQ(replica->DisplayName(), "EvilName");
    EXPECT_EQ(replica->SafeAvatarIndex(8), 0) << "an avatar index outside the list shows entry 0";
    other.own->AvatarIndex = 5;
    RunFor(0.2);
    EXPECT_EQ(replica->SafeAvatarIndex(8), 5);
    EXPECT_TRUE(mine->IsMaster.Get());
    EXPECT_TRUE(other.PlayerOf(mine->InputAuthority())->IsMaster.Get());
}

TEST_F(LobbyPlayerTest, TheNextMasterRaisesItsFlagWithinOneTickOfTheMastersDeparture) {
    LobbyPeer& host = Join("room", "Host", false, true);
    LobbyPlayer* mine = Enter("room", false);
    LobbyPeer& third = Join("room", "Third");
    RunFor(0.3);
    // The flag must be down first, or its being up later would not show a change.
    ASSERT_FALSE(mine->IsMaster.Get());
    host.client().Shutdown();
    ASSERT_TRUE(Until([&] { return Runner()->IsMasterClient(); }));
    Frames(2);
    EXPECT_TRUE(mine->IsMaster.Get());
    // The third peer learns of the flag through replication, so this check waits instead of
    // counting frames.
    EXPECT_TRUE(Until([&] { return third.PlayerOf(mine->InputAuthority())->IsMaster.Get(); }));
}

}  // namespace
}  // namespace zuv::test
