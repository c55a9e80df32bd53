#pragma once
// A card skin supplied with the build: its id, its back and its 32 named faces.
#include <string>
#include <vector>

namespace zuv {

class Sprite;

struct CardSkinPack {
    std::string id;
    const Sprite* cardBack = nullptr;
    /// Named "Clubs_Seven" or "Clubs_Seven_0" and so on, in any order.
    std::vector<const Sprite*> faceSprites;
};

}  // namespace zuv
