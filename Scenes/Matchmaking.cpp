// "Matchmaking": the screen before a match with strangers. The config's `matchmaking_screen`
// picks it: "online" (the default) carries random matchmaking, "offline" the staged search
// against bots.
#include "Engine/Core/Scene.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbySlot.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/RandomMatchmaking.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/MultiplayerLobbyController.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

using namespace table;

namespace {

// Anchor and offset work as a pair: from this anchor the offset counts from the middle of the
// parent, while {0, 1} and {1, 1} below count from its top corners.
constexpr Vec2 kCentre{0.5f, 0.5f};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid however often the scene is built.
const std::vector<std::string>& StagedNames() {
    static const std::vector<std::string> names = {"Kasun", "Nimal", "Dilani", "Ruwan", "Chamari", "Tharindu",
                                                   "Ishara", "Saman", "Nadeesha", "Lahiru", "Sanduni", "Pradeep"};
    return names;
}

/// The offline staged search: both teams' slots, Find Players, the status line, back and sound.
void BuildOfflineSearch(GameObject* canvas) {
    GameObject* screen = FullBox("OfflineSearch", canvas);
    screen->AddComponent<Image>()->sprite = Art("boards/board_green");
    Dim(screen, 0.35f)->raycastTarget = false;

    auto* search = screen->AddComponent<MultiplayerLobbyController>();
    search->provinceDB = ProvinceDB();
    // Must not be empty: the loop below takes back() of this list. AvatarLibrary() yields eight
    // entries, so the opponents start with avatar_7.
    search->avatarLibrary = AvatarLibrary();
    search->nameLibrary = StagedNames();
    search->soundOnSprite = Art("icons/icon_sound_on");
    search->soundOffSprite = Art("icons/icon_sound_off");

    search->backBtn = IconButton("BackButton", screen, {{0, 1}, {100, -100}, {120, 120}}, "ui/button_secondary", "icons/icon_back");
    Button* mute = IconButton("MuteButton", screen, {{1, 1}, {-100, -100}, {120, 120}}, "ui/button_secondary", "icons/icon_sound_on");
    search->muteBtn = mute;
    // Relies on IconButton naming its picture child "Icon"; the result is dereferenced at once, so
    // a rename there has to be matched here.
    search->soundIcon = mute->gameObject()->Find("Icon")->GetComponent<Image>();

    const MatchmakingSlots slots = BuildMatchmakingSlots(screen);
    search->localPlayerSlot = slots.local;
    // Keeps display order: index 0 is the Team A partner (Slot1), 1 and 2 are Team B (Slot2,
    // Slot3).
    search->aiSlots.assign(slots.opponents.begin(), slots.opponents.end());
    // Before the search each opponent shows the last avatar, greyed by its picker look.
    for (LobbySlot* slot : slots.opponents) slot->avatarImage->sprite = search->avatarLibrary.back();

    // No click listener is added here; the controller receives the button itself, as it does for
    // back and mute.
    search->findPlayersBtn =
        TextButton("FindPlayersButton", screen, {kCentre, {0, -640}, {560, 150}}, "ui/button_primary", "mp_mmstart", 54);
    search->statusText = Label("Status", screen, {kCentre, {0, -790}, {960, 70}}, "", 40, kCream);
}

void BuildMatchmaking() {
    BuildTableServices();
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    // Only the exact text "offline" selects the staged search. An empty value or "Offline" with a
    // capital builds the online screen.
    if (AppConfig::Current().matchmaking_screen != "offline") {
        BuildRandomMatchmaking(canvas);
        return;
    }
    BuildOfflineSearch(canvas);
}

}  // namespace

// Passes the builder uncalled, so registering creates no objects.
void RegisterMatchmakingScene() { SceneRegistry::Register(SceneNames::MATCHMAKING, BuildMatchmaking); }

}  // namespace zuv
