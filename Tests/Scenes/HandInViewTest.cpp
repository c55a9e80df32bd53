// The local player's hand and the seats' names stay whole on screen: on the bot table and on
// the online table, in a real (headless) window of the smallest size the game allows and of odd
// shapes, every card of a hand of 1 to 8 cards lies inside the view, with and without a card
// selected, as the camera projects it; every seat's name (as long as a player may choose),
// grown by the turn highlight, lies inside the view, clear of the trick's cards and of the
// other names and inside its plate where it has one, and as drawn at the window's scale no
// word of it is broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Core/Time.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Launcher.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Scenes/ScreenChecks.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

enum class Table { Bot, Online };

struct HandCase {
    Table table;
    const char* window;
    int width, height;
};

void PrintTo(const HandCase& c, std::ostream* os) {
    *os << (c.table == Table::Bot ? "bot table" : "online table") << " in " << c.window;
}

std::vector<HandCase> Cases() {
    struct Window {
        const char* name;
        int w, h;
    };
    const Window windows[] = {{"Smallest", kMinWindowWidth, kMinWindowHeight},
                              {"Landscape", 1080, 640},
                              {"Square", 900, 900},
                              {"Tall", 400, 1000}};
    std::vector<HandCase> out;
    for (Table t : {Table::Bot, Table::Online})
        for (const Window& w : windows) out.push_back({t, w.name, w.w, w.h});
    return out;
}

/// The card's picture as drawn, in view pixels: the four corners of its sprite through its
/// transform and the camera.
UIRect OnScreen(const CardObject& card, const Camera& camera) {
    const SpriteRenderer* r = card.spriteRenderer.Get();
    const Sprite& s = *r->sprite;
    const Vec2 size = s.worldSize();
    const Mat4 toWorld = r->transform().localToWorldMatrix();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec2 f : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        const Vec3 local{(f.x - s.pivot.x) * size.x, (f.y - s.pivot.y) * size.y, 0};
        const Vec3 p = camera.WorldToScreenPoint(toWorld.MultiplyPoint(local));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class HandInViewTest : public ::testing::TestWithParam<HandCase> {
protected:
    void SetUp() override {
        RegisterAllScenes();
        UseFakeTransport(w.world.Service<HttpClient>());
        ASSERT_NE(EnsureTableServiceStandIns(10), nullptr);
        WindowOptions options{"hand", GetParam().width, GetParam().height, true, true};
        options.viewAspect = kPortraitAspect;
        ASSERT_TRUE(w.world.Service<Graphics>().Open(options));
    }
    void TearDown() override { Time::SetTimeScale(1); }

    /// The local hand of eight cards, face up, in fan order.
    std::vector<CardObject*> DealHand() {
        if (GetParam().table == Table::Bot) {
            PlayerPrefs::SetInt("TrumpSelectorIndex", 1);  // a bot chooses trump; the deal runs through
            w.Load("GameScene");
            EXPECT_TRUE(w.RunUntil(
                [] {
                    return DeckManager::Instance && DeckManager::Instance->cardsDealtPerPlayer >= 8 &&
                           !DeckManager::Instance->isDealing;
                },
                20));
        } else {
            w.Load("MultiplayerGameScene");
            w.Step();
            MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
            EXPECT_TRUE(deck && deck->_referenceDeck.size() == 32);
            if (!deck || deck->_referenceDeck.size() != 32) return {};
            for (int i = 0; i < 8; ++i) deck->SpawnVisualCard(deck->_referenceDeck[static_cast<size_t>(i * 3)], 0, i);
        }
        w.RunFor(1.0);
        std::vector<CardObject*> hand;
        for (CardObject* c : w.world.FindObjectsOfType<CardObject>())
            if (c->ownerIndex == 0 && c->isPlayable) hand.push_back(c);
        std::sort(hand.begin(), hand.end(),
                  [](auto* a, auto* b) { return a->originalSortingOrder < b->originalSortingOrder; });
        for (CardObject* c : hand) c->ShowFace(true);
        return hand;
    }

    /// Lays the hand out again as the table does when a card is selected (null: none).
    void Relay(CardObject* selected) {
        if (GetParam().table == Table::Bot)
            DeckManager::Instance->UpdateHandVisuals(selected);
        else if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get())
            deck->UpdateHandVisuals(0, deck->seatPositions[0], selected);
        w.RunFor(0.25);  // the cards' moves take 0.2 s
    }

    TestWorld w;
};

TEST_P(HandInViewTest, EveryCardOfEveryHandLiesInsideTheView) {
    std::vector<CardObject*> hand = DealHand();
    ASSERT_EQ(hand.size(), 8u);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const PixelRect view = w.world.Service<Graphics>().view();
    // The hand shrinks from the left as cards are played; the played ones leave the fan.
    for (size_t size = hand.size(); size >= 1; --size) {
        const std::vector<CardObject*> held(hand.end() - static_cast<long>(size), hand.end());
        for (size_t i = 0; i + size < hand.size(); ++i) hand[i]->isPlayable = false;
        for (int selected = -1; selected < static_cast<int>(size); ++selected) {
            Relay(selected < 0 ? nullptr : held[static_cast<size_t>(selected)]);
            for (const CardObject* card : held) {
                const UIRect r = OnScreen(*card, *camera);
                EXPECT_TRUE(InsideView(r, Vec2(static_cast<float>(view.w), static_cast<float>(view.h))))
                    << card->gameObject()->name << " of a hand of " << size << " (selected " << selected << ") at "
                    << r.x << "," << r.y << " " << r.width << "x" << r.height << " in a view of " << view.w << "x"
                    << view.h;
            }
        }
    }
}

bool Overlap(const UIRect& a, const UIRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST_P(HandInViewTest, SeatNamesLieInsideTheViewAndClearOfTheTrick) {
    std::vector<CardObject*> hand = DealHand();
    ASSERT_GE(hand.size(), 4u);
    const bool bot = GetParam().table == Table::Bot;
    TableDisplayUI* display = bot ? static_cast<TableDisplayUI*>(UIManager::Instance.Get())
                                  : static_cast<TableDisplayUI*>(MultiplayerUIManager::Instance.Get());
    ASSERT_NE(display, nullptr);
    // A card in every place of the trick, as large as a played card is.
    for (int seat = 0; seat < 4; ++seat) {
        const Ref<GameObject>& slot = bot ? DeckManager::Instance->playSlots[static_cast<size_t>(seat)]
                                          : MultiplayerGameManager::Instance->playSlots[static_cast<size_t>(seat)];
        ASSERT_TRUE(slot) << "slot " << seat;
        const float size =
            bot ? DeckManager::Instance->playedCardSize : MultiplayerDeckManager::Instance->playedCardSize;
        CardObject* card = hand[static_cast<size_t>(seat)];
        card->isPlayable = false;
        card->transform().SetPosition(DeckSetup::PositionOf(slot));
        card->transform().localScale = Vec3{size, size, 1};
        card->transform().localEulerAngles = {};
    }
    // Names as long as a player may choose.
    const char* names[] = {"Wijesinghe Perer", "Senanayake Banda", "Gunawardhana Sil",
                           "\xE0\xB6\xB4\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB\xE0\xB7\x92\xE0\xB6\xBA"
                           "\xE0\xB6\xB1\xE0\xB7\x8A\xE0\xB6\xAD \xE0\xB6\x9A\xE0\xB7\x94\xE0\xB6\xB8"
                           "\xE0\xB7\x8F\xE0\xB6\xBB"};
    for (size_t i = 0; i < display->playerNames.size(); ++i) display->playerNames[i]->text = names[i];
    w.Step();
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const PixelRect view = w.world.Service<Graphics>().view();
    const Vec2 viewSize(static_cast<float>(view.w), static_cast<float>(view.h));
    // As drawn at this window's scale, no word of a name is wider than its place (it would be
    // broken in two) and the name's lines fit its place's height.
    for (const Ref<Text>& ref : display->playerNames) {
        Text* name = ref.Get();
        const float scale = name->rectTransform()->rootCanvas()->scaleFactor();
        const UIRect place = name->rectTransform()->rect();
        const std::string whole = name->text;
        EXPECT_LE(name->Measure(place.width, scale).y, place.height + 1) << whole;
        size_t from = 0;
        while (from < whole.size()) {
            const size_t to = std::min(whole.find(' ', from), whole.size());
            name->text = whole.substr(from, to - from);
            EXPECT_LE(name->Measure(0, scale).x, place.width) << "\"" << name->text << "\" of \"" << whole << "\"";
            from = to + 1;
        }
        name->text = whole;
    }
    for (int turn = 0; turn < 4; ++turn) {
        if (bot)
            UIManager::Instance->HighlightCurrentPlayer(turn);
        else
            MultiplayerUIManager::Instance->HighlightCurrentPlayer(turn);
        w.RunFor(0.4);  // the highlight grows in 0.3 s
        for (size_t i = 0; i < display->playerNames.size(); ++i) {
            const Text* name = display->playerNames[i].Get();
            ASSERT_NE(name, nullptr);
            const UIRect r = name->rectTransform()->screenRect();
            EXPECT_TRUE(InsideView(r, viewSize)) << "name " << i << " with the turn at " << turn << ": " << r.x << ","
                                                 << r.y << " " << r.width << "x" << r.height;
            for (int seat = 0; seat < 4; ++seat)
                EXPECT_FALSE(Overlap(r, OnScreen(*hand[static_cast<size_t>(seat)], *camera)))
                    << "name " << i << " with the turn at " << turn << " lies under the trick's card of seat " << seat;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(r, display->playerNames[j]->rectTransform()->screenRect()))
                    << "names " << j << " and " << i << " with the turn at " << turn;
            // A name on a plate is drawn inside its plate, grown or not.
            const GameObject* plate = name->gameObject()->parent()->Find("Plate" + std::to_string(i));
            if (!plate) continue;
            const float scale = name->rectTransform()->rootCanvas()->scaleFactor();
            // The glyphs' extent: the unwrapped line, or the whole width once the name wraps.
            const float width = name->rectTransform()->rect().width;
            const Vec2 drawn = Vec2{std::min(name->Measure(0, scale).x, width), name->Measure(width, scale).y} * scale *
                               name->transform().localScale.x;
            const Vec2 centre = r.center();
            const UIRect text{centre.x - drawn.x / 2, centre.y - drawn.y / 2, drawn.x, drawn.y};
            const UIRect back = RectTransform::Of(const_cast<GameObject*>(plate))->screenRect();
            EXPECT_TRUE(InsideView(back, viewSize)) << "plate " << i << " with the turn at " << turn << ": " << back.x
                                                    << "," << back.y << " " << back.width << "x" << back.height;
            constexpr float kPixel = 0.5f;
            EXPECT_TRUE(text.x >= back.x - kPixel && text.xMax() <= back.xMax() + kPixel && text.y >= back.y - kPixel &&
                        text.yMax() <= back.yMax() + kPixel)
                << "name " << i << " with the turn at " << turn << ": text " << text.x << "," << text.y << " "
                << text.width << "x" << text.height << " on a plate " << back.x << "," << back.y << " " << back.width
                << "x" << back.height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, HandInViewTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.table == Table::Bot ? "Bot" : "Online") + info.param.window;
});

}  // namespace
}  // namespace zuv::test
