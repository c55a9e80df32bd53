/*
 * Checks text from layout to pixels: LayoutText splits a string into lines and font runs, and
 * RenderText turns the same string and style into a texture whose ink can be counted. Layout tests
 * read positions and widths directly, while rendering tests draw the label into an off-screen
 * target through the fixture's headless window.
 */
#include <gtest/gtest.h>

#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/Texture.h"
#include "Tests/Engine/Gfx/GfxFixture.h"

namespace zuv::test {
namespace {

using TextTest = GfxFixture;

// "ශ්‍රී ලංකා" (with a virama, a zero-width joiner and vowel signs) followed by a Latin run.
const char* const kSinhalaMixed = "\xe0\xb7\x81\xe0\xb7\x8a\xe2\x80\x8d\xe0\xb6\xbb\xe0\xb7\x93 "
                                  "\xe0\xb6\xbd\xe0\xb6\x82\xe0\xb6\x9a\xe0\xb7\x8f Sri Lanka 2024";

/// Pixels of a rendered label that carry ink.
int Inked(Graphics& g, const Texture& t) {
    // Drawing over opaque black means whatever shows afterwards came from the label.
    TextureRef target = g.CreateRenderTarget(t.width(), t.height());
    g.PushTarget(target);
    g.FillRect({0, 0, float(t.width()), float(t.height())}, Color::Black());
    g.DrawTexture(t, {0, 0, float(t.width()), float(t.height())});
    // Balances the push above, so later drawing does not land in this target.
    g.PopTarget();
    int n = 0;
    // Only red is compared, so a pure green or blue label would count as no ink at all.
    for (const Pixel& p : g.ReadTexture(*target)) n += p.r > 100 ? 1 : 0;
    return n;
}

TEST_F(TextTest, EnglishLabelRendersAndIsCachedPerStyle) {
    TextStyle style;
    style.pixelSize = 24;
    TextureRef a = gfx->RenderText("Play Again", style);
    ASSERT_TRUE(a);
    EXPECT_GT(a->width(), 60);
    EXPECT_GT(Inked(*gfx, *a), 50);
    // Compares the references, not the pixels: an equal text and style must give back the same
    // texture.
    EXPECT_EQ(gfx->RenderText("Play Again", style), a);
    style.color = Color::Hex(0xFFEB04);
    EXPECT_NE(gfx->RenderText("Play Again", style), a) << "another colour is another texture";
    // Empty text has no texture, so a caller must be ready for null.
    EXPECT_EQ(gfx->RenderText("", style), nullptr);
}

TEST_F(TextTest, SinhalaLabelIsShapedAsSinhAndItsLatinRunUsesTheEnglishFont) {
    TextStyle style;
    style.font = &FontAsset::Sinhala();
    style.pixelSize = 28;
    const TextLayout layout = LayoutText(kSinhalaMixed, style);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front().font, &FontAsset::Sinhala());
    // These bytes are the zero-width joiner, U+200D. It binds the letters around it, so a run
    // break there would shape them apart.
    EXPECT_NE(runs.front().utf8.find("\xe2\x80\x8d"), std::string::npos) << "the joiner stays in the Sinhala run";
    // Starts false so that a layout in which no run holds "Sri" fails too.
    bool latinInEnglish = false;
    for (const TextRun& r : runs) {
        if (r.utf8.find("Sri") != std::string::npos) latinInEnglish = r.font == &FontAsset::English();
        EXPECT_GT(r.width, 0) << r.utf8;
    }
    EXPECT_TRUE(latinInEnglish);
    EXPECT_EQ(FontAsset::Sinhala().script(), "Sinh");
    EXPECT_TRUE(FontAsset::Sinhala().scriptApplied());

    TextureRef t = gfx->RenderText(kSinhalaMixed, style);
    ASSERT_TRUE(t);
    EXPECT_GT(Inked(*gfx, *t), 200);
}

TEST_F(TextTest, WrapsInsideTheWidthAndAlignsEachLine) {
    TextStyle style;
    style.pixelSize = 20;
    style.wrapWidth = 150;
    style.align = TextAlign::Center;
    const std::string text = "The quick brown fox jumps over the lazy dog\nEnd";
    const TextLayout layout = LayoutText(text, style);
    // The newline alone gives two lines; the third proves that the long sentence wrapped.
    ASSERT_GE(layout.lines.size(), 3u);
    EXPECT_EQ(layout.width, 150);
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.width, 150);
        EXPECT_NEAR(line.runs.front().x, (150 - line.width) / 2, 1);
    }
    style.align = TextAlign::Right;
    const TextLayout right = LayoutText("End", style);
    // The line is placed against the wrap width, not its own: start plus width must come to
    // exactly 150.
    EXPECT_EQ(right.lines[0].runs.front().x + right.lines[0].width, 150);
    // A single word wider than the limit is broken rather than overflowing.
    style.align = TextAlign::Left;
    const TextLayout broken = LayoutText("Supercalifragilisticexpialidocious", style);
    EXPECT_GE(broken.lines.size(), 2u);
    for (const TextLine& line : broken.lines) EXPECT_LE(line.width, 150);
    EXPECT_EQ(gfx->MeasureText(text, style).y, float(LayoutText(text, style).height));
}

TEST_F(TextTest, MalformedUtf8IsDrawnWithReplacementCharacters) {
    TextStyle style;
    // FF and FE never occur in UTF-8, E0 B7 lacks its third byte, and C0 AF is an overlong form of
    // a slash.
    const std::string bad = std::string("ok \xff\xfe \xe0\xb7") + "\xc0\xaf end";
    const TextLayout layout = LayoutText(bad, style);
    ASSERT_EQ(layout.lines.size(), 1u);
    std::string joined;
    // Runs are joined because the replacement character, EF BF BD, may sit in a run of its own.
    for (const TextRun& r : layout.lines[0].runs) joined += r.utf8;
    EXPECT_NE(joined.find("\xef\xbf\xbd"), std::string::npos);
    EXPECT_EQ(joined.find('\xff'), std::string::npos);
    EXPECT_TRUE(gfx->RenderText(bad, style));
}

}  // namespace
}  // namespace zuv::test
