#pragma once
// The bot table scenes played headlessly: the human's trump choice and cards are tapped
// through the real event system (cards at their camera screen positions), and every frame
// is watched so the flow's delays can be checked to the frame on both clocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Gfx/Camera.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/UIQuery.h"
#include "Scenes/Launcher.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/TrumpSelectionUI.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

/// Slash-separated path of an object from its root, as `UI::Click` finds it.
inline std::string PathOf(const GameObject* g) {
    std::string path = g->name;
    for (const GameObject* p = g->parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllScenes();
        fake = &UseFakeTransport(w.world.Service<HttpClient>());
    }

    /// One frame, then the watchers.
    void Step() {
        w.Step();
        for (auto& watch : watchers) watch();
    }
    void RunFor(double seconds) {
        const double until = Time::unscaledTime() + seconds;
        while (Time::unscaledTime() + 1e-9 < until) Step();
    }
    void TapScreen(Vec2 point) {
        Input::PointerMove(point);
        Input::PointerDown(point);
        Input::PointerUp(point);
        Step();
    }
    bool Click(const GameObject* widget) {
        if (!widget || !UI::Click(PathOf(widget))) return false;
        Step();
        return true;
    }

    /// Where a card shows on the screen, in pixels.
    static Vec2 ScreenPointOf(const CardObject* card) {
        const Vec2 screen = UIScreen::Size();
        const Vec3 p = Camera::main()->WorldToScreenPoint(card->transform().position(), static_cast<int>(screen.x),
                                                          static_cast<int>(screen.y));
        return {p.x, p.y};
    }

    static std::vector<CardObject*> HumanHand() {
        std::vector<CardObject*> hand;
        for (CardObject* c : World::Current().FindObjectsOfType<CardObject>())
            if (c->ownerIndex == 0 && c->isPlayable) hand.push_back(c);
        std::sort(hand.begin(), hand.end(),
                  [](auto* a, auto* b) { return a->originalSortingOrder < b->originalSortingOrder; });
        return hand;
    }

    /// The human's highest legal card for the trick on the table.
    static CardObject* LegalCard(const GameManager& table) {
        std::vector<CardObject*> legal = HumanHand();
        if (!table.currentTrick.empty()) {
            const Suit led = table.currentTrick.front()->myData->suit;
            std::vector<CardObject*> following;
            for (CardObject* c : legal)
                if (c->myData->suit == led) following.push_back(c);
            if (!following.empty()) legal = following;
        }
        auto best = std::max_element(legal.begin(), legal.end(),
                                     [](auto* a, auto* b) { return a->myData->rank < b->myData->rank; });
        return best == legal.end() ? nullptr : *best;
    }

    /// Picks the first suit on the trump panel and plays it; false when the panel is not up.
    bool ChooseTrumpIfAsked() {
        DeckManager* deck = DeckManager::Instance.Get();
        GameObject* panel = deck ? deck->trumpSelectionPanel.Get() : nullptr;
        if (!panel || !panel->activeInHierarchy()) return false;
        RunFor(0.5);  // the panel's own pop-in
        auto* ui = panel->GetComponentInChildren<TrumpSelectionUI>();
        EXPECT_NE(ui, nullptr);
        if (!ui) return false;
        EXPECT_TRUE(Click(ui->suitButtons[2]->gameObject()));
        EXPECT_TRUE(Click(ui->playButton->gameObject()));
        return true;
    }

    /// Plays one legal card with two taps at its screen position; false when it is not the human's turn.
    bool PlayHumanCardIfAsked() {
        GameManager* table = GameManager::Instance.Get();
        if (!table || table->currentPlayerIndex != 0 || table->currentTrick.size() >= 4 || HumanHand().empty())
            return false;
        RunFor(0.3);  // let the hand settle after the last re-lay
        CardObject* card = LegalCard(*table);
        if (!card) return false;
        Ref<CardObject> chosen(card);
        TapScreen(ScreenPointOf(card));
        EXPECT_TRUE(chosen && chosen->isSelected) << "the first tap selects";
        RunFor(0.3);  // the selected card rises out of the fan
        if (chosen) TapScreen(ScreenPointOf(chosen.Get()));
        EXPECT_TRUE(!chosen || !chosen->isPlayable) << "the second tap plays";
        return true;
    }

    TestWorld w;
    FakeHttpTransport* fake = nullptr;
    std::vector<std::function<void()>> watchers;
};

}  // namespace zuv::test
