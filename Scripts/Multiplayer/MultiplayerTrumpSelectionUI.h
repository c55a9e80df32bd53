#pragma once
// The trump panel on the selector's peer: previews of its first four cards, a suit choice
// that highlights the matching previews, and a confirmation sent to the match's authority.
#include <optional>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class Button;
class Image;
class Sprite;

class MultiplayerTrumpSelectionUI : public Behaviour {
public:
    std::vector<Ref<Button>> suitButtons;
    Ref<Button> confirmButton;
    std::vector<const Sprite*> normalSprites;
    std::vector<const Sprite*> selectedSprites;
    std::vector<Ref<Image>> cardPreviewImages;
    std::vector<Ref<GameObject>> cardHighlights;
    std::optional<Suit> currentSelection;
    std::vector<Suit> loadedCardSuits;

    void OnEnable() override;
    void ResetUI();
    void ShowCardPreviews();
    void OnSuitClicked(int suitIndex);
    void UpdateCardHighlights(Suit selectedTrump);
    void OnConfirmClicked();

private:
    void ShowSuitSprite(size_t i, const std::vector<const Sprite*>& sprites);
};

}  // namespace zuv
