#pragma once
// The fonts of the two display languages, opened per pixel size, and the layout that sets a
// label in lines of runs, each run in one font. A font falls back to the other language's font
// for characters it lacks.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Gfx/Renderer2D.h"

struct _TTF_Font;
struct SDL_Surface;

namespace zuv {

class FontAsset {
public:
    FontAsset(std::string name, std::string path, std::string boldPath, std::string script = {});
    ~FontAsset();
    FontAsset(const FontAsset&) = delete;
    FontAsset& operator=(const FontAsset&) = delete;

    /// The game's two fonts (Noto Sans, and Noto Sans Sinhala shaped as "Sinh"); they live for
    /// the whole process and fall back to each other.
    static FontAsset& English();
    static FontAsset& Sinhala();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    /// The HarfBuzz script every opened size is shaped with; empty for automatic.
    const std::string& script() const { return script_; }
    /// True once an opened size accepted the script (always true without one).
    bool scriptApplied() const { return scriptApplied_; }

    const FontAsset* fallback() const { return fallback_; }
    void SetFallback(const FontAsset* other) { fallback_ = other; }

    /// The font at a pixel size, opened on first use; null (logged once) when its file cannot be read.
    _TTF_Font* Open(int pixelSize, bool bold) const;
    bool HasGlyph(char32_t c) const;

    /// Closes every opened size of every font, before the font library shuts down.
    static void CloseAll();

private:
    std::string name_, path_, boldPath_, script_;
    const FontAsset* fallback_ = nullptr;
    mutable std::map<std::pair<int, bool>, _TTF_Font*> sizes_;
    mutable bool scriptApplied_ = false;
    mutable bool failed_ = false;
    void CloseSizes() const;
};

/// One stretch of a line drawn with one font; `x` is its left edge in the label.
struct TextRun {
    const FontAsset* font = nullptr;
    std::string utf8;
    int x = 0;
    int width = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    int width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    int ascent = 0;
};

/// Splits, wraps and aligns a label as `style` says; invalid UTF-8 becomes U+FFFD.
TextLayout LayoutText(std::string_view utf8, const TextStyle& style);
/// The label as a surface of straight-alpha ARGB8888 pixels, or null for an empty label.
SDL_Surface* RenderTextSurface(std::string_view utf8, const TextStyle& style);

}  // namespace zuv
