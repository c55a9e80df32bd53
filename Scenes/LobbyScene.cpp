// The scene "LobbyScene": the friends' room. A choice between creating and joining a room, the
// code entry with six digit boxes fed by one hidden field, the room with its code, four player
// slots and the host's Start, and the ready popup.
#include "Engine/Core/Scene.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/LayoutElement.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/LobbySlotUI.h"

namespace zuv {

using namespace table;

namespace {

constexpr Color kHint{0.55f, 0.57f, 0.62f, 1};
constexpr Color kWarning{0.86f, 0.2f, 0.2f, 1};
constexpr int kDigits = 6;
constexpr float kSlotPitch = 200;                     // from one player slot's top to the next one's
constexpr float kSlotsHeight = 3 * kSlotPitch + 180;  // four slots of 180

using Action = void (FriendsLobbyManager::*)();

// Connects a button to a manager method that takes no arguments. The listener holds a Ref rather
// than a raw pointer, so a click that comes after the manager is gone does nothing.
void Bind(Button* button, Ref<FriendsLobbyManager> manager, Action action) {
    button->onClick.AddListener([manager, action] {
        if (manager) (manager.Get()->*action)();
    });
}

/// One board of the screen, all as wide, so the board keeps its width from step to step.
GameObject* Board(const std::string& name, GameObject* canvas, float y, float height) {
    constexpr float kBoardWidth = 980;
    return Panel(name, canvas, {{0.5f, 0.5f}, {0, y}, {kBoardWidth, height}}, "ui/panel_dark")->gameObject();
}

// A board's texts stand in a column from its top, each as tall as its wrapped lines, so a text
// that wraps to more lines (as Sinhala does) pushes the next part down instead of drawing over
// it. The parts marked `Fixed` keep the places they were given.
void StackFromTop(GameObject* board, float top, float spacing) {
    auto* column = board->AddComponent<VerticalLayoutGroup>();
    column->padding = {0, 0, top, 0};
    column->spacing = spacing;
    column->childAlignment = TextAnchor::UpperCenter;
    column->childControlHeight = true;
    column->childForceExpandWidth = false;
    column->childForceExpandHeight = false;
}

GameObject* Fixed(GameObject* g) {
    g->AddComponent<LayoutElement>()->ignoreLayout = true;
    return g;
}

template <class Part>
Part* Fixed(Part* part) {
    Fixed(part->gameObject());
    return part;
}

void BuildSelection(GameObject* canvas, FriendsLobbyManager* m) {
    GameObject* panel = Board("SelectionPanel", canvas, 60, 1000);
    StackFromTop(panel, 60, 30);
    KeyLabel("Title", panel, {{0.5f, 1}, {0, -110}, {820, 110}}, "mp_play_friends_title", 64, kGold);
    KeyLabel("Description", panel, {{0.5f, 1}, {0, -250}, {800, 140}}, "mp_room_desc", 42, kCream);
    Bind(Fixed(TextButton("CreateButton", panel, {{0.5f, 0.5f}, {0, -130}, {640, 160}}, "ui/button_primary",
                          "mp_create_room", 54)),
         m, &FriendsLobbyManager::OnCreateRoomClicked);
    Bind(Fixed(TextButton("JoinButton", panel, {{0.5f, 0.5f}, {0, -330}, {640, 160}}, "ui/button_secondary",
                          "mp_join_room", 54)),
         m, &FriendsLobbyManager::OnJoinRoomClicked);
    m->selectionPanel = panel;
}

InputField* DigitBox(GameObject* row, int i) {
    // Centres the row on x = 0: with six boxes the offsets run -325, -195, -65, 65, 195, 325,
    // which leaves 20 between boxes 110 wide. The 2.0f matters, because an integer 5 / 2 would
    // give 2 and push the row 65 to the right.
    const float x = (i - (kDigits - 1) / 2.0f) * 130.0f;
    Image* frame = Panel("Digit" + std::to_string(i), row, {{0.5f, 0.5f}, {x, 0}, {110, 140}}, "ui/input_field");
    auto* box = frame->gameObject()->AddComponent<InputField>();
    box->targetGraphic = frame;
    // A box only displays its digit. Being read-only and not interactable, it leaves the typing to
    // the hidden field.
    box->readOnly = true;
    box->interactable = false;
    box->characterLimit = 1;
    box->textComponent = Label("Text", frame->gameObject(), {{0.5f, 0.5f}, {0, 0}, {110, 140}}, "", 72, kInk);
    return box;
}

void BuildCodeEntry(GameObject* canvas, FriendsLobbyManager* m) {
    GameObject* panel = Board("InputPanel", canvas, 60, 1060);
    StackFromTop(panel, 60, 24);
    // The title keeps clear of the back button in the board's corner.
    KeyLabel("Title", panel, {{0.5f, 1}, {0, -110}, {680, 110}}, "mp_join_friends_title", 62, kGold);
    KeyLabel("Description", panel, {{0.5f, 1}, {0, -230}, {840, 110}}, "mp_join_code_desc", 40, kCream);
    GameObject* row = Fixed(Box("CodeRow", panel, {{0.5f, 0.5f}, {0, 20}, {800, 150}}));
    for (int i = 0; i < kDigits; ++i) m->codeInputs.emplace_back(DigitBox(row, i));

    // The field that takes the typing lies invisibly over the boxes, so a tap on them focuses it.
    GameObject* hidden = Fixed(Box("HiddenInput", panel, {{0.5f, 0.5f}, {0, 20}, {800, 150}}));
    auto* catcher = hidden->AddComponent<Image>();
    catcher->color = Color{1, 1, 1, 0};
    auto* field = hidden->AddComponent<InputField>();
    field->targetGraphic = catcher;
    field->contentType = InputField::ContentType::Pin;
    field->characterLimit = kDigits;
    field->textComponent = Label("Text", hidden, {{0.5f, 0.5f}, {0, 0}, {800, 150}}, "", 10, Color{0, 0, 0, 0});
    m->hiddenMasterInput = field;

    m->inputErrorText = Fixed(Label("ErrorText", panel, {{0.5f, 0.5f}, {0, -110}, {860, 70}}, "", 40, kWarning));
    Bind(Fixed(TextButton("SubmitButton", panel, {{0.5f, 0}, {0, 250}, {600, 150}}, "ui/button_primary",
                          "mp_join_action_btn", 52)),
         m, &FriendsLobbyManager::OnSubmitCodeClicked);
    Bind(Fixed(IconButton("BackButton", panel, {{0, 1}, {80, -80}, {110, 110}}, "ui/button_secondary",
                          "icons/icon_back")),
         m, &FriendsLobbyManager::OnBackClicked);
    m->inputPanel = panel;
}

LobbySlotUI* BuildSlot(GameObject* list, int i) {
    GameObject* box =
        Panel("Slot" + std::to_string(i), list, {{0.5f, 1}, {0, -90.0f - i * kSlotPitch}, {880, 180}}, "ui/panel_light")
            ->gameObject();
    auto* slot = box->AddComponent<LobbySlotUI>();
    slot->avatarImage = Picture("Avatar", box, {{0, 0.5f}, {100, 0}, {140, 140}}, Art("avatars/avatar_0"));
    slot->nameText = Label("Name", box, {{0, 0.5f}, {400, 0}, {420, 100}}, "Waiting for player...", 44, kInk,
                           TextAnchor::MiddleLeft);
    Button* role = MakeButton("RoleButton", box, {{1, 0.5f}, {-170, 0}, {290, 110}}, "ui/button_disabled");
    slot->statusButton = role;
    slot->statusImage = role->GetComponent<Image>();
    slot->statusText = Label("Label", role->gameObject(), {{0.5f, 0.5f}, {0, 2}, {290, 110}}, "", 40, kInk);
    FitCaption(slot->statusText.Get());
    Ref<LobbySlotUI> self(slot);
    role->onClick.AddListener([self] {
        if (self) self->OnStatusButtonClicked();
    });
    return slot;
}

void BuildRoom(GameObject* canvas, FriendsLobbyManager* m) {
    GameObject* panel = Board("LobbyPanel", canvas, 40, 1480);
    // The code, the two hints and the slots stand in one column, so wrapped hints move the slots down.
    StackFromTop(panel, 50, 14);
    m->roomCodeDisplay = Label("RoomCode", panel, {{0.5f, 1}, {0, -100}, {860, 100}}, "", 66, kGold);
    KeyLabel("ShareHint", panel, {{0.5f, 1}, {0, -190}, {860, 70}}, "mp_share_id", 38, kCream);
    KeyLabel("FriendsHint", panel, {{0.5f, 1}, {0, -250}, {860, 60}}, "mp_add_friends", 34, kHint);
    GameObject* list = Box("Slots", panel, {{0.5f, 1}, {0, -690}, {900, kSlotsHeight}});
    list->AddComponent<LayoutElement>()->preferredHeight = kSlotsHeight;
    for (int i = 0; i < 4; ++i) m->slots.emplace_back(BuildSlot(list, i));
    Button* start =
        Fixed(TextButton("StartButton", panel, {{0.5f, 0}, {0, 130}, {560, 150}}, "ui/button_primary", "mp_start", 54));
    Bind(start, m, &FriendsLobbyManager::OnInitialStartClicked);
    m->startButton = start->gameObject();
    m->lobbyPanel = panel;
}

// Covers the whole canvas with a dimming layer and puts the board on top; the dimming must come
// before the board, or it would darken the board too.
void BuildReadyPopup(GameObject* canvas, FriendsLobbyManager* m) {
    GameObject* popup = FullBox("ReadyPopup", canvas);
    Dim(popup, 0.6f);
    GameObject* board = Panel("Board", popup, {{0.5f, 0.5f}, {0, 0}, {860, 620}}, "ui/panel_light")->gameObject();
    board->AddComponent<TablePopIn>();
    KeyLabel("Title", board, {{0.5f, 1}, {0, -150}, {760, 120}}, "mp_are_you_ready", 66, kInk);
    // The guests' wait message lies under the Start that only the master client's popup shows.
    KeyLabel("Waiting", board, {{0.5f, 0}, {0, 140}, {760, 150}}, "mp_wait_host_msg", 40, kHint);
    Button* start = TextButton("StartButton", board, {{0.5f, 0}, {0, 140}, {520, 150}}, "ui/button_primary", "mp_lets_start", 54);
    Bind(start, m, &FriendsLobbyManager::OnFinalStartClicked);
    m->popupStartButton = start->gameObject();
    m->readyPopup = popup;
}

// Builds the canvas and the manager first, because the panel builders attach to the one and write
// into the other. Bind also needs the manager to exist when it makes its handle.
void BuildLobbyScene() {
    BuildServices();
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    FullBox("Background", canvas)->AddComponent<Image>()->sprite = Art("boards/board_default");

    auto* m = GameObject::Create("FriendsLobbyManager")->AddComponent<FriendsLobbyManager>();
    m->runnerTemplate = LobbyRunnerTemplate();
    m->lobbyPlayerTemplate = LobbyPlayerTemplate();
    BuildSelection(canvas, m);
    BuildCodeEntry(canvas, m);
    BuildRoom(canvas, m);
    m->statusText = Label("StatusText", canvas, {{0.5f, 0}, {0, 120}, {1000, 80}}, "", 42, kCream);
    Bind(IconButton("ExitButton", canvas, {{0, 1}, {90, -90}, {120, 120}}, "ui/button_danger", "icons/icon_back"), m,
         &FriendsLobbyManager::OnExitToMenuClicked);
    // Built last so that the popup and its dimming lie above the panels, the status line and the
    // exit button.
    BuildReadyPopup(canvas, m);
}

}  // namespace

void RegisterLobbyScene() { SceneRegistry::Register(SceneNames::LOBBY_SCENE, BuildLobbyScene); }

}  // namespace zuv
