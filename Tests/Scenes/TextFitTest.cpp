// The friends' room's three panels, the registration form and both tables' seat names (as long
// as a player's name may be), in English and in Sinhala, as their texts are laid out with the
// real fonts: every text fits its box and its board, no
// text is drawn over another text or over a button it does not belong to, and every button's
// caption keeps room from the button's sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/RegistrationForm.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/LobbySlotUI.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Support/TestWorld.h"

namespace zuv {
void RegisterLobbyScene();
}

namespace zuv::test {
namespace {

constexpr float kSlack = 1;         // canvas units of rounding
constexpr float kCaptionRoom = 12;  // the least room between a caption and its button's side

bool Overlap(const UIRect& a, const UIRect& b) {
    return a.xMin() + kSlack < b.xMax() && b.xMin() + kSlack < a.xMax() && a.yMin() + kSlack < b.yMax() &&
           b.yMin() + kSlack < a.yMax();
}

bool Inside(const UIRect& inner, const UIRect& outer, float margin = 0) {
    return inner.xMin() + kSlack >= outer.xMin() + margin && inner.xMax() <= outer.xMax() - margin + kSlack &&
           inner.yMin() + kSlack >= outer.yMin() && inner.yMax() <= outer.yMax() + kSlack;
}

/// Where a label's lines are drawn: its measured block placed in its rect by its alignment.
UIRect Ink(const Text& t) {
    const UIRect box = t.rectTransform()->canvasRect();
    // A label grown by its transform (the turn highlight) draws its glyphs grown as much.
    const float own = t.rectTransform()->rect().width;
    const float scale = own > 0 ? box.width / own : 1;
    // A text that fits on one line is as wide as its line; a wrapped one is taken as wide as its box.
    const Vec2 line = t.Measure(0) * scale;
    const bool wraps = t.horizontalOverflow == HorizontalWrapMode::Wrap && line.x > box.width;
    const Vec2 size = wraps ? Vec2{box.width, t.Measure(own).y * scale} : line;
    const int a = static_cast<int>(t.alignment);
    const float fx = static_cast<float>(a % 3) * 0.5f, fromTop = static_cast<float>(a / 3) * 0.5f;
    return {box.x + (box.width - size.x) * fx, box.y + (box.height - size.y) * (1 - fromTop), size.x, size.y};
}

bool Within(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

struct Board {
    std::string name;
    std::function<GameObject*(TestWorld&)> open;  // shows the board and returns it
};

class TextFitTest : public ::testing::TestWithParam<int> {
protected:
    TextFitTest() {
        RegisterLobbyScene();
        SceneRegistry::Register("RegistrationFitScene", [] {
            BuildServices();
            GameObject* canvas = GameObject::Create("Canvas");
            RectTransform::Of(canvas);
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            BuildRegistrationForm(canvas);
        });
    }

    /// Every problem with the visible texts and buttons under `board`, one line each.
    static std::vector<std::string> Problems(GameObject* board) {
        std::vector<std::string> problems;
        const UIRect frame = board->GetComponent<RectTransform>()->canvasRect();
        std::vector<Text*> texts;
        board->GetComponentsInChildren<Text>(texts);
        std::erase_if(
            texts, [](Text* t) { return !t->gameObject()->activeInHierarchy() || t->text.empty() || t->color.a == 0; });
        std::vector<Button*> buttons;
        board->GetComponentsInChildren<Button>(buttons);
        std::erase_if(buttons, [](Button* b) { return !b->gameObject()->activeInHierarchy(); });

        for (size_t i = 0; i < texts.size(); ++i) {
            Text* t = texts[i];
            const std::string& name = t->gameObject()->name;
            const UIRect ink = Ink(*t), box = t->rectTransform()->canvasRect();
            if (!Inside(ink, box)) problems.push_back(name + " \"" + t->text + "\" spills out of its box");
            if (!Inside(ink, frame)) problems.push_back(name + " \"" + t->text + "\" leaves the board");
            for (size_t j = 0; j < i; ++j)
                if (Overlap(ink, Ink(*texts[j])))
                    problems.push_back(name + " \"" + t->text + "\" is drawn over " + texts[j]->gameObject()->name);
            for (Button* b : buttons) {
                const UIRect face = RectTransform::Of(b->gameObject())->canvasRect();
                if (!Within(t->gameObject(), b->gameObject())) {
                    if (Overlap(ink, face))
                        problems.push_back(name + " \"" + t->text + "\" is drawn over " + b->gameObject()->name);
                } else if (!Inside(ink, face, kCaptionRoom)) {
                    problems.push_back(b->gameObject()->name + "'s caption \"" + t->text + "\" touches its sides");
                }
            }
        }
        for (Button* b : buttons)
            if (!Inside(RectTransform::Of(b->gameObject())->canvasRect(), frame))
                problems.push_back(b->gameObject()->name + " leaves the board");
        return problems;
    }

    TestWorld w;
};

FriendsLobbyManager* OpenRoom(TestWorld& w) {
    w.Load("LobbyScene");
    w.Step();
    return FriendsLobbyManager::Instance.Get();
}

/// The room as its host sees it, the other three players in `roles`.
GameObject* FullRoom(TestWorld& w, std::vector<const char*> roles) {
    FriendsLobbyManager* room = OpenRoom(w);
    if (!room) return nullptr;
    room->ShowLobbyPanel("482913");
    roles.insert(roles.begin(), "mp_you");
    const char* names[] = {"Asha", "Bimal", "Chathu", "Dinu"};
    for (size_t i = 0; i < room->slots.size() && i < roles.size(); ++i) {
        LobbySlotUI* slot = room->slots[i].Get();
        slot->nameText->text = names[i];
        slot->SetButtonState(roles[i], slot->colorGray, i > 0);
    }
    return room->lobbyPanel.Get();
}

/// A table whose four players have names as long as the game API and the session allow
/// (16 characters), the widest Latin letters among them, with the turn (and its grown label) at
/// `turn`; the seat names' box is the board, the whole view.
template <class Display>
GameObject* TableWithLongNames(TestWorld& w, const char* scene, Ref<Display>& display, int turn) {
    RegisterAllScenes();
    if (!EnsureTableServiceStandIns(10)) return nullptr;
    w.Load(scene);
    w.RunFor(1.0);
    if (!display) return nullptr;
    const char* names[] = {"Wijesinghe Perer", "WWWWWWWWWWWWWWWW", "Senanayake Banda",
                           "ප්‍රියන්ත කුමාර"};
    for (size_t i = 0; i < display->playerNames.size(); ++i)
        if (Text* label = display->playerNames[i].Get()) label->text = names[i];
    display->HighlightCurrentPlayer(turn);
    return w.Find("Canvas/Names");
}

const Board kBoards[] = {
    {"room choice", [](TestWorld& w) { return OpenRoom(w) ? w.Find("Canvas/SelectionPanel") : nullptr; }},
    {"code entry",
     [](TestWorld& w) -> GameObject* {
         FriendsLobbyManager* room = OpenRoom(w);
         if (!room) return nullptr;
         room->OnJoinRoomClicked();
         room->inputErrorText->text = "Wrong Code! Room Not Found";
         return room->inputPanel.Get();
     }},
    {"room before the partner is picked",
     [](TestWorld& w) {
         return FullRoom(w, {"mp_set_partner", "mp_set_partner", "mp_set_partner"});
     }},
    {"room with teams",
     [](TestWorld& w) {
         return FullRoom(w, {"mp_partner", "mp_opponent", "mp_opponent"});
     }},
    {"room as a guest sees it",
     [](TestWorld& w) {
         return FullRoom(w, {"mp_owner", "mp_partner", "mp_opponent"});
     }},
    {"registration form",
     [](TestWorld& w) -> GameObject* {
         w.Load("RegistrationFitScene");
         w.Step();
         if (!RegistrationController::Instance) return nullptr;
         RegistrationController::Instance->OpenRegistration();
         w.RunFor(1.0);
         return w.Find("Canvas/RegistrationForm/DetailsPanel");
     }},
    {"bot table's seat names, the left seat's turn",
     [](TestWorld& w) { return TableWithLongNames(w, "GameScene", UIManager::Instance, 1); }},
    {"bot table's seat names, the right seat's turn",
     [](TestWorld& w) { return TableWithLongNames(w, "GameScene", UIManager::Instance, 3); }},
    {"online table's seat names, a side seat's turn",
     [](TestWorld& w) { return TableWithLongNames(w, "MultiplayerGameScene", MultiplayerUIManager::Instance, 1); }},
    {"online table's seat names, the other side seat's turn",
     [](TestWorld& w) { return TableWithLongNames(w, "MultiplayerGameScene", MultiplayerUIManager::Instance, 3); }},
};

TEST_P(TextFitTest, EveryTextFitsAndNoneIsDrawnOverAnother) {
    const int language = GetParam();
    for (const Board& board : kBoards) {
        PlayerPrefs::SetInt("SelectedLanguage", language);
        GameObject* root = board.open(w);
        ASSERT_NE(root, nullptr) << board.name;
        ASSERT_TRUE(LocalizationManager::Instance) << board.name;
        LocalizationManager::Instance->SetLanguage(language);
        w.RunFor(0.5);
        ASSERT_TRUE(root->activeInHierarchy()) << board.name;
        for (const std::string& problem : Problems(root)) ADD_FAILURE() << board.name << ": " << problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Sinhala" : "English"; });

}  // namespace
}  // namespace zuv::test
