#pragma once
// Clips the drawing of everything below it to its rect, and stops presses outside that rect
// from reaching it: the window of a scroll area.
#include "Engine/Core/Component.h"

namespace zuv {

class RectMask2D : public Behaviour {};

}  // namespace zuv
