#include "Scenes/Prefabs/TableWidgets.h"

#include <algorithm>

#include "Engine/Core/SceneBuild.h"
#include "Engine/Core/Tween.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/UI/LocalizationTables.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {
namespace table {

// An empty name means no sprite is wanted, so it skips the lookup.
const Sprite* Art(const std::string& name) { return name.empty() ? nullptr : Resources::Get().GetSprite(name); }

GameObject* Box(const std::string& name, GameObject* parent, Place place) {
    GameObject* g = CreateUIObject(name, parent);
    RectTransform* rt = g->GetComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the box's real size and does not follow the
    // parent's.
    rt->anchorMin = rt->anchorMax = place.anchor;
    rt->anchoredPosition = place.pos;
    rt->sizeDelta = place.size;
    return g;
}

GameObject* FullBox(const std::string& name, GameObject* parent) {
    GameObject* g = CreateUIObject(name, parent);
    g->GetComponent<RectTransform>()->Stretch();
    return g;
}

Image* Picture(const std::string& name, GameObject* parent, Place place, const Sprite* sprite, Color color) {
    auto* image = Box(name, parent, place)->AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    // Aspect is kept only when a sprite is given now; a caller that assigns one later must turn
    // preserveAspect on itself if it needs it.
    image->preserveAspect = sprite != nullptr;
    return image;
}

Image* Panel(const std::string& name, GameObject* parent, Place place, const std::string& sprite, Color color) {
    Image* image = Picture(name, parent, place, Art(sprite), color);
    image->type = Image::Type::Sliced;
    // Undoes Picture's setting, because a nine-sliced panel has to stretch to its whole box.
    image->preserveAspect = false;
    return image;
}

Image* Dim(GameObject* parent, float alpha) {
    auto* image = FullBox("Dim", parent)->AddComponent<Image>();
    image->color = Color{0, 0, 0, alpha};
    return image;
}

Text* Label(const std::string& name, GameObject* parent, Place place, const std::string& text, int fontSize,
            Color color, TextAnchor alignment) {
    auto* label = Box(name, parent, place)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

LocalizedText* Localize(Text* label, const std::string& key) {
    for (const TranslationRow& row : TranslationRows())
        if (row.key == key) label->text = std::string(row.english);
    // The key is in place before the label wakes, so one made during play shows the current language at once.
    SceneBuild build;
    auto* localized = label->gameObject()->AddComponent<LocalizedText>();
    localized->key = key;
    localized->textComp = label;
    return localized;
}

LocalizedText* KeyLabel(const std::string& name, GameObject* parent, Place place, const std::string& key,
                        int fontSize, Color color, TextAnchor alignment) {
    return Localize(Label(name, parent, place, key, fontSize, color, alignment), key);
}

Button* MakeButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite) {
    Image* face = Panel(name, parent, place, sprite);
    auto* button = face->gameObject()->AddComponent<Button>();
    // The face doubles as the button's target graphic and keeps its raycast on, while captions and
    // icons turn theirs off so that presses reach the face.
    button->targetGraphic = face;
    return button;
}

Button* TextButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
                   const std::string& key, int fontSize) {
    Button* button = MakeButton(name, parent, place, sprite);
    Text* caption = Label("Label", button->gameObject(), {{0.5f, 0.5f}, {0, 4}, place.size}, key, fontSize);
    Localize(caption, key);
    FitCaption(caption);
    return button;
}

Button* IconButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
                   const std::string& icon) {
    Button* button = MakeButton(name, parent, place, sprite);
    // The icon takes 62 percent of the button, so a 110 button shows one of about 68.
    Image* picture = Picture("Icon", button->gameObject(), {{0.5f, 0.5f}, {0, 0}, place.size * 0.62f}, Art(icon));
    picture->raycastTarget = false;
    return button;
}

void FitCaption(Text* caption) {
    // Room on either side of the caption: a tenth of the button's width, at least 14 units.
    RectTransform* rt = caption->rectTransform();
    const float inset = std::max(14.0f, rt->sizeDelta.x * 0.1f);
    rt->sizeDelta.x = std::max(1.0f, rt->sizeDelta.x - 2 * inset);
    ShrinkToFit(caption, caption->fontSize * 2 / 3);
}

void ShrinkToFit(Text* label, int smallest) {
    SceneBuild build;
    auto* fit = label->gameObject()->AddComponent<CaptionFit>();
    fit->caption = label;
    fit->largest = label->fontSize;
    fit->smallest = std::clamp(smallest, 1, label->fontSize);
}

void FitName(Text* label, int lines) {
    ShrinkToFit(label, label->fontSize / 3);
    label->GetComponent<CaptionFit>()->lines = lines;
}

}  // namespace table

void CaptionFit::LateUpdate() {
    Text* text = caption.Get();
    if (!text) return;
    const bool refitted = Fit(text);
    RectTransform* plate = backdrop.Get();
    if (!plate) return;
    if (refitted) {
        // Around its longest line: one unwrapped line, or the rect's width once it wraps.
        const float width = text->rectTransform()->rect().width;
        const float wide = std::min(text->Measure(0, fittedScale_).x, width) + kBackdropPadding.x;
        const float high = text->Measure(width, fittedScale_).y + kBackdropPadding.y;
        plate->sizeDelta = {wide, high};
    }
    const Vec3 grown = text->transform().localScale;
    if (plate->transform().localScale != grown) plate->transform().localScale = grown;
}

bool CaptionFit::Fit(Text* text) {
    float width = text->rectTransform()->rect().width;
    // Measured as drawn: at the canvas's pixels to a unit.
    const Canvas* canvas = text->rectTransform()->rootCanvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    if (text->text == fittedText_ && text->font == fittedFont_ && width == fittedWidth_ && scale == fittedScale_)
        return false;
    fittedText_ = text->text;
    fittedFont_ = text->font;
    fittedWidth_ = width;
    fittedScale_ = scale;
    const auto measure = [text, scale](float maxWidth) { return text->Measure(maxWidth, scale); };
    text->fontSize = largest;
    // The glyphs' pixel rounding still differs a little from line to line, so the text is fitted
    // a few percent inside the rect, or it would wrap where it should not.
    const float natural = measure(0).x;
    width *= 0.95f;
    if (natural <= width || natural <= 0) return true;
    if (lines > 1) {
        // The widest word on a line of its own: a word wider than the rect would be broken.
        const auto widestWord = [text, &measure] {
            const std::string whole = text->text;
            float widest = 0;
            for (size_t from = 0; from <= whole.size();) {
                const size_t to = std::min(whole.find(' ', from), whole.size());
                text->text = whole.substr(from, to - from);
                widest = std::max(widest, measure(0).x);
                from = to + 1;
            }
            text->text = whole;
            return widest;
        };
        // The largest size whose wrapped lines (at most `lines`, no word broken) fit the rect,
        // down to two thirds.
        const float height = text->rectTransform()->rect().height;
        for (int size = largest; size >= std::max(smallest, largest * 2 / 3); --size) {
            text->fontSize = size;
            const Vec2 block = measure(width);
            const float line = measure(0).y;  // unwrapped, one line high
            if (block.x <= width && block.y <= height && block.y <= line * static_cast<float>(lines) + 1 &&
                widestWord() <= width)
                return true;
        }
        text->fontSize = largest;
    }
    // Widths grow with the font size; start from the proportional size and step down to be sure.
    int size = std::max(smallest, static_cast<int>(static_cast<float>(largest) * width / natural));
    text->fontSize = size;
    while (size > smallest && measure(0).x > width) text->fontSize = --size;
    return true;
}

void TablePopIn::OnEnable() {
    // The scale is reset first because the tween starts from the current value; without this, a
    // second opening would run from 1 to 1 and show no motion. OutBack overshoots slightly before
    // it settles at 1.
    transform().localScale = Vec3{0, 0, 0};
    DOScale(transform(), 1.0f, duration).SetEase(Ease::OutBack);
}

// Runs after the frame's Update calls. If either reference is empty, the image keeps its last
// state.
void TableLottieView::LateUpdate() {
    LottiePlayer* p = player.Get();
    RawImage* image = view.Get();
    if (!p || !image) return;
    const bool visible = p->isVisible() && p->isLoaded();
    image->texture = visible ? p->texture() : nullptr;
    // The second test covers a visible, loaded player that has no texture to show.
    image->SetEnabled(visible && image->texture != nullptr);
}

}  // namespace zuv
