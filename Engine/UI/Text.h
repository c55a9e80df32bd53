#pragma once
// A label: its content, font, size, colour and alignment inside the rect, wrapped to the
// rect's width unless it overflows. Sizes are in canvas units; the graphics layer shapes
// and draws the glyphs.
#include <array>
#include <functional>
#include <string>

#include "Engine/UI/Graphic.h"

namespace zuv {

class FontAsset;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
    std::string text;
    /// Null: the English font.
    const FontAsset* font = nullptr;
    int fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;

    /// The text's laid-out size within `maxWidth` (<= 0: unbounded), in canvas units.
    Vec2 Measure(float maxWidth) const;
    /// The same, laid out as it is drawn at `pixelsPerUnit` (glyphs of whole pixels, hinted),
    /// in canvas units: a small drawing rounds a text wider than its measure at one unit a pixel.
    Vec2 Measure(float maxWidth, float pixelsPerUnit) const;
    float preferredWidth() const { return Measure(0).x; }
    /// The height when wrapped to the current rect width.
    float preferredHeight() const;

    bool HasPreferredSize() const override { return true; }
    float PreferredSize(int axis) const override { return axis == 0 ? preferredWidth() : preferredHeight(); }
    void Draw(UIDrawContext& ctx) const override;

    /// Replaces the font metrics (the graphics layer's text layout) for measuring; null
    /// restores them. For tests that need exact sizes whatever the fonts.
    using Measurer = std::function<Vec2(const Text& text, float maxWidth)>;
    static void SetMeasurer(Measurer measurer);

private:
    // The last few sizes measured, for as long as what they depend on stays the same: a layout
    // asks a label's size every time anything on its canvas moves, and shaping a paragraph
    // again costs far more than comparing it.
    struct Measured {
        float maxWidth = 0, pixelsPerUnit = 0;
        Vec2 size;
    };
    struct MeasuredOf {
        std::string text;
        const FontAsset* font = nullptr;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
        float lineSpacing = 0;
        std::array<Measured, 4> sizes{};
        size_t count = 0, next = 0;
    };
    mutable MeasuredOf measured_;
};

}  // namespace zuv
