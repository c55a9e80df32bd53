#include "Engine/UI/Text.h"

#include <algorithm>
#include <cmath>

#include "Engine/UI/RectTransform.h"

namespace zuv {
namespace {

Text::Measurer& CurrentMeasurer() {
    static Text::Measurer m;
    return m;
}

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Without font metrics: each character half the font size wide, lines 1.2 sizes high,
// wrapped at word boundaries.
Vec2 Estimate(const Text& t, float maxWidth) {
    const float charW = t.fontSize * 0.5f;
    const float lineH = t.fontSize * 1.2f * t.lineSpacing;
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    const std::string& s = t.text;
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        const std::string_view para(s.data() + start, end - start);
        float lineW = 0;
        int paraLines = 1;
        size_t i = 0;
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            const float wordW = CodePoints(para.substr(i, j - i)) * charW;
            const float withSpace = lineW > 0 ? lineW + charW + wordW : wordW;
            if (maxWidth > 0 && lineW > 0 && withSpace > maxWidth) {
                widest = std::max(widest, lineW);
                ++paraLines;
                lineW = wordW;
            } else {
                lineW = withSpace;
            }
            i = j + 1;
        }
        widest = std::max(widest, lineW);
        lines += paraLines;
        start = end + 1;
    }
    if (s.empty()) return {0, 0};
    return {widest, lines * lineH};
}

}  // namespace

void Text::SetMeasurer(Measurer measurer) { CurrentMeasurer() = std::move(measurer); }

Vec2 Text::Measure(float maxWidth) const {
    if (const Measurer& m = CurrentMeasurer()) return m(*this, maxWidth);
    return Estimate(*this, maxWidth);
}

float Text::preferredHeight() const {
    const float width = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->rect().width : 0;
    return Measure(width > 0 ? width : 0).y;
}

}  // namespace zuv
