/*
 * Gives a wrapped label the height it takes at its rect's current width.
 */
#include "Engine/UI/Text.h"

#include "Engine/UI/RectTransform.h"

namespace zuv {

float Text::preferredHeight() const {
    const float width = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->rect().width : 0;
    return Measure(width > 0 ? width : 0).y;
}

}  // namespace zuv
