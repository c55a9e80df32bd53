#pragma once
// One province of the shared province list: its name (also its stored identity), its large
// picture for the province screen and its small badge for the lobby slots.
#include <string>

namespace zuv {

class Sprite;

struct ProvinceData {
    std::string provinceName;
    const Sprite* provinceImage = nullptr;
    const Sprite* provinceBadge = nullptr;
};

}  // namespace zuv
