/*
 * Turns UTF-8 text into positioned lines and, on request, into an ARGB surface. LayoutText cuts
 * the text at newlines, wraps each paragraph, splits every line into runs of one font with a
 * fallback for missing glyphs, and aligns the result; RenderTextSurface draws from that layout.
 * Each FontAsset opens its sizes on demand and caches them. A list of live fonts lets CloseAll
 * close these before the font library stops, the order the library needs.
 */
#include "Engine/Gfx/FontAsset.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Core/Log.h"
#include "Engine/Core/Utf8.h"

namespace zuv {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/noto/";

// The first font's constructor creates this list, so it outlives the static game fonts, whose
// destructors still use it.
std::vector<FontAsset*>& LiveFonts() {
    static std::vector<FontAsset*> fonts;
    return fonts;
}

// True when TTF_Init was called here; CloseAll then leaves a library started by other code
// running.
bool g_ttfOurs = false;

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("Font library failed to start: ") + TTF_GetError());
        return false;
    }
    g_ttfOurs = true;
    return true;
}

/// Characters that belong to whatever run they follow: spaces, joiners and combining marks.
bool JoinsRun(char32_t c) {
    // Shaping works within one run, so a mark split from its base letter by a font change could
    // not combine with it. The U+0D81 to U+0DF3 values are Sinhala signs.
    return c == ' ' || c == 0x200C || c == 0x200D || (c >= 0x0300 && c <= 0x036F) || (c >= 0x0DCA && c <= 0x0DDF) ||
           c == 0x0D81 || c == 0x0D82 || c == 0x0D83 || c == 0x0DF2 || c == 0x0DF3;
}

const FontAsset& Primary(const TextStyle& style) { return style.font ? *style.font : FontAsset::English(); }

// Measures the run as a whole, since kerning and shaping make it differ from the sum of its
// characters. A font that can't open counts as width 0.
int RunWidth(const FontAsset& font, const std::string& text, const TextStyle& style) {
    if (text.empty()) return 0;
    TTF_Font* f = font.Open(style.pixelSize, style.bold);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

/// Splits one line of text into runs of one font each and measures them.
TextLine SplitRuns(std::string_view text, const TextStyle& style) {
    const FontAsset& primary = Primary(style);
    const FontAsset* other = primary.fallback();
    TextLine line;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        utf8::Next(text, i, cp);  // a malformed byte is drawn as U+FFFD
        const FontAsset* font = &primary;
        if (!line.runs.empty() && JoinsRun(cp)) {
            // With the Latin font as primary, a Latin letter, space, Sinhala letter, space, Latin
            // letter gives three runs, each space staying with the letter before it. A character
            // neither font has goes to the primary.
            font = line.runs.back().font;
        } else if (!primary.HasGlyph(cp) && other && other->HasGlyph(cp)) {
            font = other;
        }
        if (line.runs.empty() || line.runs.back().font != font) line.runs.push_back({font, {}, 0, 0});
        utf8::Append(line.runs.back().utf8, cp);
    }
    for (TextRun& r : line.runs) {
        // Runs 30 and 20 wide get x 0 and 30, and the line is 50 wide.
        r.x = line.width;
        r.width = RunWidth(*r.font, r.utf8, style);
        line.width += r.width;
    }
    return line;
}

int LineWidth(std::string_view text, const TextStyle& style) { return SplitRuns(text, style).width; }

/// Greedy wrapping at spaces; a word wider than the limit is broken between characters.
void WrapParagraph(std::string_view para, const TextStyle& style, std::vector<std::string>& out) {
    // A limit of 0 or less turns wrapping off. An empty paragraph also passes here, which keeps
    // blank lines.
    if (style.wrapWidth <= 0 || LineWidth(para, style) <= style.wrapWidth) {
        out.emplace_back(para);
        return;
    }
    std::string line;
    size_t pos = 0;
    while (pos <= para.size()) {
        size_t end = para.find(' ', pos);
        if (end == std::string_view::npos) end = para.size();
        std::string_view word = para.substr(pos, end - pos);
        // Double spaces inside a line survive, as the empty word between them adds its space;
        // spaces at the start of a line are dropped.
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (LineWidth(candidate, style) <= style.wrapWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) out.push_back(std::move(line));
            line.clear();
            if (LineWidth(word, style) <= style.wrapWidth) {
                line = std::string(word);
            } else {
                size_t i = 0;
                std::string piece;
                while (i < word.size()) {
                    size_t j = i;
                    std::string grown = piece;
                    char32_t cp;
                    utf8::Next(word, j, cp);
                    utf8::Append(grown, cp);
                    // The test for an empty piece guarantees progress: a single character wider
                    // than the limit still gets a line. With a limit of 10 and characters 4 wide,
                    // the third would make 12, so two are pushed.
                    if (!piece.empty() && LineWidth(grown, style) > style.wrapWidth) {
                        out.push_back(std::move(piece));
                        piece.clear();
                        // i hasn't moved, so the same character is tried again on the new line.
                        continue;
                    }
                    piece = std::move(grown);
                    i = j;
                }
                // The rest of the broken word stays open, so the next word can join its line.
                line = std::move(piece);
            }
        }
        pos = end + 1;
    }
    if (!line.empty()) out.push_back(std::move(line));
}

}  // namespace

FontAsset::FontAsset(std::string name, std::string path, std::string boldPath, std::string script)
    : name_(std::move(name)), path_(std::move(path)), boldPath_(std::move(boldPath)), script_(std::move(script)) {
    // A font without a script has nothing to apply, so it counts as done from the start.
    scriptApplied_ = script_.empty();
    LiveFonts().push_back(this);
}

FontAsset::~FontAsset() {
    // Static fonts may be destroyed after the library has stopped, when its handles must no longer
    // be closed.
    if (TTF_WasInit()) CloseSizes();
    auto& live = LiveFonts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

namespace {
/// The two game fonts, made together so each can fall back to the other.
struct GameFonts {
    FontAsset english{"NotoSans", std::string(kFontDir) + "NotoSans-Regular.ttf",
                      std::string(kFontDir) + "NotoSans-Bold.ttf"};
    FontAsset sinhala{"NotoSansSinhala", std::string(kFontDir) + "NotoSansSinhala-Regular.ttf",
                      std::string(kFontDir) + "NotoSansSinhala-Bold.ttf", "Sinh"};
    // The two point at each other, but layout looks one fallback deep, so this can't loop.
    GameFonts() {
        english.SetFallback(&sinhala);
        sinhala.SetFallback(&english);
    }
};
GameFonts& Fonts() {
    static GameFonts fonts;
    return fonts;
}
}  // namespace

FontAsset& FontAsset::English() { return Fonts().english; }

FontAsset& FontAsset::Sinhala() { return Fonts().sinhala; }

// Returns a cached handle that this asset owns; it is good until CloseSizes. Sizes are clamped
// before the lookup, so 0 and 1 share an entry.
_TTF_Font* FontAsset::Open(int pixelSize, bool bold) const {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
    if (failed_ || !EnsureTtf()) return nullptr;
    const bool haveBold = bold && !boldPath_.empty() && std::filesystem::exists(boldPath_);
    TTF_Font* f = TTF_OpenFont(haveBold ? boldPath_.c_str() : path_.c_str(), pixelSize);
    if (!f) {
        // Stops further attempts, and repeated log lines, for sizes not yet cached; those already
        // open keep working.
        failed_ = true;
        Log::Error("Font could not be opened: " + path_ + " (" + TTF_GetError() + ")");
        return nullptr;
    }
    // Without a bold file the regular one is thickened by the library.
    if (bold && !haveBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (!script_.empty()) {
        if (TTF_SetFontScriptName(f, script_.c_str()) == 0)
            scriptApplied_ = true;
        else
            Log::Warning("Font script not accepted: " + script_ + " for " + name_);
    }
    sizes_.emplace(key, f);
    return f;
}

// Always asks the regular file at one fixed size, as coverage doesn't depend on size. A font that
// can't open reports false, which sends the character to the fallback.
bool FontAsset::HasGlyph(char32_t c) const {
    TTF_Font* f = Open(16, false);
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

void FontAsset::CloseSizes() const {
    for (auto& [key, f] : sizes_) TTF_CloseFont(f);
    sizes_.clear();
}

// Handles must be closed before TTF_Quit. The caches end up empty, so a later Open can start the
// library again and reload.
void FontAsset::CloseAll() {
    if (TTF_WasInit())
        for (FontAsset* f : LiveFonts()) f->CloseSizes();
    if (g_ttfOurs && TTF_WasInit()) {
        TTF_Quit();
        g_ttfOurs = false;
    }
}

TextLayout LayoutText(std::string_view utf8, const TextStyle& style) {
    TextLayout layout;
    const FontAsset& primary = Primary(style);
    TTF_Font* f = primary.Open(style.pixelSize, style.bold);
    if (!f) return layout;
    // Metrics take the larger value of both fonts even if the text uses one, so line spacing
    // doesn't change with the script.
    int skip = TTF_FontLineSkip(f), ascent = TTF_FontAscent(f), height = TTF_FontHeight(f);
    if (const FontAsset* other = primary.fallback())
        if (TTF_Font* g = other->Open(style.pixelSize, style.bold)) {
            skip = std::max(skip, TTF_FontLineSkip(g));
            ascent = std::max(ascent, TTF_FontAscent(g));
            height = std::max(height, TTF_FontHeight(g));
        }
    // The factor is floored at 0.1: a skip of 30 gives 36 at spacing 1.2 and 3 at spacing 0.
    layout.lineHeight = static_cast<int>(std::lround(skip * std::max(0.1f, style.lineSpacing)));
    layout.ascent = ascent;

    std::vector<std::string> lines;
    size_t pos = 0;
    // The <= lets a final newline produce a last empty line: "a\n" gives "a" and "".
    while (pos <= utf8.size()) {
        size_t nl = utf8.find('\n', pos);
        if (nl == std::string_view::npos) nl = utf8.size();
        std::string_view para = utf8.substr(pos, nl - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        WrapParagraph(para, style, lines);
        pos = nl + 1;
    }
    for (const std::string& l : lines) {
        layout.lines.push_back(SplitRuns(l, style));
        layout.width = std::max(layout.width, layout.lines.back().width);
    }
    // Centred and right-aligned text is placed within the full wrap width; left-aligned text keeps
    // its natural width.
    if (style.wrapWidth > 0 && style.align != TextAlign::Left) layout.width = std::max(layout.width, style.wrapWidth);
    for (TextLine& line : layout.lines) {
        const int slack = layout.width - line.width;
        const int shift = style.align == TextAlign::Center ? slack / 2 : style.align == TextAlign::Right ? slack : 0;
        for (TextRun& r : line.runs) r.x += shift;
    }
    const int n = static_cast<int>(layout.lines.size());
    // The last line counts its glyph height, not the spacing: 3 lines at 36 with height 32 give 2
    // * 36 + 32 = 104.
    layout.height = n > 0 ? (n - 1) * layout.lineHeight + height : 0;
    return layout;
}

// The caller owns the returned surface and must free it; null means the layout has no area or the
// surface couldn't be made.
SDL_Surface* RenderTextSurface(std::string_view utf8, const TextStyle& style) {
    const TextLayout layout = LayoutText(utf8, style);
    if (layout.width <= 0 || layout.height <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    const auto channel = [](float v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const Uint32 rgb = (channel(style.color.r) << 16) | (channel(style.color.g) << 8) | channel(style.color.b);
    const float alphaScale = std::clamp(style.color.a, 0.0f, 1.0f);
    // Glyphs are drawn white because just their alpha is used, as coverage; the colour comes from
    // rgb.
    const SDL_Color white{255, 255, 255, 255};
    auto* dst = static_cast<Uint32*>(out->pixels);
    // Pitch is in bytes and may include padding, so rows are stepped by pitch / 4 pixels, not by
    // width.
    const int dstPitch = out->pitch / 4;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const int lineTop = static_cast<int>(li) * layout.lineHeight;
        for (const TextRun& run : layout.lines[li].runs) {
            TTF_Font* f = run.font->Open(style.pixelSize, style.bold);
            if (!f || run.utf8.empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white);
            if (!glyphs) continue;
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!argb) continue;
            // Every run has the one label colour, so overlapping runs combine by their larger coverage.
            const int top = lineTop + layout.ascent - TTF_FontAscent(f);
            const auto* src = static_cast<const Uint32*>(argb->pixels);
            const int srcPitch = argb->pitch / 4;
            for (int y = 0; y < argb->h; ++y) {
                // top lines up the baselines: with a layout ascent of 28, a run whose font has
                // ascent 24 starts 4 rows lower.
                const int dy = top + y;
                if (dy < 0 || dy >= out->h) continue;
                for (int x = 0; x < argb->w; ++x) {
                    const int dx = run.x + x;
                    // Glyphs can reach past the measured box, so pixels outside the surface are
                    // dropped.
                    if (dx < 0 || dx >= out->w) continue;
                    // Coverage 200 at alpha 0.5 gives 100. The colour isn't multiplied by alpha,
                    // so blending must treat the surface as straight alpha.
                    const Uint32 a = static_cast<Uint32>(std::lround((src[y * srcPitch + x] >> 24) * alphaScale));
                    Uint32& d = dst[dy * dstPitch + dx];
                    if (a > (d >> 24)) d = (a << 24) | rgb;
                }
            }
            SDL_FreeSurface(argb);
        }
    }
    return out;
}

}  // namespace zuv
