#pragma once
// The orthographic world camera: it looks down the z axis from its object's position and shows
// `orthographicSize` world units from the centre to the top edge of the screen.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Camera : public Behaviour {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::Hex(0x1B3A2B);

    /// The first enabled camera of the loaded scenes, or null.
    static Camera* main();

    /// Conversions between world units and view pixels (origin top-left, y down); the pixel
    /// size is the open window's view, or the given one.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world, int pixelWidth, int pixelHeight) const;
    Vec3 ScreenToWorldPoint(Vec3 screen, int pixelWidth, int pixelHeight) const;
    /// Screen pixels per world unit at a given screen height.
    float PixelsPerUnit(int pixelHeight) const;
};

/// The screen size conversions use when no window is open.
constexpr int kDefaultScreenWidth = 450;
constexpr int kDefaultScreenHeight = 800;

}  // namespace zuv
