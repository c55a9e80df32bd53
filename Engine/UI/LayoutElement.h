#pragma once
// Overrides of the sizes a child reports to the layout around it (negative: not set), or
// takes the child out of that layout altogether.
#include "Engine/Core/Component.h"

namespace zuv {

class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

}  // namespace zuv
