// The hand's fan in world units: it keeps its own spacing while it fits, closes the selection's
// gap before it draws the cards together, and never reaches past the room it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Core/Math.h"
#include "Scripts/Core/HandFan.h"

namespace zuv::test {
namespace {

/// How far the turned card at `place` reaches from the anchor, either side.
float Reach(const HandFan& fan, const HandFan::Place& place) {
    const float turn = place.angle * kDeg2Rad;
    return std::abs(place.offset.x) + std::abs(std::cos(turn)) * fan.cardSize.x / 2 +
           std::abs(std::sin(turn)) * fan.cardSize.y / 2;
}

TEST(HandFanTest, TheFanKeepsItsSpacingWhileItFitsAndClosesTheGapFirst) {
    struct Case {
        const char* what;
        int count, selected;
        float room;
        /// The distance between the two leftmost cards, when the selection is not between them.
        float leftSpacing;
    };
    const HandFan fan;  // 0.8 apart, 5 degrees a place, 1.44 x 2.016 cards
    const Case cases[] = {
        {"eight cards in a portrait view", 8, -1, 3.9375f, 0.8f},
        {"the rightmost selected: the gap closes, the spacing stays", 8, 7, 3.9375f, 0.8f},
        {"one card selected in a wide view keeps the whole gap", 3, 1, 10.0f, 0.8f + 0.5f},
        {"a narrow view draws the cards together", 8, -1, 3.0f, -1},
    };
    for (const Case& c : cases) {
        const std::vector<HandFan::Place> places = fan.Lay(c.count, c.selected, c.room);
        ASSERT_EQ(places.size(), static_cast<size_t>(c.count)) << c.what;
        for (const HandFan::Place& p : places) EXPECT_LE(Reach(fan, p), c.room - HandFan::MARGIN + 1e-4f) << c.what;
        const float left = places[1].offset.x - places[0].offset.x;
        if (c.leftSpacing > 0)
            EXPECT_NEAR(left, c.leftSpacing, 1e-4f) << c.what;
        else
            EXPECT_LT(left, fan.spacing) << c.what;
    }
    const std::vector<HandFan::Place> none = fan.Lay(8, -1, 0.1f);
    for (const HandFan::Place& p : none) EXPECT_TRUE(std::isfinite(p.offset.x)) << "a view narrower than a card";
}

}  // namespace
}  // namespace zuv::test
