#pragma once
// Screen-space canvases drawn over the world. A root canvas covers the screen; its size in
// canvas units is the screen's size divided by the scale factor of its `CanvasScaler`.
// Canvases draw and take presses in sorting order (higher on top), then scene order; a
// nested canvas with `overrideSorting` becomes a layer of its own with its own order.
#include <cstdint>
#include <functional>

#include "Engine/Core/Component.h"
#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/Math.h"

namespace zuv {

class GameObject;
class RectTransform;

/// The view's size in pixels as the UI sees it: from a provider when one is set, else the
/// open window's view (the window without its bars), else the size set by the platform or a test.
class UIScreen : public WorldService {
public:
    static Vec2 Size();
    static void SetSize(Vec2 pixels);
    static void SetSizeProvider(std::function<Vec2()> provider);

private:
    Vec2 size_{450, 800};
    std::function<Vec2()> provider_;
    // The provider's answer for one frame: the window only changes size between frames, and
    // the interface asks for the size many times a frame.
    uint64_t providedFrame_ = 0;
    bool provided_ = false;
    Vec2 providedSize_;
};

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    /// For a nested canvas: draw as a layer of its own at `sortingOrder`.
    bool overrideSorting = false;

    void Awake() override;

    /// No enabled canvas above it.
    bool isRootCanvas() const;
    /// Draws as its own layer: a root canvas, or a nested one with `overrideSorting`.
    bool isLayer() const { return isRootCanvas() || overrideSorting; }
    /// The root canvas this one belongs to (itself when it is a root).
    Canvas* rootCanvas() const;
    /// Screen pixels per canvas unit (the root canvas's scaler decides).
    float scaleFactor() const;
    /// The root canvas's size in canvas units.
    Vec2 size() const;
    /// The order this layer sorts by: its own for layers, else its root's.
    int effectiveSortingOrder() const { return isLayer() ? sortingOrder : rootCanvas()->sortingOrder; }

    /// Lays out every canvas at once (content size fitters and layout groups).
    static void ForceUpdateCanvases();

    /// Draws `g` over everything else of its layer: it and each of its ancestors below the
    /// layer's canvas become their parent's last child. A popup nested inside a panel's sibling
    /// thus comes over a panel opened after it was built.
    static void BringToFront(GameObject* g);
};

enum class ScreenMatchMode {
    /// Blend of width and height matching, in log space, by `matchWidthOrHeight`.
    MatchWidthOrHeight,
    /// The canvas is at least the reference size on both axes.
    Expand,
    /// The canvas is at most the reference size on both axes.
    Shrink,
};

/// Scales a root canvas from the reference resolution to the screen.
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0: match the width, 1: match the height. Half-way by default, so a screen of another
    /// shape keeps the layout in proportion on both axes.
    float matchWidthOrHeight = 0.5f;

    float ScaleFactorFor(Vec2 screen) const;
};

}  // namespace zuv
