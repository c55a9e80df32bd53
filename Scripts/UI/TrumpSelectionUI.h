#pragma once
// The human's trump panel at the bot table: the shared panel previewing seat 0's first four
// cards, with Play confirming the picked suit to the deck manager.
#include <array>

#include "Scripts/UI/TrumpPanelUI.h"

namespace zuv {

class TrumpSelectionUI : public TrumpPanelUI {
public:
    std::array<Ref<Button>, 4> suitButtons{};
    Ref<Button> playButton;

    void Awake() override;

    void OnPlayClicked();
    void ShowCardPreviews() override;

protected:
    std::span<const Ref<Button>> SuitButtons() const override { return suitButtons; }
    Button* ConfirmingButton() const override { return playButton.Get(); }
};

}  // namespace zuv
