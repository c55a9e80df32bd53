#pragma once
// Sizes its own rect to what its content asks for (a label's text, a layout group's
// children) on each axis it fits.
#include "Engine/Core/Component.h"

namespace zuv {

class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

}  // namespace zuv
