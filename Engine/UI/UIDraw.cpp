/*
 * Measures and draws labels and images, and joins the canvases to the 2D renderer as a layer.
 * `Render` compares a digest of what is on screen with the previous one and marks the renderer
 * dirty when it differs; `DrawLayer` walks the same layers and graphics in the same order and
 * draws them. A new field that a `Draw` method reads therefore has to enter `Signature` too, or
 * changing it alone would not cause a redraw. Measuring, drawing and caret placement share
 * `StyleOf`, so that they agree on font size and spacing.
 */
#include <cmath>
#include <functional>
#include <string_view>

#include "Engine/Core/Digest.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Utf8.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/Texture.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasRenderer.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace zuv {
namespace {

TextAlign HorizontalOf(TextAnchor a) {
    switch (static_cast<int>(a) % 3) {
        case 1: return TextAlign::Center;
        case 2: return TextAlign::Right;
        default: return TextAlign::Left;
    }
}

/// The label's style at its drawn size; white, since the colour tints the cached texture.
TextStyle StyleOf(const Text& t, float pixelsPerUnit, float rectWidthUnits) {
    TextStyle s;
    s.font = t.font;
    // Rounded to whole pixels, and at least 1: size 36 at 0.5 pixels a unit gives 18, while at
    // 0.01 it would round to 0.
    s.pixelSize = std::max(1, static_cast<int>(std::lround(t.fontSize * pixelsPerUnit)));
    s.align = HorizontalOf(t.alignment);
    s.lineSpacing = t.lineSpacing;
    // Leaves `wrapWidth` at its default for overflowing text or when no width is given. The width
    // is cut, not rounded, so that a line can't be wrapped wider than the rect: 100.5 units at 1.5
    // give 150 pixels, not 151.
    if (t.horizontalOverflow == HorizontalWrapMode::Wrap && rectWidthUnits > 0)
        s.wrapWidth = std::max(1, static_cast<int>(rectWidthUnits * pixelsPerUnit));
    return s;
}

/// Where a block `size` big sits in `area` for an anchor.
Vec2 Place(const RectF& area, Vec2 size, TextAnchor a) {
    const int i = static_cast<int>(a);
    // Screen y points down, so row 0 of the anchors is the top. A block larger than the area gives
    // a negative remainder and sticks out on the side away from the anchor, or on both sides when
    // centred.
    const float fx = static_cast<float>(i % 3) * 0.5f, fy = static_cast<float>(i / 3) * 0.5f;
    return {area.x + (area.w - size.x) * fx, area.y + (area.h - size.y) * fy};
}

}  // namespace

// ---- Text measurement and drawing ----

namespace {
Text::Measurer& CustomMeasurer() {
    // Created on first use, so it can be set or read during static initialisation.
    static Text::Measurer m;
    return m;
}
}  // namespace

void Text::SetMeasurer(Measurer measurer) { CustomMeasurer() = std::move(measurer); }

Vec2 Text::Measure(float maxWidth) const { return Measure(maxWidth, 1); }

Vec2 Text::Measure(float maxWidth, float pixelsPerUnit) const {
    // A custom measurer goes round both the cache and the check for empty text, and it is not told
    // `pixelsPerUnit`.
    if (const Measurer& m = CustomMeasurer()) return m(*this, maxWidth);
    if (text.empty() || pixelsPerUnit <= 0) return {0, 0};
    MeasuredOf& memo = measured_;
    // The cached sizes are valid for one set of inputs; any difference drops them all. Whatever
    // else comes to affect the measured size must join both this test and the copies below. The
    // cache is written from a const method, so one label must not be measured on two threads at
    // once.
    if (memo.text != text || memo.font != font || memo.fontSize != fontSize || memo.alignment != alignment ||
        memo.horizontalOverflow != horizontalOverflow || memo.lineSpacing != lineSpacing) {
        memo.text = text;
        memo.font = font;
        memo.fontSize = fontSize;
        memo.alignment = alignment;
        memo.horizontalOverflow = horizontalOverflow;
        memo.lineSpacing = lineSpacing;
        memo.count = memo.next = 0;
    }
    // Exact float comparison is enough: a near miss merely costs another layout.
    for (size_t i = 0; i < memo.count; ++i)
        if (memo.sizes[i].maxWidth == maxWidth && memo.sizes[i].pixelsPerUnit == pixelsPerUnit)
            return memo.sizes[i].size;
    const TextLayout layout = LayoutText(text, StyleOf(*this, pixelsPerUnit, maxWidth));
    // The layout is in pixels, the result in canvas units: 90 pixels at 1.5 a unit give 60.
    const Vec2 size{static_cast<float>(layout.width) / pixelsPerUnit,
                    static_cast<float>(layout.height) / pixelsPerUnit};
    memo.sizes[memo.next] = {maxWidth, pixelsPerUnit, size};
    // The slots are reused in a ring: a fifth size overwrites slot 0, the oldest, while `count`
    // stays at 4.
    memo.next = (memo.next + 1) % memo.sizes.size();
    memo.count = std::min(memo.count + 1, memo.sizes.size());
    return size;
}

void Text::Draw(UIDrawContext& ctx) const {
    if (text.empty()) return;
    RectTransform* rt = rectTransform();
    const UIAffine map = rt->localToCanvas();
    if (map.scale.x == 0 || map.scale.y == 0) return;
    const UIRect local = rt->rect();
    const TextureRef tex = ctx.renderer.RenderText(text, StyleOf(*this, ctx.scaleFactor, local.width));
    if (!tex) return;
    // The texture is made at the unscaled size and stretched by the object's scale.
    const RectF area = ctx.ToScreen(map.Apply(local));
    // The absolute value keeps the size positive, so a negative scale doesn't mirror the text.
    const Vec2 size{tex->width() * std::fabs(map.scale.x), tex->height() * std::fabs(map.scale.y)};
    const Vec2 at = Place(area, size, alignment);
    ctx.renderer.DrawTexture(*tex, {at.x, at.y, size.x, size.y}, EffectiveColor());
}

// ---- Images ----

void Image::Draw(UIDrawContext& ctx) const {
    RectTransform* rt = rectTransform();
    const UIAffine map = rt->localToCanvas();
    const RectF dst = ctx.ToScreen(map.Apply(DrawnRect()));
    if (dst.empty()) return;
    const Color c = EffectiveColor();
    const Texture* tex = sprite ? ctx.renderer.SpriteTexture(*sprite) : nullptr;
    // An image without a sprite is a plain rectangle in its colour. One whose sprite yields no
    // texture draws nothing, so no solid block shows in its place.
    if (!tex) {
        if (!sprite) ctx.renderer.FillRect(dst, c);
        return;
    }
    if (type == Type::Sliced && sprite->hasBorder()) {
        const SliceBorder border{sprite->borderLeft, sprite->borderTop, sprite->borderRight, sprite->borderBottom};
        ctx.renderer.DrawNineSlice(*tex, dst, border, c, pixelsPerUnitMultiplier * ctx.scaleFactor * std::fabs(map.scale.x));
    } else {
        ctx.renderer.DrawTexture(*tex, dst, c);
    }
}

void RawImage::Draw(UIDrawContext& ctx) const {
    if (!texture) return;
    const RectF dst = ctx.ToScreen(rectTransform()->canvasRect());
    if (dst.empty()) return;
    ctx.renderer.DrawTexture(*texture, dst, EffectiveColor(), {uvRect.x, uvRect.y, uvRect.width, uvRect.height});
}

// ---- CanvasRenderer ----

CanvasRenderer::CanvasRenderer() : world_(&World::Current()) { world_->AddSystem(this); }

CanvasRenderer::~CanvasRenderer() {
    world_->RemoveSystem(this);
    // `joined_` is compared but not dereferenced, since the renderer it points to may be gone or
    // replaced. The layer is removed only from the renderer it joined.
    if (Renderer2D* r = Renderer2D::Current(); r && r == joined_) r->RemoveLayer(this);
}

bool CanvasRenderer::CaretVisible() const {
    // Visible during the first half of each period of two blinks.
    return std::fmod(world_->clock.unscaledTime, 2 * kCaretBlink) < kCaretBlink;
}

InputField* CanvasRenderer::Focused() {
    if (GameObject* sel = EventSystem::current().currentSelectedGameObject())
        if (auto* f = sel->GetComponent<InputField>(); f && f->isFocused()) return f;
    return nullptr;
}

double CanvasRenderer::SecondsUntilDue(const Clock& clock) const {
    if (!Focused()) return kNoDeadline;
    // Time until the caret next flips. If the blink were 0.5 s, a time of 1.2 s would leave 0.3 s;
    // the epsilon lands just past the boundary, so that the flip has happened by then. Without a
    // focused field nothing here needs a timed wake-up.
    return kCaretBlink - std::fmod(clock.unscaledTime, kCaretBlink) + kTimeEpsilon;
}

void CanvasRenderer::Render() {
    Renderer2D* r = Renderer2D::Current();
    if (!r) return;
    r->AddLayer(this);  // no-op once joined; joins again after the window reopens
    joined_ = r;
    const uint64_t sig = Signature();
    if (sig != lastSignature_) {
        lastSignature_ = sig;
        r->MarkDirty();
    }
}

uint64_t CanvasRenderer::Signature() const {
    Digest d;
    d.Add(UIScreen::Size());
    std::vector<Graphic*> graphics;
    for (Canvas* layer : EventSystem::current().Layers()) {
        graphics.clear();
        EventSystem::CollectGraphics(layer, graphics);
        for (const Graphic* g : graphics) {
            // The graphic's pointer makes the digest depend on which graphics are drawn and in
            // what order, even when their rects and colours are equal.
            d.Add(g->rectTransform()->canvasRect(), g->EffectiveColor(), g);
            if (const auto* t = dynamic_cast<const Text*>(g))
                d.Add(t->text, t->font, t->fontSize, t->alignment, t->horizontalOverflow, t->verticalOverflow,
                      t->lineSpacing);
            else if (const auto* i = dynamic_cast<const Image*>(g))
                d.Add(i->sprite, i->type, i->preserveAspect, i->pixelsPerUnitMultiplier);
            else if (const auto* r = dynamic_cast<const RawImage*>(g))
                d.Add(r->texture.get(), r->uvRect);
        }
    }
    // Including the visibility makes each blink change the digest and so cause a redraw.
    if (InputField* f = Focused()) d.Add(f->caretPosition(), CaretVisible());
    return d.h;
}

void CanvasRenderer::DrawLayer(Renderer2D& renderer) {
    const float screenH = UIScreen::Size().y;
    InputField* focused = Focused();

    std::vector<Graphic*> graphics;
    for (Canvas* layer : EventSystem::current().Layers()) {
        UIDrawContext ctx{renderer, layer->scaleFactor(), screenH};
        graphics.clear();
        EventSystem::CollectGraphics(layer, graphics);
        for (const Graphic* g : graphics) {
            // A fully transparent label also skips the caret below.
            if (g->EffectiveColor().a <= 0) continue;
            const std::optional<UIRect> clip = g->ClipRect();
            // Must be matched by the `PopClip` below; the caret is drawn between the two, so it is
            // clipped like its label.
            if (clip) renderer.PushClip(ctx.ToScreen(*clip));
            g->Draw(ctx);
            // The caret follows the focused field's label.
            if (focused && g == focused->textComponent && CaretVisible()) {
                const Text* t = focused->textComponent;
                std::u32string cps;
                utf8::Decode(t->text, cps);
                // The caret counts code points, not bytes: in "né!" position 2 is a prefix of 3
                // bytes. A position past the end takes the whole text, as `substr` limits the
                // count.
                const std::string before = utf8::Encode(std::u32string_view(cps).substr(0, static_cast<size_t>(focused->caretPosition())));
                // Zero width turns wrapping off, so the caret is measured along an unwrapped line.
                const TextStyle style = StyleOf(*t, ctx.scaleFactor, 0);
                const float full = renderer.MeasureText(t->text, style).x;
                const float upto = renderer.MeasureText(before, style).x;
                const RectF area = ctx.ToScreen(t->rectTransform()->canvasRect());
                const float h = t->fontSize * 1.2f * ctx.scaleFactor;
                // The whole text is placed first, then the caret is moved along it by the width of
                // the prefix: in an area 200 wide, centred text of 80 starts at 60, and a prefix
                // of 30 puts the caret at 90.
                const Vec2 at = Place(area, {full, h}, t->alignment);
                renderer.FillRect({at.x + upto, at.y, std::max(1.0f, 2 * ctx.scaleFactor), h}, t->color);
            }
            if (clip) renderer.PopClip();
        }
    }
}

}  // namespace zuv
