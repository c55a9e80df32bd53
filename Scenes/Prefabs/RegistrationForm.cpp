/*
 * Builds the sign-up form: a panel with name and phone fields, a warning line and a submit button,
 * and above it a waiting overlay. The controller goes on the root last and receives the parts;
 * checking the input and reacting to the button are left to it. Both fields come from one helper,
 * which differs only in content type, length limit and where the hint text comes from.
 */
#include "Scenes/Prefabs/RegistrationForm.h"

#include "Engine/Core/SceneBuild.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/RegistrationController.h"

namespace zuv {
namespace {

using table::Place;

constexpr Color kHint{0.55f, 0.57f, 0.62f, 1};
constexpr Color kWarning{0.78f, 0.16f, 0.16f, 1};
constexpr float kFieldWidth = 780;

/// An input field; a `placeholderKey` makes its placeholder follow the language.
InputField* Field(const std::string& name, GameObject* parent, float y, const std::string& placeholder,
                  InputField::ContentType type, int limit, const std::string& placeholderKey = "") {
    Image* frame = table::Panel(name, parent, {{0.5f, 0.5f}, {0, y}, {kFieldWidth, 120}}, "ui/input_field");
    auto* field = frame->gameObject()->AddComponent<InputField>();
    field->targetGraphic = frame;
    field->contentType = type;
    field->characterLimit = limit;
    // Shared by the typed text and the hint, so both start at the same left edge, 30 units inside
    // the frame.
    const Place inner{{0.5f, 0.5f}, {0, 0}, {kFieldWidth - 60, 100}};
    field->textComponent = table::Label("Text", frame->gameObject(), inner, "", 48, table::kInk, TextAnchor::MiddleLeft);
    Text* hint =
        table::Label("Placeholder", frame->gameObject(), inner, placeholder, 44, kHint, TextAnchor::MiddleLeft);
    // Without a key the literal placeholder stays, whatever the language: the phone pattern does
    // this, while the name hint passes an empty text and a key.
    if (!placeholderKey.empty()) table::Localize(hint, placeholderKey);
    field->placeholder = hint;
    return field;
}

}  // namespace

GameObject* BuildRegistrationForm(GameObject* canvas) {
    // Every part exists before the controller wakes and hides the board.
    SceneBuild build;
    GameObject* root = table::FullBox("RegistrationForm", canvas);

    GameObject* panel =
        table::Panel("DetailsPanel", root, {{0.5f, 0.5f}, {0, 60}, {920, 980}}, "ui/panel_light")->gameObject();
    // Every caption comes from the string table, so the form reads in the chosen language.
    table::KeyLabel("Title", panel, {{0.5f, 0.5f}, {0, 375}, {820, 190}}, "details_Title", 64, table::kInk);
    InputField* name =
        Field("UsernameInput", panel, 210, "", InputField::ContentType::Standard, 16, "details_nameinfo");
    table::KeyLabel("PhoneLabel", panel, {{0.5f, 0.5f}, {0, 80}, {kFieldWidth, 70}}, "details_numinfo", 40, table::kInk,
                    TextAnchor::MiddleLeft);
    // The limit of 10 equals the length of the pattern "07XXXXXXXX"; change the two together.
    InputField* phone = Field("PhoneInput", panel, 0, "07XXXXXXXX", InputField::ContentType::Pin, 10);
    Text* warning = table::Label("WarningText", panel, {{0.5f, 0.5f}, {0, -130}, {kFieldWidth, 80}}, "", 36, kWarning);
    Button* submit = table::TextButton("SubmitButton", panel, {{0.5f, 0.5f}, {0, -330}, {600, 140}},
                                       "ui/button_primary", "details_continue", 54);

    // A child of the root, not of the panel, and created after it, so it lies over the whole form.
    // Its dim layer stays a raycast target, unlike the matchmaking screens' backdrops.
    GameObject* overlay = table::FullBox("LoadingOverlay", root);
    table::Dim(overlay, 0.55f);
    // Uses the panel's own offset of 60, which centres the note on it.
    GameObject* note = table::Panel("Note", overlay, {{0.5f, 0.5f}, {0, 60}, {560, 160}}, "ui/toast_panel")->gameObject();
    table::Label("Message", note, {{0.5f, 0.5f}, {0, 0}, {520, 120}}, "Please wait...", 52, table::kCream);

    auto* form = root->AddComponent<RegistrationController>();
    form->detailsPanel = panel;
    // The overlay is still active at this point; hiding it until a request runs is up to the
    // controller.
    form->loadingOverlay = overlay;
    form->usernameInput = name;
    form->phoneInput = phone;
    form->submitButton = submit;
    form->detailsWarningText = warning;
    return root;
}

}  // namespace zuv
