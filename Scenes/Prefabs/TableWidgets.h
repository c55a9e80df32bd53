#pragma once
// Small builders for the table's canvas (boxes, pictures, labels, buttons, dimmed layers)
// and two scene helpers: a pop-in for popups and the view that draws a Lottie player's frame.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/Text.h"

namespace zuv {

class Button;
class FontAsset;
class Image;
class LocalizedText;
class LottiePlayer;
class RawImage;
class Sprite;

namespace table {

/// Where a box sits: its anchor point in the parent (0..1), the offset of its centre, its size.
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pos{};
    Vec2 size{100, 100};
};

inline constexpr Color kInk{0.16f, 0.11f, 0.07f, 1};
inline constexpr Color kCream{1.0f, 0.96f, 0.86f, 1};
inline constexpr Color kGold{1.0f, 0.83f, 0.3f, 1};

/// A sprite from the generated art; null (logged once) when it is missing.
const Sprite* Art(const std::string& name);

GameObject* Box(const std::string& name, GameObject* parent, Place place);
/// A box that fills its parent.
GameObject* FullBox(const std::string& name, GameObject* parent);
Image* Picture(const std::string& name, GameObject* parent, Place place, const Sprite* sprite,
               Color color = Color::White());
/// A panel picture drawn nine-sliced.
Image* Panel(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
             Color color = Color::White());
/// A full-screen layer that darkens the table and takes the presses that land on it.
Image* Dim(GameObject* parent, float alpha);
Text* Label(const std::string& name, GameObject* parent, Place place, const std::string& text, int fontSize,
            Color color = Color::White(), TextAnchor alignment = TextAnchor::MiddleCenter);
/// Makes a label follow a localization key; it shows the English text until a manager exists.
LocalizedText* Localize(Text* label, const std::string& key);
/// A label that follows a localization key from the start.
LocalizedText* KeyLabel(const std::string& name, GameObject* parent, Place place, const std::string& key,
                        int fontSize, Color color = Color::White(), TextAnchor alignment = TextAnchor::MiddleCenter);
Button* MakeButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite);
/// A button with a localized caption child named "Label", kept inside the button's padding.
Button* TextButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
                   const std::string& key, int fontSize = 46);
/// A button with a picture child named "Icon" inset into it.
Button* IconButton(const std::string& name, GameObject* parent, Place place, const std::string& sprite,
                   const std::string& icon);

/// Insets `caption` from its button's sides and lets it shrink to stay on one line (see CaptionFit).
void FitCaption(Text* caption);
/// Lets `label` shrink to stay on one line inside its rect, down to `smallest` (see CaptionFit).
void ShrinkToFit(Text* label, int smallest);
/// A player's name: one line at its size when it fits, else (with `lines` 2) wrapped onto two
/// lines of its rect, else shrunk; as long as the game API allows, a word with no place to
/// wrap, it still keeps to its rect on one line.
void FitName(Text* label, int lines);

}  // namespace table

/// Keeps a button's caption on one line inside its rect: when the text (in the current language
/// and font) is wider than the rect at `largest`, the font shrinks to fit, down to `smallest`;
/// below that the caption wraps. With `lines` 2 the text may first wrap onto two lines at the
/// largest size that fits the rect's height. It measures again only when the text, font or
/// width changes. A `backdrop` (a plate behind the text) is sized to the fitted text with
/// `kBackdropPadding` around it (so at most the caption's rect and the padding), and grows and
/// shrinks with the caption's scale.
class CaptionFit : public Behaviour {
public:
    Ref<Text> caption;
    int largest = 46;
    int smallest = 24;
    int lines = 1;
    Ref<RectTransform> backdrop;
    static constexpr Vec2 kBackdropPadding{32, 20};
    void LateUpdate() override;

private:
    /// Sets the font size for the caption's text and rect; false when nothing changed.
    bool Fit(Text* text);
    std::string fittedText_;
    const FontAsset* fittedFont_ = nullptr;
    float fittedWidth_ = -1;
    float fittedScale_ = -1;
};

/// Grows its object from nothing each time it is shown.
class TablePopIn : public Behaviour {
public:
    float duration = 0.35f;
    void OnEnable() override;
};

/// Shows a Lottie player's current frame in the raw image on the same object.
class TableLottieView : public Behaviour {
public:
    Ref<LottiePlayer> player;
    Ref<RawImage> view;
    void LateUpdate() override;
};

}  // namespace zuv
