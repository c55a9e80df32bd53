// The matchmaking slot views on their own, built from their scene data on a 0.02 s clock:
// the roll through the avatars in order, locking with its two punches, locking without a
// roll, and the local player's slot with and without a badge.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gfx/Resources.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbySlot.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

class MatchmakingSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        RectTransform::Of(canvas);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        slot = BuildLobbySlot(canvas, "Slot", {{0.5f, 0.5f}, {0, 0}, {440, 480}});
        player = BuildPlayerLobbySlot(canvas, "Player", {{0.5f, 0.5f}, {0, 600}, {440, 480}});
        for (int i = 0; i < 4; ++i) avatars.push_back(Resources::Get().GetSprite("avatars/avatar_" + std::to_string(i)));
        badge = Resources::Get().GetSprite("provinces/badge_Uva");
        w.Step();
    }

    const Sprite* Shown() const { return slot->avatarImage->sprite; }
    bool BadgeShown() const { return slot->provinceBadge->gameObject()->activeInHierarchy(); }

    TestWorld w{{.dt = 0.02}};
    GameObject* canvas = nullptr;
    LobbySlot* slot = nullptr;
    PlayerLobbySlot* player = nullptr;
    std::vector<const Sprite*> avatars;
    const Sprite* badge = nullptr;
};

TEST_F(MatchmakingSlotsTest, TheRollCyclesTheAvatarsInOrderEvery80Milliseconds) {
    ASSERT_NE(avatars[3], nullptr);
    slot->SetupForSelection({"Western", "Central"});
    // Random matchmaking rolls every empty slot again on each refresh: a roll that starts
    // while one runs, or just after a lock, replaces it and keeps the pace.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        if (start == 2) {
            slot->StopRolling(avatars[3], "Nimal", nullptr);
            w.RunFor(0.04);
        }
        slot->StartRolling(avatars);
        std::vector<const Sprite*> seen{Shown()};
        for (int step = 0; step < 5; ++step) {
            w.RunFor(0.06);
            EXPECT_EQ(Shown(), seen.back()) << "changed before its 0.08 s";
            w.RunFor(0.02);
            seen.push_back(Shown());
        }
        EXPECT_EQ(seen, (std::vector<const Sprite*>{avatars[0], avatars[1], avatars[2], avatars[3], avatars[0], avatars[1]}));
        w.RunFor(0.04);
    }
    EXPECT_EQ(slot->nameText->text, "Searching...");
    EXPECT_FALSE(slot->selectProvinceGroup->activeInHierarchy());
    EXPECT_FALSE(BadgeShown());
}

TEST_F(MatchmakingSlotsTest, LockingRightAfterTheRollKeepsTheFinalAvatarAndPunchesBadgeAndSlot) {
    slot->StartRolling(avatars);
    slot->StopRolling(avatars[2], "Nimal", badge);
    EXPECT_FALSE(slot->isRolling);
    w.RunFor(0.1);
    EXPECT_EQ(Shown(), avatars[2]);
    EXPECT_EQ(slot->nameText->text, "Nimal");
    EXPECT_TRUE(BadgeShown());
    EXPECT_EQ(slot->provinceBadge->sprite, badge);
    EXPECT_NE(slot->transform().localScale.x, 1.0f);
    EXPECT_NE(slot->provinceBadge->transform().localScale.x, 1.0f);
    w.RunFor(0.3);
    EXPECT_EQ(Shown(), avatars[2]);
    EXPECT_NEAR(slot->transform().localScale.x, 1.0f, 1e-5);
    EXPECT_NEAR(slot->provinceBadge->transform().localScale.x, 1.0f, 1e-5);

    // The screens lock a filled slot again on every refresh: a lock during the last one's
    // punch still ends at full size.
    slot->StopRolling(avatars[2], "Nimal", badge);
    w.RunFor(0.1);
    slot->StopRolling(avatars[3], "Nimal", badge);
    w.RunFor(0.5);
    EXPECT_NEAR(slot->transform().localScale.x, 1.0f, 1e-5);
    EXPECT_NEAR(slot->provinceBadge->transform().localScale.x, 1.0f, 1e-5);

    // Rolling again hides the badge again.
    slot->StartRolling(avatars);
    EXPECT_FALSE(BadgeShown());
    EXPECT_TRUE(slot->isRolling);
}

TEST_F(MatchmakingSlotsTest, LockingASlotThatNeverRolledKeepsTheGreyAvatarAndThePicker) {
    slot->SetupForSelection({"Western", "Central", "Uva"});
    slot->provinceDropdown->SetValue(2);
    EXPECT_EQ(slot->GetSelectedIndex(), 2);
    slot->StopRolling(avatars[1], "Dilani", badge);
    EXPECT_TRUE(slot->selectProvinceGroup->activeInHierarchy());
    EXPECT_EQ(slot->avatarImage->color.r, 0.5f);
    EXPECT_EQ(Shown(), avatars[1]);
    EXPECT_TRUE(BadgeShown());

    // The picker look again starts from the first option, and without a drop-down the index is 0.
    slot->SetupForSelection({"Western", "Central", "Uva"});
    EXPECT_EQ(slot->GetSelectedIndex(), 0);
    EXPECT_EQ(slot->nameText->text, "Waiting...");
    EXPECT_FALSE(BadgeShown());
    slot->provinceDropdown = nullptr;
    EXPECT_EQ(slot->GetSelectedIndex(), 0);
}

TEST_F(MatchmakingSlotsTest, AnEmptyAvatarListRollsNothingAndSaysSo) {
    slot->StartRolling({});
    w.RunFor(0.2);
    EXPECT_TRUE(slot->isRolling);
    EXPECT_EQ(slot->nameText->text, "Searching...");
    EXPECT_TRUE(w.log.Contains("no avatars to roll through"));
}

TEST_F(MatchmakingSlotsTest, ThePlayerSlotShowsItsBadgeOnlyWhenGiven) {
    player->Setup(avatars[0], "You", badge);
    EXPECT_EQ(player->avatarImage->sprite, avatars[0]);
    EXPECT_EQ(player->nameText->text, "You");
    EXPECT_TRUE(player->provinceBadge->gameObject()->activeInHierarchy());
    player->Setup(avatars[1], "You", nullptr);
    EXPECT_FALSE(player->provinceBadge->gameObject()->activeInHierarchy());
    EXPECT_EQ(player->avatarImage->sprite, avatars[1]);
}

}  // namespace
}  // namespace zuv::test
