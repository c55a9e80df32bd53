/*
 * Builds the settings panel in code and hands its widgets to a `SettingsPanelController` on the
 * root. `Fill` does the whole job for both entry points: the template runs it on a fresh copy, and
 * `BuildSettingsPanel` runs it on a root it makes itself. It lays the board down first, then the
 * terms panel, the logout confirmation and the busy cover, because later siblings draw over
 * earlier ones.
 */
#include "Scenes/Prefabs/SettingsPanel.h"

#include "Engine/Core/SceneBuild.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/Prefabs/TermsPanel.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/SettingsPanelController.h"
#include "Scripts/UI/TermsPanelController.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
// Captions are 420 wide, so around -190 they span -400 to 20, inside the board's left edge at
// -450. A 200 wide switch around 235 spans 135 to 335, clear of the captions.
constexpr float kLabelX = -190;
constexpr float kControlX = 235;

/// A row's caption on the left of the board.
void RowLabel(GameObject* board, const char* name, float y, const char* key) {
    KeyLabel(name, board, {kCentre, {kLabelX, y}, {420, 96}}, key, 48, kInk, TextAnchor::MiddleLeft);
}

/// A switch: a dark track that takes the taps and a knob that slides between -40 and +40.
Button* Switch(GameObject* board, const char* name, float y, Image** knob) {
    // `knob` must point to a valid pointer; it receives the handle so that the caller can store
    // it. The knob is built at +40, the right-hand end. With half of its 76 width it reaches 78
    // from the centre, which leaves 22 of track beyond it.
    Button* track = MakeButton(name, board, {kCentre, {kControlX, y}, {200, 88}}, "ui/panel_dark");
    Image* handle = Picture("Handle", track->gameObject(), {kCentre, {40, 0}, {76, 76}}, Art("ui/panel_light"));
    handle->preserveAspect = false;
    // Without this the knob would catch taps meant for the track's button beneath it.
    handle->raycastTarget = false;
    *knob = handle;
    return track;
}

Dropdown* LanguageChoice(GameObject* board, float y) {
    Image* face = Panel("LanguageDropdown", board, {kCentre, {kControlX, y}, {240, 92}}, "ui/input_field");
    auto* dropdown = face->gameObject()->AddComponent<Dropdown>();
    dropdown->targetGraphic = face;
    // The caption sits 18 left of centre to leave the right end of the face to the arrow.
    dropdown->captionText = Label("Label", face->gameObject(), {kCentre, {-18, 0}, {160, 92}}, "Eng", 42, kInk);
    Label("Arrow", face->gameObject(), {kCentre, {84, 2}, {50, 92}}, "\xE2\x80\xBA", 54, kInk);  // "›"
    // List rows are as tall as the closed control, which is also 92.
    dropdown->itemHeight = 92;
    dropdown->itemTextColor = kInk;
    return dropdown;
}

/// A yes/no board over a dim layer, hidden until the panel asks.
void BuildConfirmation(GameObject* root, SettingsPanelController* settings) {
    GameObject* overlay = FullBox("ConfirmationOverlay", root);
    Dim(overlay, 0.6f);
    GameObject* board = Panel("ConfirmationBoard", overlay, {kCentre, {0, 0}, {820, 560}}, "ui/panel_light")->gameObject();
    // The message starts with the logout key. The controller keeps the localizer, not the bare
    // text, so the key can be changed later.
    settings->confirmMessageLocalizer = KeyLabel("Message", board, {kCentre, {0, 95}, {740, 230}}, "pop_logout", 48, kInk);
    Button* yes = MakeButton("YesButton", board, {kCentre, {-180, -160}, {300, 124}}, "ui/button_danger");
    Label("Label", yes->gameObject(), {kCentre, {0, 4}, {300, 124}}, "Yes", 46);
    Button* no = MakeButton("NoButton", board, {kCentre, {180, -160}, {300, 124}}, "ui/button_secondary");
    Label("Label", no->gameObject(), {kCentre, {0, 4}, {300, 124}}, "No", 46);
    settings->confirmationOverlay = overlay;
    settings->confirmationBoard = board;
    settings->confirmYesBtn = yes;
    settings->confirmNoBtn = no;
    // Hidden last; the controller already holds pointers to the overlay and its buttons, so it can
    // reach them while they are inactive.
    overlay->SetActive(false);
}

void Fill(GameObject& root) {
    RectTransform::Of(&root)->Stretch();
    Dim(&root, 0.6f);
    GameObject* board = Panel("Board", &root, {kCentre, {0, 0}, {900, 1240}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {{0.5f, 1}, {0, -105}, {640, 110}}, "menu_settings", 66, kInk);
    // The controller joins the root before its fields are filled, so `Fill` has to run where
    // waking is held back, as `BuildSettingsPanel` does with its scope.
    auto* settings = root.AddComponent<SettingsPanelController>();
    settings->closeButton = IconButton("CloseButton", board, {{1, 1}, {-85, -85}, {110, 110}}, "ui/button_danger",
                                       "icons/icon_close");

    // One variable serves both switches, so each handle must be copied to its field before the
    // next `Switch` call overwrites it. The rows below step down by 140: 330, 190, 50, -90.
    Image* knob = nullptr;
    RowLabel(board, "MusicLabel", 330, "lbl_music");
    settings->musicSwitchBtn = Switch(board, "MusicSwitch", 330, &knob);
    settings->musicHandle = knob;
    RowLabel(board, "SoundLabel", 190, "lbl_sound");
    settings->soundSwitchBtn = Switch(board, "SoundSwitch", 190, &knob);
    settings->soundHandle = knob;
    RowLabel(board, "LanguageLabel", 50, "lbl_language");
    settings->languageDropdown = LanguageChoice(board, 50);
    RowLabel(board, "ProvinceLabel", -90, "lbl_province");
    // Moved 50 left because it is wider than the dropdown: 185 + 170 puts its right edge at 355,
    // the same as the dropdown's 235 + 120.
    settings->provinceButton = TextButton("ProvinceButton", board, {kCentre, {kControlX - 50, -90}, {340, 92}},
                                          "ui/button_secondary", "settings_change", 36);

    // The terms are English whatever the language, and so is their button.
    Button* terms = MakeButton("TermsButton", board, {kCentre, {0, -260}, {640, 110}}, "ui/button_secondary");
    Label("Label", terms->gameObject(), {kCentre, {0, 4}, {640, 110}}, "Terms of Use", 44);
    settings->termsButton = terms;
    settings->logoutBtn = TextButton("LogoutButton", board, {kCentre, {0, -430}, {640, 124}}, "ui/button_danger",
                                     "lbl_logout", 48);

    settings->termsPanel = BuildTermsPanel(&root);
    BuildConfirmation(&root, settings);

    // Made last so that it covers the board, the terms and the confirmation alike while the panel
    // is busy.
    GameObject* busy = FullBox("LoadingOverlay", &root);
    Dim(busy, 0.75f);
    Label("Dots", busy, {kCentre, {0, 0}, {400, 120}}, ". . .", 80, kCream);
    settings->loadingOverlay = busy;
    busy->SetActive(false);
}

}  // namespace

Template SettingsPanelTemplate() { return {"SettingsPanel", Fill}; }

SettingsPanelController* BuildSettingsPanel(GameObject* parent) {
    // One build scope, so the controllers wake with their fields in place.
    SceneBuild build;
    GameObject* root = CreateUIObject("SettingsPanel", parent);
    Fill(*root);
    return root->GetComponent<SettingsPanelController>();
}

}  // namespace zuv
