/*
 * Converts between world units and view pixels for an orthographic view. The overloads without a
 * size take it from ScreenSize and pass it on, and both directions share PixelsPerUnit, so one
 * undoes the other.
 */
#include "Engine/Gfx/Camera.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"

namespace zuv {

namespace {
void ScreenSize(int& w, int& h) {
    w = kDefaultScreenWidth;
    h = kDefaultScreenHeight;
    if (World* world = World::CurrentOrNull())
        if (Graphics* g = world->FindService<Graphics>(); g && g->isOpen()) {
            const PixelRect view = g->view();
            w = view.w;
            h = view.h;
        }
}
}  // namespace

Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    for (Camera* c : world->FindObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

float Camera::PixelsPerUnit(int pixelHeight) const {
    // The floor keeps a zero or negative size from dividing by zero. Size 5 at 800 pixels gives
    // 800 / 10 = 80 pixels per unit.
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(pixelHeight) / (2 * size);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int w, int h) const {
    const Vec3 eye = gameObject() ? transform().position() : Vec3{};
    const float k = PixelsPerUnit(h);
    // World y goes up and pixel y down, hence the minus: at 450 by 800, k = 80 and the eye at the
    // origin, (1, 1) lands on (305, 320).
    return {w * 0.5f + (world.x - eye.x) * k, h * 0.5f - (world.y - eye.y) * k, world.z - eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, int w, int h) const {
    const Vec3 eye = gameObject() ? transform().position() : Vec3{};
    const float k = PixelsPerUnit(h);
    return {eye.x + (screen.x - w * 0.5f) / k, eye.y - (screen.y - h * 0.5f) / k, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    int w, h;
    ScreenSize(w, h);
    return WorldToScreenPoint(world, w, h);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    int w, h;
    ScreenSize(w, h);
    return ScreenToWorldPoint(screen, w, h);
}

}  // namespace zuv
