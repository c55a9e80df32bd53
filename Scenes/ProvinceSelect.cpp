// "ProvinceSelect": the province screen, a carousel of the province cards with arrows, the
// title and hint, back and sound buttons, and the save button.
#include "Engine/Core/Scene.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/ProvinceCard.h"
#include "Scripts/UI/ProvinceSelector.h"

namespace zuv {

using namespace table;

namespace {

// As an anchor this is the middle of the parent, so the offset written beside it counts from
// there.
constexpr Vec2 kCentre{0.5f, 0.5f};
// Shared by the card's root, frame and cover, which keeps the three aligned when it changes; the
// picture and the name have sizes of their own and must still fit inside it.
constexpr Vec2 kCardSize{440, 540};

/// One province card: a light board with the picture and the name, under a
/// transparency group, with a grey cover for the cards around the focused one.
Template ProvinceCardTemplate() {
    // The function captures nothing and builds every part on the object it is given, so cards made
    // from the template share no parts.
    return {"ProvinceCard", [](GameObject& g) {
                RectTransform* rt = RectTransform::Of(&g);
                rt->sizeDelta = kCardSize;
                auto* card = g.AddComponent<ProvinceCard>();
                card->canvasGroup = g.AddComponent<CanvasGroup>();
                Panel("Frame", &g, {kCentre, {0, 0}, kCardSize}, "ui/panel_light")->raycastTarget = false;
                // Starts without a sprite, as the name below starts empty; `displayImage` and
                // `nameText` are the handles for filling them in per province. With the aspect
                // preserved, a picture that is not 400 x 225 in shape is not stretched.
                Image* picture = Picture("Picture", &g, {kCentre, {0, 60}, {400, 225}}, nullptr);
                picture->preserveAspect = true;
                picture->raycastTarget = false;
                card->displayImage = picture;
                card->nameText = Label("Name", &g, {kCentre, {0, -160}, {420, 90}}, "", 52, kInk);
                // Added after the picture and the name so that it lies over both; the alpha of
                // 0.45 lets them show through.
                GameObject* cover = Panel("Cover", &g, {kCentre, {0, 0}, kCardSize}, "ui/panel_dark", Color{1, 1, 1, 0.45f})
                                        ->gameObject();
                cover->GetComponent<Image>()->raycastTarget = false;
                card->blurOverlay = cover;
            }};
}

// The offset of 40 is the same as the carousel strip's in `BuildProvinceSelect`, which keeps the
// arrows level with the cards; move the two together.
Button* ArrowButton(const char* name, GameObject* parent, float x, const char* icon) {
    return IconButton(name, parent, {kCentre, {x, 40}, {130, 130}}, "ui/button_secondary", icon);
}

void BuildProvinceSelect() {
    BuildServices();

    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    FullBox("Background", canvas)->AddComponent<Image>()->sprite = Art("boards/board_default");
    // The dimming spans the canvas, so it must not catch the presses meant for the controls.
    Dim(canvas, 0.25f)->raycastTarget = false;

    // The selector sits on an object of its own and is only handed references here; no button is
    // bound in this function.
    auto* selector = GameObject::Create("ProvinceSelector")->AddComponent<ProvinceSelector>();
    selector->backBtn = IconButton("BackButton", canvas, {{0, 1}, {110, -110}, {120, 120}}, "ui/button_secondary",
                                   "icons/icon_back");
    selector->muteBtn = IconButton("SoundButton", canvas, {{1, 1}, {-110, -110}, {120, 120}}, "ui/button_secondary",
                                   "icons/icon_sound_on");
    // Relies on `IconButton` naming its picture child "Icon"; the selector needs that image to
    // swap the two sprites below.
    selector->soundIcon = selector->muteBtn->gameObject()->Find("Icon")->GetComponent<Image>();
    selector->soundOnSprite = Art("icons/icon_sound_on");
    selector->soundOffSprite = Art("icons/icon_sound_off");

    GameObject* header = Panel("Header", canvas, {{0.5f, 1}, {0, -390}, {960, 300}}, "ui/panel_dark")->gameObject();
    KeyLabel("Title", header, {kCentre, {0, 50}, {900, 130}}, "mp_prvtitle", 50, kGold);
    KeyLabel("Info", header, {kCentre, {0, -70}, {900, 100}}, "mp_prvinfo", 32, kCream);

    // The cards sit in a strip through the middle; the container slides to focus one.
    GameObject* strip = Box("Carousel", canvas, {kCentre, {0, 40}, {1080, 760}});
    // A container of zero size is a bare point in the middle of the strip, so sliding it moves all
    // its cards together.
    selector->cardContainer = Box("Cards", strip, {kCentre, {0, 0}, {0, 0}});
    selector->cardTemplate = ProvinceCardTemplate();
    selector->provinceDB = ProvinceDB();
    selector->leftBtn = ArrowButton("LeftButton", canvas, -450, "icons/icon_chevron_left");
    selector->rightBtn = ArrowButton("RightButton", canvas, 450, "icons/icon_chevron_right");

    selector->saveBtn = TextButton("SaveButton", canvas, {{0.5f, 0}, {0, 300}, {600, 150}}, "ui/button_primary",
                                   "mp_prvstart", 58);
}

}  // namespace

// Only stores the builder under the scene's name; nothing is created until the registry runs it.
void RegisterProvinceSelectScene() { SceneRegistry::Register(SceneNames::PROVINCE_SELECT, BuildProvinceSelect); }

}  // namespace zuv
