#include "Scripts/Core/HandFan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/GameObject.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Scripts/Core/CardObject.h"

namespace zuv {

std::vector<HandFan::Place> HandFan::Lay(int count, int selected, float room) const {
    std::vector<Place> places;
    if (count <= 0) return places;
    if (selected >= count) selected = -1;
    const float middle = (static_cast<float>(count) - 1) / 2;
    // Each card's centre lies `spacing` places out plus its share of the selection's gap, and
    // its turned outline reaches `reach` either side of that centre.
    std::vector<float> spaced(static_cast<size_t>(count)), gap(static_cast<size_t>(count)),
        reach(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const auto i = static_cast<size_t>(j);
        const float b = static_cast<float>(j) - middle;
        spaced[i] = spacing * b;
        gap[i] = selected == -1 || j == selected ? 0.0f : (j < selected ? -selectionGap : selectionGap);
        const float turn = angle * b * kDeg2Rad;
        reach[i] = std::abs(std::cos(turn)) * cardSize.x / 2 + std::abs(std::sin(turn)) * cardSize.y / 2;
    }
    const auto fits = [&](float spacingScale, float gapScale) {
        for (size_t i = 0; i < spaced.size(); ++i)
            if (std::abs(spaced[i] * spacingScale + gap[i] * gapScale) + reach[i] > room - MARGIN) return false;
        return true;
    };
    const auto largest = [](auto&& ok) {
        if (ok(1.0f)) return 1.0f;
        float lo = 0, hi = 1;
        for (int step = 0; step < 24; ++step) (ok((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
        return lo;
    };
    // Too wide for the view: the selection's gap closes first, then the cards draw together.
    float gapScale = largest([&](float g) { return fits(1, g); });
    float spacingScale = 1;
    if (!fits(1, gapScale)) {
        gapScale = 0;
        spacingScale = largest([&](float s) { return fits(s, 0); });
    }
    places.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const auto i = static_cast<size_t>(j);
        const float b = static_cast<float>(j) - middle;
        const float y = -(b * b) * height + (j == selected ? raise : 0.0f);
        places.push_back({Vec3{spaced[i] * spacingScale + gap[i] * gapScale, y, 0}, -(angle * b)});
    }
    return places;
}

void HandFan::MeasureCard(const CardObject& card, float handScale) {
    const SpriteRenderer* renderer = card.spriteRenderer.Get();
    if (renderer && renderer->sprite) cardSize = renderer->sprite->worldSize() * handScale;
}

float HandFan::RoomAround(Vec3 anchor) {
    const Camera* camera = Camera::main();
    if (!camera) return std::numeric_limits<float>::infinity();
    // The view is centred on the camera: its left edge mirrored about the camera is its right.
    const float left = camera->ScreenToWorldPoint(Vec3{0, 0, 0}).x;
    const float right = 2 * camera->transform().position().x - left;
    return std::min(anchor.x - left, right - anchor.x);
}

}  // namespace zuv
