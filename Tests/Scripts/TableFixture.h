#pragma once
// A bot table for the card tests: a deck manager with seat anchors, play slots, a card
// template (renderer, collider, card) and a named face sprite for each of the 32 cards,
// and a table manager; plus a private preferences store and a fixed random seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Core/Physics2D.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Tests/Engine/Platform/TempDir.h"

namespace zuv::testing {

constexpr double kDt = 0.02;

inline Sprite NamedSprite(std::string name) {
    Sprite s;
    s.name = std::move(name);
    return s;
}

inline Template CardTemplate() {
    return {"Card", [](GameObject& g) {
                auto* renderer = g.AddComponent<SpriteRenderer>();
                g.AddComponent<BoxCollider2D>()->size = {0.8f, 1.2f};
                g.AddComponent<CardObject>()->spriteRenderer = renderer;
            }};
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Open(tmp.path() / "data");
        Random::Seed(20240607);
        MakeFaces("");
    }
    void TearDown() override { PlayerPrefs::Close(); }

    /// 32 faces named "Clubs_Seven" + suffix and so on, listed in reverse deck order.
    void MakeFaces(const std::string& suffix) {
        faces.clear();
        for (Suit s : kAllSuits)
            for (Rank r : kAllRanks) faces.push_front(NamedSprite(FaceSpriteName(s, r) + suffix));
    }
    std::vector<const Sprite*> FacePointers() const {
        std::vector<const Sprite*> out;
        for (const Sprite& s : faces) out.push_back(&s);
        return out;
    }

    GameObject* Anchor(const char* name, Vec3 at) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        return g;
    }

    /// The table's objects; they wake at once and start on the first frame.
    DeckManager* BuildTable(bool withTableManager = true) {
        deck = GameObject::Create("Deck")->AddComponent<DeckManager>();
        deck->cardTemplate = CardTemplate();
        deck->deckSpawnPoint = Anchor("Spawn", {0, 1, 0});
        for (int seat = 0; seat < 4; ++seat) {
            deck->seatPositions[seat] = Anchor("Seat", SEATS[seat]);
            deck->playSlots[seat] = Anchor("Slot", SEATS[seat] * 0.25f);
        }
        deck->allCardSprites = FacePointers();
        deck->cardBackSprite = &back;
        if (withTableManager) table = GameObject::Create("GameManager")->AddComponent<GameManager>();
        return deck;
    }

    /// A card in `seat`'s hand, made from the template and given to the table as the deal does.
    CardObject* MakeCard(Suit s, Rank r, int seat, bool playable = true) {
        auto* card = Instantiate<CardObject>(CardTemplate(), Vec3{});
        card->Setup(std::make_shared<CardData>(s, r, nullptr), &back);
        card->ownerIndex = seat;
        card->isPlayable = playable;
        if (table) table->TakeIntoHand(card);
        return card;
    }

    void RunFor(double seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5);
        for (int i = 0; i < frames; ++i) w.Step(kDt);
    }

    /// The cards dealt to `seat`, in dealt order.
    std::vector<CardObject*> Hand(int seat) {
        std::vector<CardObject*> out;
        for (CardObject* c : w.FindObjectsOfType<CardObject>())
            if (c->ownerIndex == seat) out.push_back(c);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->originalSortingOrder < b->originalSortingOrder; });
        return out;
    }

    static constexpr Vec3 SEATS[4] = {{0, -4, 0}, {3, 0, 0}, {0, 4, 0}, {-3, 0, 0}};

    TempDir tmp;
    World w;
    std::deque<Sprite> faces;
    Sprite back = NamedSprite("card_back");
    DeckManager* deck = nullptr;
    GameManager* table = nullptr;
};

/// Angles compared on the circle: -90 and 270 are the same turn.
inline float AngleDelta(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

}  // namespace zuv::testing
