#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/Text.h"

namespace zuv {

struct UIDrawContext {};

void Image::Draw(UIDrawContext&) const {}
void RawImage::Draw(UIDrawContext&) const {}
void Text::Draw(UIDrawContext&) const {}

}  // namespace zuv
