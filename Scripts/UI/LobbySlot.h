#pragma once
// An opponent's place on a matchmaking screen, with three looks: a province picker under a
// grey avatar and "Waiting..."; a roll through avatar pictures under "Searching..."; and a
// lock on one avatar, name and province badge with a short punch. A passive view: the
// screen decides when each look begins.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class Dropdown;
class GameObject;
class Image;
class Sprite;
class Text;

class LobbySlot : public Behaviour {
public:
    Ref<GameObject> selectProvinceGroup;
    Ref<GameObject> avatarGroup;
    Ref<Image> avatarImage;
    Ref<Text> nameText;
    /// Optional: the found player's province badge.
    Ref<Image> provinceBadge;
    /// Optional: the province choice, one option per province in list order.
    Ref<Dropdown> provinceDropdown;
    bool isRolling = false;

    static constexpr double ROLL_STEP_SECONDS = 0.08;

    void SetupForSelection(const std::vector<std::string>& options);
    /// The chosen province's index; 0 without a drop-down.
    int GetSelectedIndex() const;
    /// Rolls through `possibleAvatars` in order, one picture every 0.08 s, until `StopRolling`;
    /// a roll already under way is replaced, so the pace never doubles.
    void StartRolling(const std::vector<const Sprite*>& possibleAvatars);
    void StopRolling(const Sprite* finalAvatar, const std::string& finalName, const Sprite* targetBadge);

private:
    Task RollingSequence(std::vector<const Sprite*> possibleAvatars);

    // The lock's punches; a new lock first finishes the last one's, so the sizes settle at rest.
    Coroutine roll_;
    Tween badgePunch_;
    Tween slotPunch_;
};

}  // namespace zuv
