// zuv-screens [--out DIR] [--size WxH] [SHOT...]: opens the table scenes in a hidden window
// (dummy video driver), plays each to a chosen moment on a fixed clock and saves it as DIR/SHOT.png.
// Without shot names every shot is taken.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UIQuery.h"
#include "Scenes/Launcher.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneNames.h"
#include "Scenes/Prefabs/Shop.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/ConnectionMonitor.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/LobbySlotUI.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/Multiplayer/MultiplayerLastRoundPopup.h"
#include "Scripts/Multiplayer/MultiplayerTrumpSelectionUI.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/TokenDisplayUI.h"
#include "Scripts/UI/UIManager.h"

namespace fs = std::filesystem;
using namespace zuv;

namespace {

// A simulated frame lasts a sixtieth of a second however long it takes to compute, so waits in
// this program are frame counts: half a second is 30 frames.
constexpr double kDt = 1.0 / 60.0;

// A path that finds nothing counts as inactive, so a wait can poll for an object that does not
// exist yet.
bool Active(const char* path) {
    GameObject* g = UI::Find(path);
    return g && g->activeInHierarchy();
}

// What a shot works with. One Run serves all the shots of a process, so `failures` adds up across
// them and decides main's exit code. The world is shared too: a shot that changes something the
// next shot's opening does not reset has to put it back itself.
struct Run {
    World& world;
    Graphics& gfx;
    fs::path out;
    int failures = 0;

    void Step(double seconds) {
        // Rounded to the nearest frame, so a quotient that lands a hair under a whole number loses
        // no frame: 0.1 s is 6 frames, 0.25 s is 15 and kDt itself is exactly 1.
        const long frames = std::lround(seconds / kDt);
        for (long i = 0; i < frames; ++i) world.Step(kDt);
    }
    // The condition is tested before each frame, so one that already holds costs no time, and once
    // more after the last frame. Running out of time returns false and adds nothing to `failures`;
    // a caller that cares must look at the result.
    bool Until(const std::function<bool()>& done, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += kDt) {
            if (done()) return true;
            world.Step(kDt);
        }
        return done();
    }
    // A click that is accepted gets one frame to take effect. One that is not accepted spends no
    // frame and is not counted as a failure, so a shot that depends on the result has to check for
    // it, as the shop purchase does.
    void Click(const char* path) {
        if (UI::Click(path)) world.Step(kDt);
    }
    // Counts the failure and lets the run go on to the next shot. It returns void so that a shot's
    // function can report and leave in one statement, `return r.Missing(...)`.
    void Missing(const char* what) {
        std::printf("FAILED: %s is missing\n", what);
        ++failures;
    }
    /// Gives the window another size (the picture keeps its shape, with bars around it).
    void Resize(int width, int height) {
        // The frame after the change lets the interface run once at the new size, which it reads
        // through the size provider set in main.
        gfx.ResizeWindow(width, height);
        world.Step(kDt);
    }
    bool Save(const std::string& name) {
        const fs::path file = out / (name + ".png");
        // Saving steps no frame, so a caller that has just changed something steps the world
        // first.
        const bool ok = gfx.SaveScreenshot(file.string());
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
        if (!ok) ++failures;
        return ok;
    }
};

/// Loads a table with a match under way: the tally at 7 and 9 of 10 and `selector` choosing trump.
void OpenTable(Run& r, const char* scene, int selector, int language = 0) {
    // Clearing comes first so that nothing stored by an earlier shot leaks into this one, and so
    // that it does not wipe the two values stored next. Those must be in place before the scene
    // loads.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(PrefKeys::TRUMP_SELECTOR_INDEX, selector);
    PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, language);
    ScoreManager* tally = EnsureTableServiceStandIns(10);
    // A language manager that exists before the scene loads is told directly, as well as through
    // the stored preference.
    if (LocalizationManager* loc = LocalizationManager::Instance.Get()) loc->SetLanguage(language);
    if (tally) {
        // Set before the load, so the table finds the tally in place when it starts.
        tally->team1Tokens = 7;
        tally->team2Tokens = 9;
    }
    r.world.LoadSceneNow(scene);
    r.Step(0.1);
}

void DealFully(Run& r) {
    // Both conditions are needed: the count can reach eight while the deal is still marked as
    // running. Four hands of eight make the full 32 cards. Callers open the table with seat 1 or 2
    // choosing trump, since with seat 0 the trump panel would come up for the human.
    r.Until([] { return DeckManager::Instance && DeckManager::Instance->cardsDealtPerPlayer >= 8 &&
                        !DeckManager::Instance->isDealing; },
            20);
    r.Step(1.0);
}

/// Lets the bots play the trick up to the human's turn.
void RunToHumansTurn(Run& r) {
    // The trick must already hold two cards, so seat 0 being on turn at an empty table does not
    // end the wait. If that position never comes, the 10-second limit ends it and the shot goes on
    // from where the table stands.
    r.Until([] { return GameManager::Instance && GameManager::Instance->currentPlayerIndex == 0 &&
                        GameManager::Instance->currentTrick.size() >= 2; },
            10);
    r.Step(0.6);
}

// Makes up a finished trick from the dealt cards, so the last-trick popup has something to show
// without a trick being played. It must run after the deal, when the cards have their owners, and
// before the popup is opened.
void RecordSampleTrick(Run& r) {
    GameManager* table = GameManager::Instance.Get();
    if (!table) return;
    TrickRecord record;
    record.winnerIndex = 3;
    // The range test keeps the owner usable as an index and passes over cards that belong to no
    // seat. The last test keeps the first card found for each seat, so of a full deal of 32 cards
    // four end up in the record.
    for (CardObject* c : r.world.FindObjectsOfType<CardObject>())
        if (c->ownerIndex >= 0 && c->ownerIndex < 4 && !record.playedCards[c->ownerIndex])
            record.playedCards[c->ownerIndex] = c->myData;
    table->lastTrickRecord = record;
}

/// Loads the start-up scene with `language` stored (-1: none), a server version stored by an
/// earlier run, and the device's reachability ("any" or "none").
void OpenStartup(Run& r, int language, const std::string& serverVersion = "", const std::string& reachability = "any") {
    // As for a table, the old preferences go first and the new ones are stored before the scene
    // loads, since start-up decides its route from them.
    PlayerPrefs::DeleteAll();
    if (language >= 0) PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, language);
    if (!serverVersion.empty()) PlayerPrefs::SetString(PrefKeys::SETTINGS_ANDROID_VERSION, serverVersion);
    // The configuration is copied, changed in one field and set again, so its other settings stay
    // as they were. It is not part of the preferences, so DeleteAll above does not reset it; this
    // call sets the reachability anew for each start-up shot.
    AppConfig config = AppConfig::Current();
    config.reachability = reachability;
    AppConfig::SetCurrent(config);
    // -1 means no stored language and is no index, so the manager gets 0 in that case.
    if (LocalizationManager* loc = LocalizationManager::Instance.Get()) loc->SetLanguage(std::max(language, 0));
    // Deleted again after SetLanguage, in case that call stored its choice. With a language
    // stored, start-up would have no reason to open the language panel the -1 shot waits for.
    if (language < 0) PlayerPrefs::DeleteKey(PrefKeys::SELECTED_LANGUAGE);
    r.world.LoadSceneNow(SceneNames::BOOTSTRAP);
    r.Step(0.1);
}

// Appends entries to the list; nothing is drawn until main calls the stored functions. That is why
// the lambdas capture `language` and `suffix` by value: both are gone by the time a shot runs.
void StartupShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    shots.push_back({"startup_splash", [](Run& r) {
                         OpenStartup(r, 0);
                         r.Save("startup_splash");
                     }});
    shots.push_back({"startup_language", [](Run& r) {
                         OpenStartup(r, -1);
                         // The panel comes up some time after the scene has loaded, so the shot
                         // polls for it with a generous limit instead of counting on a fixed
                         // delay.
                         r.Until([] { return Active("Canvas/LanguagePanel"); }, 12);
                         r.Save("startup_language");
                     }});
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        shots.push_back({"startup_update" + suffix, [language, suffix](Run& r) {
                             // The version passed here is stored as if an earlier run had received
                             // it from the server, and brings up the update prompt without a
                             // connection.
                             OpenStartup(r, language, "9.9.9");
                             r.Until([] { return Active("Canvas/UpdatePopup"); }, 12);
                             r.Step(0.1);  // the prompt's labels read the language in their first frame
                             r.Save("startup_update" + suffix);
                         }});
        shots.push_back({"no_internet" + suffix, [language, suffix](Run& r) {
                             OpenStartup(r, language, "", "none");
                             // This panel hangs under the ConnectionMonitor object, not under the
                             // scene's canvas, so the path starts there.
                             r.Until([] { return Active("ConnectionMonitor/NoInternetPanel"); }, 3);
                             r.Step(0.5);
                             r.Save("no_internet" + suffix);
                             // The openers of the tables and the menu do not touch the
                             // reachability, so it is put back here; otherwise the shots that
                             // follow would run as if offline. The panel is then hidden by hand.
                             AppConfig config = AppConfig::Current();
                             config.reachability = "any";
                             AppConfig::SetCurrent(config);
                             if (ConnectionMonitor* monitor = ConnectionMonitor::Instance.Get()) monitor->HideNoInternet();
                             r.Step(4.0);  // start-up routes on behind the loading overlay; let it finish
                         }});
    }
}

/// A scene of its own for the skin panel and its popup over the table's cloth.
void RegisterShopScreens() {
    // Stores a builder under a scene name, to be run when that scene is loaded, so main must call
    // this before any shop shot runs. The objects are created from back to front: the cloth, the
    // panel, then the popup that has to lie over both.
    SceneRegistry::Register("ShopScreens", [] {
        BuildTableServices();
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(canvas);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        table::FullBox("Backdrop", canvas)->AddComponent<Image>()->sprite = table::Art("boards/board_default");
        BuildShopPanel(canvas);
        BuildShopConfirmationPopup(canvas);
    });
}

/// The shop with a gem count, a bought card skin and the green board equipped.
void OpenShop(Run& r, int language) {
    // The scene is loaded twice on purpose. OpenTable clears the preferences, so the owned skins
    // can be stored only after it, and the second load builds the panel with them in place.
    OpenTable(r, "ShopScreens", 0, language);
    PlayerPrefs::SetInt("Owned_royal_card", 1);
    PlayerPrefs::SetInt("Owned_green_board", 1);
    PlayerPrefs::SetString(PrefKeys::EQUIPPED_BOARD, "green_board");
    r.world.LoadSceneNow("ShopScreens");
    r.Step(0.1);
    // The label is written directly, so the picture shows this count whatever the tally behind it
    // holds.
    if (Text* gems = UI::Find<Text>("Canvas/ShopPanel/Board/Gems/Count")) gems->text = "1000";
}

/// The offline staged search with the stored province "Southern" and Slot2 asking for the fourth one.
void OpenMatchmaking(Run& r, int language) {
    // Set before the first load, so that both loads below build the offline form of the screen.
    AppConfig config = AppConfig::Current();
    config.matchmaking_screen = "offline";
    AppConfig::SetCurrent(config);
    OpenTable(r, SceneNames::MATCHMAKING, 0, language);
    PlayerPrefs::SetString(PrefKeys::USER_PROVINCE, "Southern");
    // Loaded a second time for the same reason as the shop: OpenTable has cleared the preferences,
    // so the province is stored after it and needs a fresh scene to be read.
    r.world.LoadSceneNow(SceneNames::MATCHMAKING);
    r.Step(0.2);
    // Values count from zero, so 3 is the fourth entry.
    if (Dropdown* choice = UI::Find<Dropdown>("Canvas/OfflineSearch/Slot2/SelectProvince/Province")) choice->SetValue(3);
}

// A name in the list selects a function, not a file, and a function may save several pictures.
// "matchmaking" also writes matchmaking_province_list.png, and that second name cannot be asked
// for on the command line.
void SearchAndShopShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    shots.push_back({"matchmaking", [](Run& r) {
                         OpenMatchmaking(r, 0);
                         r.Save("matchmaking");
                         r.Click("Canvas/OfflineSearch/Slot3/SelectProvince/Province");
                         r.Step(0.2);
                         r.Save("matchmaking_province_list");
                     }});
    shots.push_back({"matchmaking_sinhala", [](Run& r) {
                         OpenMatchmaking(r, 1);
                         r.Save("matchmaking_sinhala");
                         r.Click("Canvas/OfflineSearch/FindPlayersButton");
                         // The two waits add up from the click: the first picture is taken 0.7 s
                         // after it and the second at 2.5 s, plus the frame that Click runs. A
                         // change to the first wait moves both.
                         r.Step(0.7);
                         r.Save("matchmaking_rolling_sinhala");
                         r.Step(1.8);
                         r.Save("matchmaking_locking_sinhala");
                     }});
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        shots.push_back({"shop" + suffix, [language, suffix](Run& r) {
                             OpenShop(r, language);
                             r.Save("shop" + suffix);
                             // OpenShop marks the royal card and the green board as owned but not
                             // the royal board, so this tile still has a purchase to confirm.
                             r.Click("Canvas/ShopPanel/Board/Boards/Tile_royal_board/ActionButton");
                             r.Step(0.5);
                             r.Save("shop_confirm" + suffix);
                         }});
    }
}

/// Opens the main menu for a registered player in `language` and waits for its buttons to come in.
void OpenMainMenu(Run& r, int language) {
    // The stored user name is what makes the player a registered one. As with the tables, clearing
    // comes first and the load last.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, language);
    PlayerPrefs::SetString(PrefKeys::USERNAME, "Nimal");
    PlayerPrefs::SetInt(PrefKeys::PLAYER_GEMS, 1250);
    PlayerPrefs::SetInt(PrefKeys::USER_TOTAL_SCORE, 4820);
    r.world.LoadSceneNow(SceneNames::MAIN_MENU);
    // Told after the load here, so that a manager the scene itself brings along is reached too.
    if (LocalizationManager* loc = LocalizationManager::Instance.Get()) loc->SetLanguage(language);
    r.Step(1.2);
}

/// The odd window shapes a screen is also shot in, by their files' suffixes.
struct Shape {
    // Goes into the file name ahead of the language's suffix.
    const char* suffix;
    int width, height;
};
// The shapes lie on either side of the default 540 x 960 window, whose width is 0.56 of its
// height: 1280 x 720 is far wider at 1.78 and 540 x 1170 is narrower at 0.46.
constexpr Shape kShapes[] = {{"_landscape", 1280, 720}, {"_tall", 540, 1170}};

/// One shot per language named `name` (plus "_sinhala"), which runs `take` in each odd window
/// shape with the language and the files' suffix (the shape's, then the language's), then puts
/// the window back.
void ShotsInShapes(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots, const std::string& name,
                   std::function<void(Run&, int language, const std::string& suffix)> take) {
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        // `take` is copied into the stored function because the call that passed it in has long
        // returned when the shot runs.
        shots.push_back({name + suffix, [language, suffix, take](Run& r) {
                             // Read when the shot runs, not when it is listed, so a size given
                             // with --size is the one restored.
                             const int width = r.gfx.windowPixelWidth(), height = r.gfx.windowPixelHeight();
                             for (const Shape& shape : kShapes) {
                                 r.Resize(shape.width, shape.height);
                                 // The suffixes join in a fixed order: the tall Sinhala picture of
                                 // shop_purchase becomes shop_purchase_tall_sinhala.png.
                                 take(r, language, shape.suffix + suffix);
                             }
                             // Reached even when `take` gives up early, since its return leaves
                             // only `take` itself. Without this the following shots would be taken
                             // in the tall window.
                             r.Resize(width, height);
                         }});
    }
}

/// A purchase as the player meets it: the main menu's shop, then a priced tile's question over
/// the panel, in a landscape and a tall window, in each language.
void ShopPurchaseShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    ShotsInShapes(shots, "shop_purchase", [](Run& r, int language, const std::string& suffix) {
        OpenMainMenu(r, language);
        r.Click("Canvas/ShopButton");
        r.Step(0.6);
        // OpenMainMenu has cleared the preferences, so no skin is marked as owned and this tile
        // asks for a purchase.
        r.Click("Canvas/ShopPanel/Board/Cards/Tile_royal_card/ActionButton");
        r.Step(0.5);
        // The clicks above do not report a miss, so the question is checked for here. The picture
        // is saved either way, to show what stood there instead.
        if (!Active("Canvas/ShopConfirmation/Overlay")) r.Missing("the shop's purchase question");
        r.Save("shop_purchase" + suffix);
    });
}

/// The settings panel over the main menu (with its logout question and the terms), the
/// bot table's copy, and the province screen, in `language`.
void SettingsShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        shots.push_back({"settings" + suffix, [language, suffix](Run& r) {
                             OpenMainMenu(r, language);
                             r.Click("Canvas/SettingsButton");
                             r.Step(0.6);
                             r.Save("settings" + suffix);
                             r.Click("Canvas/SettingsPanel/Board/LogoutButton");
                             r.Step(0.5);
                             r.Save("settings_logout" + suffix);
                             // The logout question is answered with No first, so that the terms
                             // open from the settings panel without the question lying over them.
                             r.Click("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/NoButton");
                             r.Click("Canvas/SettingsPanel/Board/TermsButton");
                             r.Step(0.5);
                             r.Save("terms" + suffix);
                         }});
        shots.push_back({"province_select" + suffix, [language, suffix](Run& r) {
                             OpenTable(r, SceneNames::PROVINCE_SELECT, 0, language);
                             r.Step(0.4);
                             r.Click("Canvas/RightButton");
                             r.Step(0.5);
                             r.Save("province_select" + suffix);
                         }});
    }
    shots.push_back({"settings_table", [](Run& r) {
                         // Seat 1 chooses trump, so the deal runs to its end without stopping for
                         // the human's choice.
                         OpenTable(r, SceneNames::GAME_SCENE, 1);
                         DealFully(r);
                         r.Click("Canvas/TopBar/PauseButton");
                         r.Step(0.5);
                         r.Click("Canvas/PauseMenuPanel/PauseBoard/SettingsButton");
                         r.Step(0.5);
                         r.Save("settings_table");
                     }});
}

/// How far the online table's round has come when a shot is taken.
enum class Moment { FirstBatch, BeforeFirstTrick, AfterATrick };

/// Deals the cards in a fixed order as the session's deal would and turns seat 0's face up into
/// the local fan (a peer without a seat shows every hand face down). After a trick, each seat's
/// first card is held back and recorded as the last trick, which seat 1 won.
void DealOnlineHands(Run& r, Moment moment) {
    MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    // The deal below takes its indices modulo 32, so it needs a reference deck of exactly that
    // size.
    if (!deck || !game || deck->_referenceDeck.size() != 32) return r.Missing("the online table's deck");
    const bool trickPlayed = moment == Moment::AfterATrick;
    // One entry per seat; -1 means that no card has been held back for that seat yet.
    std::vector<int> trick(4, -1);
    // Sixteen positions give each seat its first four cards, the state in which trump is chosen;
    // 32 deal the whole deck.
    for (int position = 0; position < (moment == Moment::FirstBatch ? 16 : 32); ++position) {
        // Steps through the deck by five from index 3: 3, 8, 13, 18, 23, 28, 1 and so on. Five
        // shares no factor with 32, so each card comes up exactly once; an even step would repeat
        // some cards and leave others out.
        const int index = (position * 5 + 3) % 32;
        const int seat = match::DealSeat(position);
        // The first card that falls to a seat goes into the trick and is never spawned, so that
        // seat keeps seven cards. For example, position 0 holds back card 3 for whichever seat
        // DealSeat gives it.
        if (trickPlayed && trick[static_cast<size_t>(seat)] < 0) {
            trick[static_cast<size_t>(seat)] = index;
            continue;
        }
        deck->SpawnVisualCard(deck->_referenceDeck[static_cast<size_t>(index)], seat, match::DealSlot(position));
    }
    // Emptied first, so that a moment without a trick shows none; after a trick it holds the
    // winner's seat and the four deck indices in seat order.
    game->LastTrickHistory = {};
    if (trickPlayed) game->LastTrickHistory = {1, trick};
    r.Step(0.6);
    for (CardObject* card : r.world.FindObjectsOfType<CardObject>())
        if (card->ownerIndex == 0) card->ShowFace(true);
    // Lays seat 0's hand out once its faces are up; the other three hands stay face down as they
    // were dealt.
    deck->UpdateHandVisuals(0, deck->seatPositions[0], nullptr);
}

/// Loads the online table without a session and fills in what the session would send: the
/// dealt hands, the seats' names, a score of 3 to 2, the tally at 7 and 9, the trump and seat
/// 1 to play. The last-trick popup takes the trump's icon from the session, so it is given here.
MultiplayerUIManager* OpenOnlineTable(Run& r, int language = 0, Moment moment = Moment::AfterATrick) {
    OpenTable(r, SceneNames::MULTIPLAYER_GAME_SCENE, 0, language);
    MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get();
    if (!ui) {
        // The failure is counted here, so a caller that receives null can simply skip what it
        // meant to do with the table.
        r.Missing("the online table");
        return nullptr;
    }
    DealOnlineHands(r, moment);
    const char* names[] = {"Asha", "Bimal", "Chathu", "Dinu"};
    for (int seat = 0; seat < 4; ++seat)
        if (Text* name = ui->playerNames[seat].Get()) name->text = names[seat];
    ui->UpdateScores(3, 2);
    ui->UpdateTokens(7, 9);
    // At the first batch the trump is still to be chosen, so the table shows none.
    if (moment != Moment::FirstBatch) ui->UpdateTrumpUI(2);
    // Seat 0 is lit while it stands in as the chooser of trump. Otherwise it is seat 1, which fits
    // the recorded trick, as its winner leads the next one.
    ui->HighlightCurrentPlayer(moment == Moment::FirstBatch ? 0 : 1);
    // Has to follow UpdateTrumpUI above, so that the popup gets the same icon as the top of the
    // table.
    if (GameObject* popup = ui->lastRoundPopup.Get())
        if (auto* last = popup->GetComponent<MultiplayerLastRoundPopup>())
            if (Image* trump = last->trumpImage.Get(); trump && ui->topTrumpIcon) trump->sprite = ui->topTrumpIcon->sprite;
    r.Step(0.5);
    return ui;
}

/// The trump choice previews the chooser's first four cards; without a seat it has none, so
/// seat 0's are shown as the chooser's would be.
void ShowSeatZeroPreviews(Run& r, MultiplayerTrumpSelectionUI& choice) {
    std::vector<CardObject*> hand;
    for (CardObject* card : r.world.FindObjectsOfType<CardObject>())
        if (card->ownerIndex == 0 && card->myData) hand.push_back(card);
    // The search promises no order the previews could rely on, so the cards are sorted by their
    // original layer in the fan.
    std::sort(hand.begin(), hand.end(), [](auto* a, auto* b) { return a->originalSortingOrder < b->originalSortingOrder; });
    // The suits are appended below and must match the previews index by index, so whatever the
    // list held is dropped first.
    choice.loadedCardSuits.clear();
    // Stops at the shorter of the two lists, so neither a short hand nor a panel with fewer
    // previews is read past its end. The suit is added even when a preview has no image, which
    // keeps the indices in step.
    for (size_t i = 0; i < choice.cardPreviewImages.size() && i < hand.size(); ++i) {
        if (Image* preview = choice.cardPreviewImages[i].Get()) preview->sprite = hand[i]->myData->cardImage;
        choice.loadedCardSuits.push_back(hand[i]->myData->suit);
    }
}

/// Both tables with four names as long as a player may choose and the turn lit on the right
/// seat, in a landscape and a tall window, in each language.
void SeatNameShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    // The names are static, so the stored function can use them without a capture. The three Latin
    // ones are 16 characters each, counting the space; the fourth is written as UTF-8 bytes.
    static const char* const kNames[] = {"Wijesinghe Perer", "Senanayake Banda", "Gunawardhana Sil",
                                         "\xE0\xB6\xB4\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB\xE0\xB7\x92"
                                         "\xE0\xB6\xBA\xE0\xB6\xB1\xE0\xB7\x8A\xE0\xB6\xAD "
                                         "\xE0\xB6\x9A\xE0\xB7\x94\xE0\xB6\xB8\xE0\xB7\x8F\xE0\xB6\xBB"};
    ShotsInShapes(shots, "table_names", [](Run& r, int language, const std::string& suffix) {
        for (const bool online : {false, true}) {
            // Both tables' interfaces are handled through this common base, so one loop below can
            // fill in the names of either.
            TableDisplayUI* display = nullptr;
            if (online) {
                display = OpenOnlineTable(r, language);
            } else {
                OpenTable(r, SceneNames::GAME_SCENE, 1, language);
                DealFully(r);
                display = UIManager::Instance.Get();
            }
            if (!display) {
                r.Missing(online ? "the online table" : "the bot table");
                // Goes on to the other table, so one missing table does not cost the pictures of
                // both.
                continue;
            }
            // The seat's index also picks the name, so a display may hold at most as many names as
            // kNames has, which is four.
            for (size_t i = 0; i < display->playerNames.size(); ++i)
                if (Text* name = display->playerNames[i].Get()) name->text = kNames[i];
            if (online)
                MultiplayerUIManager::Instance->HighlightCurrentPlayer(3);
            else
                UIManager::Instance->HighlightCurrentPlayer(3);
            r.Step(0.5);
            // Both tables share a shot but not a file: in the tall Sinhala pass they are
            // table_names_tall_sinhala.png and online_table_names_tall_sinhala.png.
            r.Save(std::string(online ? "online_table_names" : "table_names") + suffix);
        }
    });
}

/// The online table, its last-trick popup with and without a trick, the round's result, the
/// match's result panel, the pause menu with its restart question and the trump choice.
void OnlineTableShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    shots.push_back({"online_table", [](Run& r) {
                         OpenOnlineTable(r);
                         r.Save("online_table");
                     }});
    shots.push_back({"online_last_round", [](Run& r) {
                         // When the table is missing, the popup is skipped and the picture is
                         // still taken; OpenOnlineTable has counted the failure.
                         if (MultiplayerUIManager* ui = OpenOnlineTable(r)) ui->OnLastTrickClicked();
                         r.Step(0.6);
                         r.Save("online_last_round");
                     }});
    shots.push_back({"online_last_round_none", [](Run& r) {
                         // BeforeFirstTrick deals all 32 cards but leaves the trick history empty,
                         // which gives the popup its state without a trick.
                         if (MultiplayerUIManager* ui = OpenOnlineTable(r, 0, Moment::BeforeFirstTrick)) ui->OnLastTrickClicked();
                         r.Step(0.6);
                         r.Save("online_last_round_none");
                     }});
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        shots.push_back({"online_round_result" + suffix, [language, suffix](Run& r) {
                             if (MultiplayerUIManager* ui = OpenOnlineTable(r, language))
                                 ui->ShowRoundResult(5, 3, 1, true, false, false);
                             r.Step(0.6);
                             r.Save("online_round_result" + suffix);
                         }});
    }
    shots.push_back({"online_game_result", [](Run& r) {
                         if (MultiplayerUIManager* ui = OpenOnlineTable(r)) ui->ShowGameResult(false, false);
                         r.Step(0.7);
                         r.Save("online_game_result");
                     }});
    shots.push_back({"online_pause_menu", [](Run& r) {
                         OpenOnlineTable(r);
                         auto* menu = r.world.FindObjectOfType<MultiplayerGameMenuController>();
                         if (!menu) return r.Missing("the online table's menu");
                         // The menu's methods are called directly instead of through button paths,
                         // so a missing menu is the one thing to check for here.
                         menu->OnPauseClicked();
                         r.Step(0.6);
                         r.Save("online_pause_menu");
                         // The pause menu is left open, so the restart question appears over it
                         // and the shot yields two files.
                         menu->OnRequestRestart();
                         r.Step(0.6);
                         r.Save("online_confirm_restart");
                     }});
    shots.push_back({"online_trump_panel", [](Run& r) {
                         OpenOnlineTable(r, 0, Moment::FirstBatch);
                         MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
                         // Each link may be null, so the deck, the panel and its component are
                         // tested in turn and one message covers them all.
                         GameObject* panel = deck ? deck->trumpSelectionPanel.Get() : nullptr;
                         auto* choice = panel ? panel->GetComponent<MultiplayerTrumpSelectionUI>() : nullptr;
                         if (!choice) return r.Missing("the online table's trump choice");
                         panel->SetActive(true);
                         // The previews are filled in after the panel is switched on, so they
                         // replace whatever it set up for a chooser without a seat. The suit is
                         // picked only after that, when the list of loaded suits is complete.
                         ShowSeatZeroPreviews(r, *choice);
                         r.Step(0.5);
                         choice->OnSuitClicked(3);
                         r.Step(0.2);
                         r.Save("online_trump_panel");
                     }});
}

/// Opens the friends' room without a session, on its first panel.
FriendsLobbyManager* OpenFriendsRoom(Run& r, int language) {
    OpenTable(r, SceneNames::LOBBY_SCENE, 0, language);
    FriendsLobbyManager* room = FriendsLobbyManager::Instance.Get();
    // Reported once here; the callers only have to leave when they get null.
    if (!room) r.Missing("the friends' room");
    return room;
}

/// The friends' room's three panels: the choice between creating and joining, the code entry
/// with three digits typed, and a full room as its host sees it (the slots filled in as the
/// room's players would fill them, the partner picked).
void FriendsRoomShots(std::vector<std::pair<std::string, std::function<void(Run&)>>>& shots) {
    for (int language : {0, 1}) {
        const std::string suffix = language ? "_sinhala" : "";
        shots.push_back({"friends_choice" + suffix, [language, suffix](Run& r) {
                             if (!OpenFriendsRoom(r, language)) return;
                             r.Save("friends_choice" + suffix);
                         }});
        shots.push_back({"friends_code" + suffix, [language, suffix](Run& r) {
                             FriendsLobbyManager* room = OpenFriendsRoom(r, language);
                             if (!room) return;
                             room->OnJoinRoomClicked();
                             // Setting the hidden field's text stands in for typing. Three digits
                             // leave the code unfinished, so the entry panel stays in view.
                             if (room->hiddenMasterInput) room->hiddenMasterInput->SetText("482");
                             r.Step(0.3);
                             r.Save("friends_code" + suffix);
                         }});
        shots.push_back({"friends_room" + suffix, [language, suffix](Run& r) {
                             FriendsLobbyManager* room = OpenFriendsRoom(r, language);
                             if (!room) return;
                             room->ShowLobbyPanel("482913");
                             struct Seat {
                                 const char* name;
                                 const char* role;
                                 // A pointer to a member, not a colour: each slot supplies its own
                                 // value through `slot->*` in the loop below, so this table has no
                                 // colours to keep in step with the slots.
                                 Color LobbySlotUI::*color;
                             };
                             const Seat seats[] = {{"Asha", "mp_you", &LobbySlotUI::colorGray},
                                                   {"Bimal", "mp_partner", &LobbySlotUI::colorPartner},
                                                   {"Chathu", "mp_opponent", &LobbySlotUI::colorOpponent},
                                                   {"Dinu", "mp_opponent", &LobbySlotUI::colorOpponent}};
                             // Bounded by both lists, and empty slots are passed over, so a room
                             // with fewer slots is filled as far as it goes.
                             for (size_t i = 0; i < room->slots.size() && i < std::size(seats); ++i) {
                                 LobbySlotUI* slot = room->slots[i].Get();
                                 if (!slot) continue;
                                 if (slot->nameText) slot->nameText->text = seats[i].name;
                                 // The last argument is false for the first slot, the host's own,
                                 // and true for the other three.
                                 slot->SetButtonState(seats[i].role, slot->*seats[i].color, i > 0);
                             }
                             r.Step(0.3);
                             r.Save("friends_room" + suffix);
                         }});
    }
}

using Shot = std::function<void(Run&)>;

/// A shot of a table once its cards are dealt, a bot having chosen trump: `show` brings up what the
/// shot is of, which is saved `settle` seconds later.
std::pair<std::string, Shot> AfterTheDeal(std::string name, const char* scene, int language, double settle,
                                          std::function<void(Run&)> show) {
    // The capture copies `name` and `show`, which the stored function needs long after this call.
    // `scene` is copied as a bare pointer, so it must point to text that lives as long as the
    // list, as the scene name constants do. `name` is both the shot's name and its file's.
    return {name, [=](Run& r) {
                OpenTable(r, scene, 1, language);
                DealFully(r);
                show(r);
                r.Step(settle);
                r.Save(name);
            }};
}

/// The bot table in motion, for a look at what moving cards pass over and under: the deal at
/// four moments, then a trick from the human's card to its collection.
void MotionShots(std::vector<std::pair<std::string, Shot>>& shots) {
    shots.push_back({"motion", [](Run& r) {
                         OpenTable(r, SceneNames::GAME_SCENE, 1);
                         // OpenTable has already run 0.1 s, so the times below count from the
                         // load. The steps come out as 0.2, 0.3, 0.4 and 0.6 s, and any change to
                         // OpenTable's own wait must be followed here.
                         double at = 0.1;
                         for (const double t : {0.3, 0.6, 1.0, 1.6}) {
                             r.Step(t - at);
                             at = t;
                             // The time goes into the name in tenths of a second: motion_deal_3,
                             // _6, _10 and _16.
                             r.Save("motion_deal_" + std::to_string(static_cast<int>(t * 10)));
                         }
                         DealFully(r);
                         RunToHumansTurn(r);
                         GameManager* table = GameManager::Instance.Get();
                         if (!table) return r.Missing("the table");
                         CardObject* card = nullptr;
                         // The loop does not stop at a match, so the last legal card found is the
                         // one played. The later tricks take the first instead.
                         for (CardObject* c : r.world.FindObjectsOfType<CardObject>())
                             if (c->ownerIndex == 0 && c->isPlayable && table->IsValidMove(c)) card = c;
                         if (!card) return r.Missing("a card the human may play");
                         card->isSelected = true;
                         table->OnCardSelected(card);
                         r.Step(0.3);
                         r.Save("motion_selected");
                         table->OnCardPlayed(card);
                         // Twenty pictures a quarter of a second apart follow the trick for 5
                         // seconds.
                         for (int step = 1; step <= 20; ++step) {
                             r.Step(0.25);
                             r.Save("motion_trick_" + std::to_string(step));
                         }
                         // The round played on, the human playing its first legal card, a shot at
                         // each trick's fourth card.
                         for (int trick = 2; trick <= 7; ++trick) {
                             // Two things end this wait: the trick is already full because the
                             // human played earlier in it, or the turn has come to the human while
                             // no deal is running.
                             r.Until(
                                 [&] {
                                     return table->currentTrick.size() == 4 ||
                                            (table->currentPlayerIndex == 0 && table->currentTrick.size() < 4 &&
                                             DeckManager::Instance && !DeckManager::Instance->isDealing);
                                 },
                                 10);
                             // Only a trick that is still short needs the human's card. After it
                             // the bots may have cards left to add, so the second wait runs until
                             // there are four.
                             if (table->currentTrick.size() < 4) {
                                 for (CardObject* c : r.world.FindObjectsOfType<CardObject>())
                                     if (c->ownerIndex == 0 && c->isPlayable && table->IsValidMove(c)) {
                                         table->OnCardPlayed(c);
                                         // One card per trick; without this the loop would go on
                                         // to offer the table the rest of the hand.
                                         break;
                                     }
                                 r.Until([&] { return table->currentTrick.size() == 4; }, 10);
                             }
                             r.Step(0.6);
                             r.Save("motion_round_" + std::to_string(trick));
                             // Waits for the trick to be cleared away. Otherwise the next pass
                             // would find the same four cards and save them again as another
                             // trick.
                             r.Until([&] { return table->currentTrick.empty(); }, 10);
                         }
                     }});
}

// Builds the list that main walks through; the first member of a pair is the name the command line
// is matched against. The shots run in the order they are added, one after another in the same
// world, and begin with an opener that clears the preferences, so any of them can also be run
// alone.
std::vector<std::pair<std::string, Shot>> Shots() {
    std::vector<std::pair<std::string, Shot>> shots = {
        {"table_mid_round",
         [](Run& r) {
             OpenTable(r, SceneNames::GAME_SCENE, 2);
             DealFully(r);
             RunToHumansTurn(r);
             r.Save("table_mid_round");
         }},
        {"trump_panel",
         [](Run& r) {
             // Seat 0 is the human, so the game stops for the choice of trump. That is why this
             // shot waits for the panel and not for the full deal.
             OpenTable(r, SceneNames::GAME_SCENE, 0);
             r.Until([] { return Active("Canvas/TrumpPanel"); }, 10);
             r.Step(0.5);
             r.Click("Canvas/TrumpPanel/Board/SuitButton3");
             r.Step(0.2);
             r.Save("trump_panel");
             // The suit was only picked by the click before; this one confirms it and lets the
             // game go on to the reveal.
             r.Click("Canvas/TrumpPanel/Board/PlayButton");
             r.Step(1.2);
             r.Save("trump_reveal");
         }},
        AfterTheDeal("last_round", SceneNames::GAME_SCENE, 0, 0.6,
                     [](Run& r) {
                         // Recorded before the popup opens, which then finds a trick to show. The
                         // Sinhala shot below leaves this out to get the popup's empty state.
                         RecordSampleTrick(r);
                         if (UIManager* ui = UIManager::Instance.Get()) ui->OnLastTrickClicked();
                     }),
        AfterTheDeal("last_round_none_sinhala", SceneNames::GAME_SCENE, 1, 0.6,
                     [](Run&) {
                         if (UIManager* ui = UIManager::Instance.Get()) ui->OnLastTrickClicked();
                     }),
        AfterTheDeal("round_result", SceneNames::GAME_SCENE, 0, 0.6,
                     [](Run&) {
                         if (UIManager* ui = UIManager::Instance.Get())
                             ui->ShowRoundResult("roundwon", "roundwon2", nullptr);
                     }),
        AfterTheDeal("game_result", SceneNames::GAME_SCENE, 0, 0.8,
                     [](Run&) {
                         if (UIManager* ui = UIManager::Instance.Get()) ui->ShowGameResult(true, false);
                     }),
        {"pause_menu",
         [](Run& r) {
             OpenTable(r, SceneNames::GAME_SCENE, 1);
             DealFully(r);
             // The key is held for exactly one frame, since Step(kDt) rounds to 1, and then
             // released. The input state is shared, so a key left down would still be down in
             // later shots.
             Input::KeyDown(KeyCode::Escape);
             r.Step(kDt);
             Input::KeyUp(KeyCode::Escape);
             r.Step(0.6);
             r.Save("pause_menu");
             r.Click("Canvas/PauseMenuPanel/PauseBoard/QuitButton");
             r.Step(0.6);
             r.Save("confirm_quit");
         }},
        AfterTheDeal("sinhala_round_result", SceneNames::GAME_SCENE, 1, 0.6,
                     [](Run&) {
                         if (UIManager* ui = UIManager::Instance.Get())
                             ui->ShowRoundResult("KapothiWon", "KapothiWonMsg", nullptr);
                     }),
        {"main_menu",
         [](Run& r) {
             OpenMainMenu(r, 0);
             r.Save("main_menu");
             r.Click("Canvas/QuickPlayButton");
             r.Step(0.8);
             r.Save("quick_play");
             // Two separate presses, twelve frames apart. The release between them matters: a key
             // that stayed down would be one long press, not a second one.
             Input::KeyDown(KeyCode::Escape);
             r.Step(kDt);
             Input::KeyUp(KeyCode::Escape);
             r.Step(0.2);
             Input::KeyDown(KeyCode::Escape);
             r.Step(kDt);
             Input::KeyUp(KeyCode::Escape);
             r.Step(0.5);
             r.Save("main_menu_toast");
         }},
        {"main_menu_sinhala",
         [](Run& r) {
             OpenMainMenu(r, 1);
             r.Save("main_menu_sinhala");
             r.Click("Canvas/QuickPlayButton");
             r.Step(0.8);
             r.Save("quick_play_sinhala");
         }},
        {"leaderboard_backdrop",
         [](Run& r) {
             OpenMainMenu(r, 0);
             r.Click("Canvas/LeaderboardButton");
             r.Step(1.0);
             r.Save("leaderboard_backdrop");
         }},
        {"practice_table",
         [](Run& r) {
             OpenTable(r, SceneNames::PRACTICE_SCENE, 1);
             DealFully(r);
             r.Save("practice_table");
         }},
        {"wallet",
         [](Run& r) {
             OpenMainMenu(r, 0);
             r.Click("Canvas/WalletButton");
             r.Step(1.0);
             r.Save("wallet");
         }},
        AfterTheDeal("registration", SceneNames::PRACTICE_SCENE, 0, 1.0,
                     [](Run&) {
                         if (RegistrationController* form = RegistrationController::Instance.Get())
                             form->OpenRegistration();
                     }),
        AfterTheDeal("registration_sinhala", SceneNames::PRACTICE_SCENE, 1, 1.0,
                     [](Run&) {
                         if (RegistrationController* form = RegistrationController::Instance.Get())
                             form->OpenRegistration();
                     }),
    };
    // The groups are appended in the order they will run.
    StartupShots(shots);
    SettingsShots(shots);
    SearchAndShopShots(shots);
    ShopPurchaseShots(shots);
    SeatNameShots(shots);
    OnlineTableShots(shots);
    FriendsRoomShots(shots);
    MotionShots(shots);
    return shots;
}

}  // namespace

// Reads the options, sets up preferences, random numbers and a world, then runs the chosen shots
// in it. The exit code is 2 for bad arguments, 1 if the graphics cannot open or a shot counted a
// failure, and 0 otherwise.
int main(int argc, char** argv) {
    // The final 0 keeps a value that is already in the environment, so another driver can be
    // picked from the shell. Both must be set before the graphics open, when SDL reads them.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs::path out = "build/screenshots";
    int width = 540, height = 960;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value, such as a final "--out", fails this test and falls through
        // to the usage message.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            // Both numbers must be read: "1280x720" gives two and passes, "1280" gives one and is
            // refused.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 90 || height < 160) {
                std::fprintf(stderr, "zuv-screens: --size wants WxH, at least 90x160\n");
                return 2;
            }
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "usage: zuv-screens [--out DIR] [--size WxH] [SHOT...]\n");
            return 2;
        } else {
            wanted.push_back(arg);
        }
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    // The process id gives each run a folder of its own, so runs side by side do not share
    // preferences and the player's own are left alone.
    const fs::path data = fs::temp_directory_path() / ("zuv-screens-" + std::to_string(::getpid()));
    fs::create_directories(data, ec);
    PlayerPrefs::Open(data);
    // A fixed seed makes the deals repeat from run to run. It is set once, not per shot, so the
    // cards in a picture can depend on which shots ran before it.
    Random::Seed(7);

    int failures = 0;
    {
        // This scope ends the world before the preferences are closed and their folder is removed,
        // as the game's objects may still use them while shutting down.
        World world;
        Graphics& gfx = world.Service<Graphics>();
        if (!gfx.Open({"zuv-screens", width, height, false, true, kPortraitAspect})) return 1;
        // The interface is laid out to the picture's area, not the whole window, which differ when
        // there are bars. It is read afresh on each call, so a resize in the middle of a shot is
        // followed.
        UIScreen::SetSizeProvider([&gfx] {
            const PixelRect view = gfx.view();
            return Vec2(static_cast<float>(view.w), static_cast<float>(view.h));
        });
        // Scenes are loaded by name, so all of them must be registered before the first shot runs.
        RegisterAllScenes();
        RegisterShopScreens();
        Run run{world, gfx, out};
        for (auto& [name, shot] : Shots()) {
            // Without names on the command line nothing is skipped. With them, a name must match
            // in full, and the shots still run in the list's order, each once even if named twice.
            if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
            shot(run);
        }
        // Copied out because `run` ends with this scope, while the exit code is decided after it.
        failures = run.failures;
        world.Quit();
    }
    PlayerPrefs::Close();
    fs::remove_all(data, ec);
    return failures == 0 ? 0 : 1;
}
