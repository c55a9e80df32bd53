// Every screen, panel and popup of the game, the friends' room's three panels, the registration
// form and both tables' seat names (as long as a player's name may be), in English and in
// Sinhala, as their texts are laid out with the real fonts: every text that shows fits its box
// and its board, no text is drawn over another text or over a button it does not belong to, and
// every button's caption keeps room from the button's sides. What a panel, picture or dim
// covers, a mask clips or a tween has scaled away does not show, and is not asked to fit; what a
// button or another text covers still shows, and is a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/RegistrationForm.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/LobbySlotUI.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/LeaderboardController.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/TermsPanelController.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Scenes/ScreenChecks.h"
#include "Tests/Scenes/ScreenList.h"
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

std::string Describe(const UIRect& r) {
    const auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return n(r.width) + " x " + n(r.height) + " at " + n(r.x) + ", " + n(r.y);
}

/// The part of a text's ink its masks let through (a scroll area's window).
UIRect Seen(const Text& t) {
    const UIRect ink = Ink(t);
    const std::optional<UIRect> clip = t.ClipRect();
    return clip ? ink.Intersect(*clip) : ink;
}

/// Whether `cover`, drawn over `g`, hides it from the player: a panel, a picture or a dim does;
/// another text does not (glyphs leave most of their box clear), nor a button (a text lost under
/// a button is a fault to report, not a thing out of sight), nor a tint lighter than half.
bool Hides(const Graphic& cover, const GameObject* g) {
    if (IsWithin(cover.gameObject(), g)) return false;
    if (dynamic_cast<const Text*>(&cover)) return false;
    for (const GameObject* o = cover.gameObject(); o; o = o->parent())
        if (o->GetComponent<Button>()) return false;
    return cover.EffectiveColor().a >= 0.5f;
}

/// Whether any of `area` (canvas units) shows of `g`: a point near one of its corners or its
/// centre lies in the view, `g` draws there, and nothing drawn after it there hides it (a panel
/// over it), nor does a mask clip it away.
bool Shows(const GameObject* g, const UIRect& area) {
    const Canvas* root = g->GetComponent<RectTransform>()->rootCanvas();
    if (!root || area.width < 1 || area.height < 1) return false;  // none, or scaled away
    const Vec2 view = UIScreen::Size();
    const float ix = std::min(4.0f, area.width / 2), iy = std::min(4.0f, area.height / 2);
    const Vec2 points[] = {area.center(),
                           {area.xMin() + ix, area.yMin() + iy},
                           {area.xMax() - ix, area.yMin() + iy},
                           {area.xMin() + ix, area.yMax() - iy},
                           {area.xMax() - ix, area.yMax() - iy}};
    // The last graphic at a point that is `g`'s own or would hide it: is it `g`'s?
    const auto counts = [g](const Graphic& gr) { return IsWithin(gr.gameObject(), g) || Hides(gr, g); };
    for (const Vec2& p : points) {
        const Vec2 screen{p.x * root->scaleFactor(), view.y - p.y * root->scaleFactor()};
        if (screen.x < 0 || screen.y < 0 || screen.x > view.x || screen.y > view.y) continue;
        if (IsWithin(DrawnTopmostAt(screen, counts), g)) return true;
    }
    return false;
}

/// Every problem with the visible texts and buttons under `board`, one line each.
std::vector<std::string> Problems(GameObject* board) {
    std::vector<std::string> problems;
    const UIRect frame = board->GetComponent<RectTransform>()->canvasRect();
    std::vector<Text*> texts;
    board->GetComponentsInChildren<Text>(texts);
    std::erase_if(texts, [](Text* t) {
        return !t->gameObject()->activeInHierarchy() || t->text.empty() || t->color.a == 0 ||
               !Shows(t->gameObject(), Ink(*t));
    });
    std::vector<Button*> buttons;
    board->GetComponentsInChildren<Button>(buttons);
    std::erase_if(buttons, [](Button* b) {
        return !b->gameObject()->activeInHierarchy() ||
               !Shows(b->gameObject(), RectTransform::Of(b->gameObject())->canvasRect());
    });

    // What spills out of its own box is measured on the whole ink; what meets others or the
    // board's edge, on what its masks let through.
    std::vector<UIRect> seen;
    for (const Text* t : texts) seen.push_back(Seen(*t));
    for (size_t i = 0; i < texts.size(); ++i) {
        Text* t = texts[i];
        const std::string& name = t->gameObject()->name;
        const UIRect ink = seen[i], box = t->rectTransform()->canvasRect();
        if (const UIRect whole = Ink(*t); !Inside(whole, box))
            problems.push_back(name + " \"" + t->text + "\" spills out of its box: " + Describe(whole) + " in " +
                               Describe(box));
        if (!Inside(ink, frame))
            problems.push_back(name + " \"" + t->text + "\" leaves the board: " + Describe(ink) + " in " +
                               Describe(frame));
        for (size_t j = 0; j < i; ++j)
            if (Overlap(ink, seen[j]))
                problems.push_back(name + " \"" + t->text + "\" is drawn over " + texts[j]->gameObject()->name);
        for (Button* b : buttons) {
            const UIRect face = RectTransform::Of(b->gameObject())->canvasRect();
            if (!IsWithin(t->gameObject(), b->gameObject())) {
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

/// What a screen shows once the game API has answered, as long as the API allows (names of 16
/// characters, the widest letters among them).
void FillLeaderboard(TestWorld& w) {
    for (LeaderboardController* board : w.world.FindObjectsOfType<LeaderboardController>())
        board->PopulateUI({{"WWWWWWWWWWWWWWWW", 1234567},
                           {"Wijesinghe Perer", 987654},
                           {"ප්‍රියන්ත කුමාර", 45678},
                           {"Nimal", 120}});
}

/// A screen as a player sees it: a scene, what the player or the game does to bring it up,
/// and the board to check (empty: everything shown on the scene's canvas).
struct Sight {
    std::string name;
    const char* scene;
    std::function<void(TestWorld&)> open;
    const char* front = "";
    /// Set up before the scene loads (what an earlier run stored, the machine's state).
    std::function<void()> prepare = nullptr;
    /// Whether the player has chosen a language (start-up asks until one is stored).
    bool languageStored = true;
    /// How long the screen is left to settle once open (its popups' entrances).
    double settle = 1.0;
};

std::function<void(TestWorld&)> Clicks(std::vector<const char*> paths) {
    return [paths](TestWorld& w) {
        for (const char* path : paths) {
            ASSERT_TRUE(w.Click(path)) << path;
            w.RunFor(0.8);
        }
    };
}

template <class Ui, class Call>
std::function<void(TestWorld&)> OnUi(Call call) {
    return [call](TestWorld&) {
        Ui* ui = Ui::Instance.Get();
        ASSERT_NE(ui, nullptr);
        call(*ui);
    };
}

/// The three other slots of the offline search ask for the longest province names.
void PickLongProvinces(TestWorld& w) {
    const int longest[] = {8, 5, 6};  // Sabaragamuwa, North Western, North Central
    for (int slot = 1; slot <= 3; ++slot) {
        const std::string path = "Canvas/OfflineSearch/Slot" + std::to_string(slot) + "/SelectProvince/Province";
        GameObject* picker = w.Find(path);
        ASSERT_TRUE(picker && picker->GetComponent<Dropdown>()) << path;
        picker->GetComponent<Dropdown>()->SetValue(longest[slot - 1]);
    }
    w.RunFor(0.2);
}

std::vector<Sight> Sights() {
    std::vector<Sight> out;
    for (const Screen& s : kScreens) {
        Sight sight{s.name, s.scene, nullptr, s.front};
        sight.languageStored = std::string_view(s.scene) != "Bootstrap";
        if (*s.opener) sight.open = Clicks({s.opener});
        if (std::string_view(s.name) == "Leaderboard")
            sight.open = [open = sight.open](TestWorld& w) {
                open(w);
                FillLeaderboard(w);
            };
        out.push_back(sight);
    }
    // Start-up: the update prompt (an earlier run stored a newer version) and no internet.
    out.push_back({"StartupUpdate", "Bootstrap", nullptr, "Canvas/UpdatePopup",
                   [] { PlayerPrefs::SetString(PrefKeys::SETTINGS_ANDROID_VERSION, "9.9.9"); }});
    out.push_back({"NoInternet", "Bootstrap", nullptr, "ConnectionMonitor/NoInternetPanel", [] {
                       AppConfig config = AppConfig::Current();
                       config.reachability = "none";
                       AppConfig::SetCurrent(config);
                   }});
    // The search with the longest province names picked, then as it rolls through provinces and
    // as it locks the players in.
    const auto offlineSearch = [] {
        AppConfig config = AppConfig::Current();
        config.matchmaking_screen = "offline";
        AppConfig::SetCurrent(config);
    };
    out.push_back({"MatchmakingLongPicks", "Matchmaking", PickLongProvinces, "", offlineSearch});
    for (const auto& [name, seconds] : {std::pair{"MatchmakingRolling", 0.7}, {"MatchmakingLocking", 2.5}})
        out.push_back({name, "Matchmaking",
                       [seconds](TestWorld& w) {
                           PickLongProvinces(w);
                           ASSERT_TRUE(w.Click("Canvas/OfflineSearch/FindPlayersButton"));
                           w.RunFor(seconds);
                       },
                       "", offlineSearch, true, 0.0});
    const char* kMenu = "MainMenu";
    out.push_back({"ShopPurchase", kMenu,
                   Clicks({"Canvas/ShopButton", "Canvas/ShopPanel/Board/Cards/Tile_royal_card/ActionButton"})});
    out.push_back(
        {"SettingsLogout", kMenu, Clicks({"Canvas/SettingsButton", "Canvas/SettingsPanel/Board/LogoutButton"})});
    // The terms read a quarter at a time to the end.
    out.push_back({"Terms", kMenu, Clicks({"Canvas/SettingsButton", "Canvas/SettingsPanel/Board/TermsButton"})});
    for (const int quarters : {1, 2, 3, 4})
        out.push_back(
            {"TermsRead" + std::to_string(quarters) + "Quarters", kMenu, [share = quarters / 4.0f](TestWorld& w) {
                 Clicks({"Canvas/SettingsButton", "Canvas/SettingsPanel/Board/TermsButton"})(w);
                 TermsPanelController* terms = nullptr;
                 for (TermsPanelController* t : w.world.FindObjectsOfType<TermsPanelController>())
                     if (t->gameObject()->activeInHierarchy()) terms = t;
                 ASSERT_NE(terms, nullptr);
                 const float distance = (terms->maxY - terms->minY) * share;
                 Vec2 finger{0, 0};
                 terms->OnBeginDrag(finger);
                 for (float moved = 0; moved < distance; moved += 200) {
                     finger.y += std::min(200.0f, distance - moved);
                     terms->OnDrag(finger);
                     w.Step();
                 }
                 terms->OnDrag(finger);  // held still before the release: no fling
                 terms->OnEndDrag(finger);
             }});
    // The carousel stepped to the middle and to its last province, the longest names about them.
    for (const auto& [name, steps] : {std::pair{"ProvinceSelectMiddle", 5}, {"ProvinceSelectLast", 8}})
        out.push_back({name, "ProvinceSelect", [steps](TestWorld& w) {
                           for (int i = 0; i < steps; ++i) {
                               ASSERT_TRUE(w.Click("Canvas/RightButton"));
                               w.RunFor(0.6);
                           }
                       }});
    const char* kTable = "GameScene";
    // The table in play: a bot chose trump, both batches are dealt, the HUD, names and hand show.
    out.push_back(
        {"TableInPlay", kTable,
         [](TestWorld& w) {
             ASSERT_TRUE(w.RunUntil(
                 [] { return DeckManager::Instance && DeckManager::Instance->cardsDealtPerPlayer >= 8; }, 15));
         },
         "", [] { PlayerPrefs::SetInt(PrefKeys::TRUMP_SELECTOR_INDEX, 1); }});
    out.push_back({"TableConfirmQuit", kTable,
                   Clicks({"Canvas/TopBar/PauseButton", "Canvas/PauseMenuPanel/PauseBoard/QuitButton"})});
    out.push_back({"TableConfirmRestart", kTable,
                   Clicks({"Canvas/TopBar/PauseButton", "Canvas/PauseMenuPanel/PauseBoard/RestartButton"})});
    out.push_back({"TableLastRoundNone", kTable, OnUi<UIManager>([](UIManager& ui) { ui.OnLastTrickClicked(); })});
    // Every round result the bot table's rules can give.
    const std::pair<const char*, const char*> rounds[] = {
        {"round_Draw", "roundDraw_msg"}, {"KapothiWon", "KapothiWonMsg"}, {"KapothiLost", "KapothiLostMsg"},
        {"roundwon", "roundwon1"},       {"roundwon", "roundwon2"},       {"roundlost", "roundlost1"},
        {"roundlost", "roundlost2"}};
    for (const auto& [title, message] : rounds)
        out.push_back({std::string("TableRound_") + message, kTable, OnUi<UIManager>([title, message](UIManager& ui) {
                           ui.ShowRoundResult(title, message, nullptr);
                       })});
    for (const bool won : {true, false})
        out.push_back({won ? "TableMatchWon" : "TableMatchLost", kTable,
                       OnUi<UIManager>([won](UIManager& ui) { ui.ShowGameResult(won, false); })});
    const char* kOnline = "MultiplayerGameScene";
    out.push_back({"OnlinePause", kOnline, Clicks({"Canvas/TopBar/PauseButton"})});
    out.push_back({"OnlineConfirmRestart", kOnline,
                   Clicks({"Canvas/TopBar/PauseButton", "Canvas/PauseMenuPanel/PauseBoard/RestartButton"})});
    out.push_back({"OnlineLastRoundNone", kOnline,
                   OnUi<MultiplayerUIManager>([](MultiplayerUIManager& ui) { ui.OnLastTrickClicked(); })});
    // Our team's points, theirs, the tokens at stake, whether we won, a draw, all eight tricks.
    const std::tuple<const char*, int, int, int, bool, bool, bool> onlineRounds[] = {
        {"Won", 5, 3, 1, true, false, false},
        {"Lost", 3, 5, 1, false, false, false},
        {"Draw", 4, 4, 0, false, true, false},
        {"AllEightWon", 8, 0, 3, true, false, true},
        {"AllEightLost", 0, 8, 3, false, false, true}};
    for (const auto& [name, ours, theirs, tokens, won, draw, kapothi] : onlineRounds)
        out.push_back(
            {std::string("OnlineRound") + name, kOnline, OnUi<MultiplayerUIManager>([=](MultiplayerUIManager& ui) {
                 ui.ShowRoundResult(ours, theirs, tokens, won, draw, kapothi);
             })});
    for (const auto& [name, won, draw] : {std::tuple{"OnlineMatchWon", true, false},
                                          {"OnlineMatchLost", false, false},
                                          {"OnlineMatchDrawn", false, true}})
        out.push_back({name, kOnline, OnUi<MultiplayerUIManager>([won, draw](MultiplayerUIManager& ui) {
                           ui.ShowGameResult(won, draw);
                       })});
    return out;
}

struct SightInLanguage {
    Sight sight;
    int language;
};

void PrintTo(const SightInLanguage& c, std::ostream* os) { *os << c.sight.name << " in language " << c.language; }

std::vector<SightInLanguage> SightsInBothLanguages() {
    std::vector<SightInLanguage> out;
    for (const Sight& s : Sights())
        for (int language : {0, 1}) out.push_back({s, language});
    return out;
}

/// Every screen, panel and popup of the game, with the services a registered player on a machine
/// without the settings service meets.
class ScreenTextFitTest : public ::testing::TestWithParam<SightInLanguage> {
protected:
    void SetUp() override { ASSERT_TRUE(player_.ready()); }

    TestWorld w;

private:
    RegisteredPlayerOffline player_{w};
};

TEST_P(ScreenTextFitTest, EveryTextFitsAndNoneIsDrawnOverAnother) {
    const Sight& sight = GetParam().sight;
    if (sight.languageStored) {
        PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, GetParam().language);
        if (LocalizationManager* languages = LocalizationManager::Instance.Get())
            languages->SetLanguage(GetParam().language);  // the services outlive the scenes
    }
    if (sight.prepare) sight.prepare();
    w.Load(sight.scene);
    w.RunFor(2.0);
    if (sight.open) {
        sight.open(w);
        if (HasFatalFailure()) return;
    }
    if (*sight.front) {
        ASSERT_TRUE(w.RunUntil([&] { return w.Active(sight.front); }, 5)) << sight.front;
    }
    ASSERT_TRUE(LocalizationManager::Instance);
    if (!sight.languageStored) LocalizationManager::Instance->SetLanguage(GetParam().language);
    ASSERT_EQ(static_cast<int>(LocalizationManager::Instance->currentLanguage), GetParam().language);
    w.RunFor(sight.settle);
    GameObject* board = w.Find(*sight.front ? sight.front : "Canvas");
    ASSERT_NE(board, nullptr);
    for (const std::string& problem : Problems(board)) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTextFitTest, ::testing::ValuesIn(SightsInBothLanguages()),
                         [](const auto& info) {
                             return info.param.sight.name + (info.param.language ? "Sinhala" : "English");
                         });

}  // namespace
}  // namespace zuv::test
