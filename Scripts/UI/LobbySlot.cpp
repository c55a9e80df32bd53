/*
 * Switches a matchmaking slot between its picker, rolling and locked looks. StartRolling launches
 * a coroutine that changes the avatar for as long as isRolling holds, and StopRolling clears that
 * flag and writes the final picture and name. The two groups, the avatar image and the name text
 * are used without a check, so they must be assigned; the badge and the drop-down may be absent.
 */
#include "Scripts/UI/LobbySlot.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"

namespace zuv {

namespace {

constexpr Color kGreyAvatar{0.5f, 0.5f, 0.5f, 1};

void ShowObject(Image* image, bool visible) {
    if (image) image->gameObject()->SetActive(visible);
}

}  // namespace

void LobbySlot::SetupForSelection(const std::vector<std::string>& options) {
    selectProvinceGroup->SetActive(true);
    if (Dropdown* dropdown = provinceDropdown.Get()) {
        // Old options are cleared first, so repeated setups do not pile up, and index 0 is
        // selected once the new ones are in.
        dropdown->ClearOptions();
        dropdown->AddOptions(options);
        dropdown->interactable = true;
        dropdown->SetValue(0);
        dropdown->RefreshShownValue();
    }
    avatarGroup->SetActive(true);
    avatarImage->color = kGreyAvatar;
    nameText->text = "Waiting...";
    ShowObject(provinceBadge.Get(), false);
}

int LobbySlot::GetSelectedIndex() const {
    const Dropdown* dropdown = provinceDropdown.Get();
    return dropdown ? dropdown->value() : 0;
}

void LobbySlot::StartRolling(const std::vector<const Sprite*>& possibleAvatars) {
    selectProvinceGroup->SetActive(false);
    avatarGroup->SetActive(true);
    avatarImage->color = Color::White();
    ShowObject(provinceBadge.Get(), false);
    isRolling = true;
    // Without this a second call would leave two loops running, since both would see isRolling as
    // true.
    StopCoroutine(roll_);
    // An empty list must not reach the coroutine, whose modulo would divide by zero.
    if (possibleAvatars.empty()) {
        Log::Warning("LobbySlot: no avatars to roll through; the picture stays.");
        nameText->text = "Searching...";
        return;
    }
    roll_ = StartCoroutine(RollingSequence(possibleAvatars));
}

// The list is taken by value because the coroutine outlives the call that started it. With 3
// pictures, counter 4 shows index 1.
Task LobbySlot::RollingSequence(std::vector<const Sprite*> possibleAvatars) {
    for (size_t counter = 0; isRolling; ++counter) {
        avatarImage->sprite = possibleAvatars[counter % possibleAvatars.size()];
        nameText->text = "Searching...";
        co_await WaitForSeconds(ROLL_STEP_SECONDS);
    }
}

void LobbySlot::StopRolling(const Sprite* finalAvatar, const std::string& finalName, const Sprite* targetBadge) {
    // The loop tests this flag after its wait and before it sets another picture, so the final
    // avatar and name are not overwritten.
    isRolling = false;
    avatarImage->sprite = finalAvatar;
    nameText->text = finalName;
    if (Image* badge = provinceBadge.Get()) {
        badge->sprite = targetBadge;
        badge->gameObject()->SetActive(true);
        badgePunch_.Kill(true);
        badgePunch_ = DOPunchScale(badge->transform(), Vec3{0.3f, 0.3f, 0.3f}, 0.3f, 10, 1);
    }
    slotPunch_.Kill(true);
    slotPunch_ = DOPunchScale(transform(), Vec3{0.15f, 0.15f, 0.15f}, 0.3f, 10, 1);
}

}  // namespace zuv
