// The match display's choice of round result keys from the local side's view.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Multiplayer/MultiplayerUIManager.h"

namespace zuv {
namespace {

TEST(MatchDisplay, RoundKeysFollowTheLocalTeamAndWhoChoseTrump) {
    struct Case {
        const char* name;
        bool t1Won, draw, kapothi;
        int localSeat, selector;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"a draw wins over the Kapothi flag", false, true, true, 0, 1, "round_Draw", "roundDraw_msg"},
        {"Kapothi lost, own team chose", true, false, true, 1, 3, "KapothiLost", "KapothiLostMsg"},
        {"Kapothi won, opponents chose", true, false, true, 2, 1, "KapothiWon", "KapothiWonMsg"},
        {"seat 2 lost, seat 1 chose", false, false, false, 2, 1, "roundlost", "roundlost1"},
        {"seat 0 lost, seat 2 chose", false, false, false, 0, 2, "roundlost", "roundlost2"},
        {"seat 1 won, seat 0 chose", false, false, false, 1, 0, "roundwon", "roundwon2"},
        {"seat 3 won, seat 1 chose", false, false, false, 3, 1, "roundwon", "roundwon1"},
        {"no seat counts as team 2", true, false, false, -1, 3, "roundlost", "roundlost2"},
    };
    for (const Case& c : cases) {
        const auto keys = MultiplayerUIManager::RoundResultKeys(c.t1Won, c.draw, c.kapothi, c.localSeat, c.selector);
        EXPECT_EQ(std::string(keys.title), c.title) << c.name;
        EXPECT_EQ(std::string(keys.message), c.message) << c.name;
    }
}

}  // namespace
}  // namespace zuv
