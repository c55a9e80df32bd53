// The interface asks for a redraw only when its digest changes, so every field that changes
// what a graphic draws must change the digest.
#include <functional>

#include "Engine/UI/CanvasRenderer.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/Text.h"
#include "Tests/Engine/UI/UIFixture.h"

namespace zuv::test {
namespace {

class RedrawSignatureTest : public UIFixture {};

// One label, one image and one raw image stand in for the drawn graphics, and the digest is
// compared before and after a change to one field at a time.
TEST_F(RedrawSignatureTest, EveryDrawnFieldChangesTheDigest) {
    Text* label = MakeBox("Label", canvas)->AddComponent<Text>();
    label->text = "Trumps";
    Image* panel = MakeImageBox("Panel", canvas)->GetComponent<Image>();
    RawImage* shot = MakeBox("Shot", canvas)->AddComponent<RawImage>();
    CanvasRenderer& ui = w.Service<CanvasRenderer>();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up on the same three objects, so a new case must set a value its field does
    // not already hold, or the digest would rightly stay the same.
    const Case cases[] = {
        {"label text", [&] { label->text = "Hearts"; }},
        {"font size", [&] { label->fontSize = 48; }},
        {"alignment", [&] { label->alignment = TextAnchor::MiddleCenter; }},
        {"wrapping", [&] { label->horizontalOverflow = HorizontalWrapMode::Overflow; }},
        {"line spacing", [&] { label->lineSpacing = 1.5f; }},
        {"image type", [&] { panel->type = Image::Type::Sliced; }},
        {"kept aspect", [&] { panel->preserveAspect = true; }},
        {"slice scale", [&] { panel->pixelsPerUnitMultiplier = 2; }},
        {"colour", [&] { panel->color = {0, 0, 1, 1}; }},
        {"position", [&] { RT(panel->gameObject())->anchoredPosition.x += 10; }},
        {"raw image uv", [&] { shot->uvRect = {0, 0, 0.5f, 1}; }},
    };
    Step();
    for (const Case& c : cases) {
        const uint64_t before = ui.Signature();
        // Two reads with nothing changed must agree; otherwise the inequality below could pass
        // without the change being noticed.
        EXPECT_EQ(ui.Signature(), before) << "nothing changed";
        // No frame runs between the change and the next read, so the digest must reflect the
        // fields as they stand now.
        c.change();
        EXPECT_NE(ui.Signature(), before) << c.what;
    }
}

}  // namespace
}  // namespace zuv::test
