/*
 * Puts a dimmed screen with a board on the canvas, where the title and both buttons carry fixed
 * texts rather than localized keys. LanguageButton makes a button and captions it in the font it
 * is given, and BuildLanguageChoice uses it once per language. The buttons come back without
 * listeners, so a click does nothing until the caller binds them.
 */
#include "Scenes/Prefabs/LanguageChoice.h"

#include "Engine/Gfx/FontAsset.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scenes/Prefabs/TableWidgets.h"

namespace zuv {

using namespace table;

namespace {

/// A button captioned with a fixed text in a fixed font: a language's own name.
Button* LanguageButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
                       const std::string& caption, const FontAsset& font) {
    Button* button = MakeButton(name, parent, place, sprite);
    Text* label = Label("Label", button->gameObject(), {{0.5f, 0.5f}, {0, 4}, place.size}, caption, 64);
    // The label is given the font's address, not a copy, so the font asset has to outlive the
    // button.
    label->font = &font;
    return button;
}

}  // namespace

LanguageChoiceParts BuildLanguageChoice(GameObject* canvas) {
    LanguageChoiceParts parts;
    parts.panel = FullBox("LanguagePanel", canvas);
    Dim(parts.panel, 0.6f);
    GameObject* board = Panel("Board", parts.panel, {{0.5f, 0.5f}, {0, 0}, {860, 820}}, "ui/panel_light")->gameObject();
    // The player has not chosen yet, so the title is in both languages.
    Label("Title", board, {{0.5f, 1}, {0, -120}, {760, 100}}, "Language", 72, kInk)->font = &FontAsset::English();
    Label("TitleSinhala", board, {{0.5f, 1}, {0, -220}, {760, 100}}, "භාෂාව", 64, kInk)->font = &FontAsset::Sinhala();
    parts.englishButton = LanguageButton("EnglishButton", board, {{0.5f, 0.5f}, {0, -70}, {600, 160}},
                                         "ui/button_primary", "English", FontAsset::English());
    parts.sinhalaButton = LanguageButton("SinhalaButton", board, {{0.5f, 0.5f}, {0, -270}, {600, 160}},
                                         "ui/button_secondary", "සිංහල", FontAsset::Sinhala());
    return parts;
}

}  // namespace zuv
