#pragma once
// A bot table scene loaded in the headless harness: the scenes registered (with a stand-in
// main menu when the real one is not built), the token tally set up for a match of ten, and
// helpers to reach the table's objects and to play through its first deal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/SceneManager.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/GameMenuController.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

class TableSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllScenes();
        if (!SceneRegistry::Has("MainMenu")) SceneRegistry::Register("MainMenu", [] { GameObject::Create("MainMenuStandIn"); });
        tally = EnsureTableServiceStandIns(10);
        ASSERT_NE(tally, nullptr);
    }

    /// Loads a table scene and runs its first frame.
    void Open(const std::string& scene = "GameScene") {
        w.Load(scene);
        w.Step();
    }

    /// Runs until the first batch has been dealt and the trump phase has begun.
    void DealFirstBatch() {
        ASSERT_TRUE(w.RunUntil([] { return DeckManager::Instance && DeckManager::Instance->cardsDealtPerPlayer == 4 &&
                                           !DeckManager::Instance->isDealing; },
                               5.0));
    }

    /// Runs until the active scene is `name` (a load through the loader takes a few seconds).
    bool RunUntilScene(const std::string& name, double maxSeconds = 10.0) {
        return w.RunUntil([&] { return SceneManager::ActiveSceneName() == name; }, maxSeconds);
    }

    /// Seat 0's cards in dealt (fan) order.
    std::vector<CardObject*> HumanHand() {
        std::vector<CardObject*> out;
        for (CardObject* c : w.world.FindObjectsOfType<CardObject>())
            if (c->ownerIndex == 0) out.push_back(c);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->originalSortingOrder < b->originalSortingOrder; });
        return out;
    }

    std::string Key(std::string_view path) {
        auto* label = w.Get<LocalizedText>(path);
        return label ? label->key : "<no label at " + std::string(path) + ">";
    }
    float Scale(std::string_view path) {
        GameObject* g = w.Find(path);
        return g ? g->transform().localScale.x : -1;
    }

    UIManager* ui() { return UIManager::Instance.Get(); }
    GameMenuController* menu() { return w.Get<GameMenuController>("TableUI"); }

    TestWorld w;
    ScoreManager* tally = nullptr;
};

inline constexpr const char* kTrumpPanel = "Canvas/TrumpPanel";
inline constexpr const char* kReveal = "Canvas/TrumpReveal";

}  // namespace zuv::test
