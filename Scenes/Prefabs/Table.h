#pragma once
// The bot table's scene objects: the world (camera, board, seat anchors, play slots, spawn
// point, card template, the table and deck managers) and the table canvas (names, trick
// counts, token rows, trump icons, buttons, the trump panel, the reveal, popups and menu).
#include "Engine/Core/GameObject.h"

namespace zuv {

struct TableOptions {
    /// The practice table: one trick, and neither menu nor round and match results.
    bool practice = false;
};

/// World placement of the table, in world units (the camera shows 14 units top to bottom).
struct TableLayout {
    static constexpr float CAMERA_SIZE = 7.0f;
    /// Canvas units (1920 from the view's top to its bottom) in a world unit.
    static constexpr float UNITS_TO_CANVAS = 1920.0f / (2 * CAMERA_SIZE);
    static constexpr Vec3 SEATS[4] = {{0, -3.85f, 0}, {-3.25f, 0.3f, 0}, {0, 4.0f, 0}, {3.25f, 0.3f, 0}};
    static constexpr Vec3 SLOTS[4] = {{0, -1.25f, 0}, {-1.25f, 0.3f, 0}, {0, 1.85f, 0}, {1.25f, 0.3f, 0}};
    static constexpr Vec3 SPAWN{0, 0.3f, 0};
    /// The scale of a card lying in the trick, on both tables.
    static constexpr float PLAYED_CARD_SIZE = 0.5f;
};

/// Builds every object of a bot table into the scene being built; returns its canvas.
GameObject* BuildTable(const TableOptions& options);

/// The card every deal copies: a sprite renderer, a box collider the size of a card and the card.
Template TableCardTemplate();

}  // namespace zuv
