#pragma once
// The local player's hand as a fan around its seat: each card a place further from the middle
// lies `spacing` further out, turned by `angle` and lowered along a parabola; a selected card
// is raised and the cards on either side move away from it. Where that fan would run past a
// side of the view, the selection's gap closes first and then the cards draw together, so
// that every card stays whole on screen.
#include <vector>

#include "Engine/Core/Math.h"

namespace zuv {

class CardObject;

class HandFan {
public:
    float spacing = 0.8f;
    /// Degrees of turn per place from the middle (clockwise to the right).
    float angle = 5.0f;
    float height = 0.05f;
    float selectionGap = 0.5f;
    float raise = 0.5f;
    /// One card's size in world units as it lies in the hand.
    Vec2 cardSize{1.44f, 2.016f};

    /// Room kept between the outermost card and the view's side, world units.
    static constexpr float MARGIN = 0.1f;

    struct Place {
        Vec3 offset;
        /// The card's turn about z, degrees.
        float angle = 0;
    };

    /// The places of a hand of `count` cards, `selected` raised (-1: none), relative to the
    /// seat's anchor, with at most `room` world units between the anchor and either side.
    std::vector<Place> Lay(int count, int selected, float room) const;

    /// Takes `cardSize` from a card's picture shown at `handScale` (kept when it has none).
    void MeasureCard(const CardObject& card, float handScale);

    /// The room the main camera's view leaves on either side of `anchor` (the smaller of the
    /// two), in world units; unbounded without a camera.
    static float RoomAround(Vec3 anchor);
};

}  // namespace zuv
