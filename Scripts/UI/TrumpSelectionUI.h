#pragma once
// The human's trump panel: previews of the first four cards, one button per suit that
// highlights the previewed cards of that suit, and Play, which confirms the picked suit.
#include <array>
#include <optional>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class Button;
class Image;
class Sprite;

class TrumpSelectionUI : public Behaviour {
public:
    std::array<Ref<Button>, 4> suitButtons{};
    Ref<Button> playButton;
    std::vector<const Sprite*> normalSprites;
    std::vector<const Sprite*> selectedSprites;
    std::vector<Ref<Image>> cardPreviewImages;
    std::vector<Ref<GameObject>> cardHighlights;
    std::optional<Suit> currentSelection;
    std::vector<Suit> loadedCardSuits;

    void Awake() override;
    /// Every showing starts without a selection, Play disabled and the human's cards previewed.
    void OnEnable() override;

    void OnSuitClicked(int suitIndex);
    void OnPlayClicked();
    void ShowCardPreviews();
    void UpdateCardHighlights(Suit selectedTrump);

private:
    void ShowSuitPicture(size_t index, const std::vector<const Sprite*>& pictures);
};

}  // namespace zuv
