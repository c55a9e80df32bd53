#pragma once
// Draws every canvas over the world through the graphics layer's `Renderer2D`: layers in
// sorting order, graphics in hierarchy order, clipped by their rect masks, with the caret of
// the focused input field. It asks for a redraw only when what it would draw has changed.
#include <cstdint>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Gfx/Renderer2D.h"
#include "Engine/UI/UIRect.h"

namespace zuv {

class Graphic;
class InputField;

/// What a graphic needs to draw itself: the renderer and the map from canvas units to pixels.
struct UIDrawContext {
    Renderer2D& renderer;
    float scaleFactor = 1;
    float screenHeight = 0;

    /// A rect in canvas units (y up) as window pixels (y down).
    RectF ToScreen(const UIRect& r) const {
        return {r.x * scaleFactor, screenHeight - r.yMax() * scaleFactor, r.width * scaleFactor, r.height * scaleFactor};
    }
};

class CanvasRenderer : public WorldService, public EngineSystem, public ScreenLayer {
public:
    CanvasRenderer();
    ~CanvasRenderer() override;

    /// Caret blink half-period, real seconds.
    static constexpr double kCaretBlink = 0.5;

    // EngineSystem: joins the renderer and marks the frame dirty when the UI changed.
    int order() const override { return 900; }
    void Render() override;
    /// While a field has the focus, the caret's next blink.
    double SecondsUntilDue(const Clock& clock) const override;
    // ScreenLayer
    void DrawLayer(Renderer2D& renderer) override;

    /// A digest of everything the UI would draw now.
    uint64_t Signature() const;

private:
    bool CaretVisible() const;
    /// The focused input field, if any.
    static InputField* Focused();
    World* world_;
    Renderer2D* joined_ = nullptr;
    uint64_t lastSignature_ = 0;
};

}  // namespace zuv
