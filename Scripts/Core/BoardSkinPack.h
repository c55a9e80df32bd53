#pragma once
// A table background supplied with the build, keyed by its id.
#include <string>

namespace zuv {

class Sprite;

struct BoardSkinPack {
    std::string id;
    const Sprite* backgroundSprite = nullptr;
};

}  // namespace zuv
