/*
 * Builds the two kinds of matchmaking slot from one shared face and sets four of them out as two
 * teams. BuildFace creates the visuals and returns pointers to them; each slot builder then adds
 * its own component to the face's root and copies those pointers into its fields. Pictures, badges
 * and names start empty, to be filled in later by other code.
 */
#include "Scenes/Prefabs/LobbySlot.h"

#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
// Ties in with the positions in BuildMatchmakingSlots: columns at -245 and 245 leave 50 between
// slots, and rows at 325 and -255 leave 100, from 85 down to -15, for the "TeamB" caption.
constexpr Vec2 kSlotSize{440, 480};
// Must match the art: the pictures loaded are avatar_0 to avatar_7.
constexpr int kAvatars = 8;

// BuildFace fills this by position. `picture` and `badge` have the same type, so swapping them
// would still compile and would mix up the two images.
struct SlotFace {
    GameObject* root;
    GameObject* avatarGroup;
    Image* picture;
    Text* name;
    Image* badge;
};

/// The parts both slots share: the framed box, the avatar in a ring, the name and the badge.
SlotFace BuildFace(GameObject* parent, const std::string& name, Place place) {
    GameObject* root = Panel(name, parent, place, "ui/panel_dark")->gameObject();
    // As large as the root, so offsets inside it read as offsets in the slot, and one object holds
    // picture, name and badge together.
    GameObject* avatar = FullBox("Avatar", root);
    // 236 against the picture's 210 leaves a gold rim of 13 on each side.
    Panel("Ring", avatar, {kCentre, {0, 70}, {236, 236}}, "ui/panel_light", kGold)->raycastTarget = false;
    Image* picture = Picture("Picture", avatar, {kCentre, {0, 70}, {210, 210}}, nullptr);
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    Text* label = Label("Name", avatar, {kCentre, {0, -88}, {place.size.x - 30, 64}}, "", 42, kCream);
    Image* badge = Picture("Badge", avatar, {kCentre, {125, 160}, {104, 104}}, nullptr);
    badge->raycastTarget = false;
    return {root, avatar, picture, label, badge};
}

}  // namespace

LobbySlot* BuildLobbySlot(GameObject* parent, const std::string& name, Place place) {
    const SlotFace face = BuildFace(parent, name, place);
    auto* slot = face.root->AddComponent<LobbySlot>();
    slot->avatarGroup = face.avatarGroup;
    slot->avatarImage = face.picture;
    slot->nameText = face.name;
    slot->provinceBadge = face.badge;

    // A sibling of "Avatar", so either group can be shown without the other. It spans -133 to
    // -217, just under the name, which ends at -120.
    GameObject* picker = Box("SelectProvince", face.root, {kCentre, {0, -175}, {place.size.x - 40, 84}});
    Image* field = Panel("Province", picker, {kCentre, {0, 0}, {place.size.x - 40, 84}}, "ui/input_field");
    auto* dropdown = field->gameObject()->AddComponent<Dropdown>();
    dropdown->targetGraphic = field;
    dropdown->captionText = Label("Caption", field->gameObject(), {kCentre, {0, 2}, {place.size.x - 80, 76}}, "", 36, kInk);
    dropdown->itemHeight = 56;
    slot->selectProvinceGroup = picker;
    slot->provinceDropdown = dropdown;
    return slot;
}

PlayerLobbySlot* BuildPlayerLobbySlot(GameObject* parent, const std::string& name, Place place) {
    const SlotFace face = BuildFace(parent, name, place);
    auto* slot = face.root->AddComponent<PlayerLobbySlot>();
    slot->avatarImage = face.picture;
    slot->nameText = face.name;
    slot->provinceBadge = face.badge;
    return slot;
}

MatchmakingSlots BuildMatchmakingSlots(GameObject* screen) {
    KeyLabel("Title", screen, {{0.5f, 1}, {0, -110}, {700, 110}}, "mp_mmtitle", 72, kGold);
    KeyLabel("Info", screen, {{0.5f, 1}, {0, -225}, {900, 110}}, "mp_mminfo", 38, kCream);
    KeyLabel("TeamA", screen, {kCentre, {0, 600}, {600, 70}}, "mp_mmteamA", 48, kGold);
    KeyLabel("TeamB", screen, {kCentre, {0, 20}, {600, 70}}, "mp_mmteamB", 48, kGold);
    // Braced initializers run left to right, so the slots are created in the order PlayerSlot,
    // Slot1, Slot2, Slot3.
    return {BuildPlayerLobbySlot(screen, "PlayerSlot", {kCentre, {-245, 325}, kSlotSize}),
            {BuildLobbySlot(screen, "Slot1", {kCentre, {245, 325}, kSlotSize}),
             BuildLobbySlot(screen, "Slot2", {kCentre, {-245, -255}, kSlotSize}),
             BuildLobbySlot(screen, "Slot3", {kCentre, {245, -255}, kSlotSize})}};
}

// The order matters to callers: the offline search takes the last entry for its waiting opponents.
std::vector<const Sprite*> AvatarLibrary() {
    std::vector<const Sprite*> avatars;
    for (int i = 0; i < kAvatars; ++i) avatars.push_back(Art("avatars/avatar_" + std::to_string(i)));
    return avatars;
}

}  // namespace zuv
