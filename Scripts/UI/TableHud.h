#pragma once
// What the bot table's display and the match display do alike: the turn highlight of the
// name labels, the suit icon of a suit value and a row of token icons that only grows.
#include <optional>
#include <span>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Sprite;
class Text;

namespace table_hud {

/// Label `index` takes `active` and grows to 1.2 (OutBack); every other label takes `inactive`
/// and goes back to 1, both over 0.3 s. Missing labels are skipped.
void HighlightTurn(std::span<const Ref<Text>> labels, int index, Color active, Color inactive);

/// The icon of suit value `suit`, when it is an index into `icons`.
std::optional<const Sprite*> SuitIcon(const std::vector<const Sprite*>& icons, int suit);

/// Grows `trackedList` with copies of the template under `container` until it holds `count`
/// icons (none without a template), then shows exactly its first `count` icons.
void PoolIcons(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count, const Template& templateToUse);

}  // namespace table_hud
}  // namespace zuv
