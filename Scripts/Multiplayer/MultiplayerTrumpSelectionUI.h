#pragma once
// The trump panel on the selector's peer: the shared panel previewing its first four cards,
// with the confirmation sent to the match's authority.
#include "Scripts/UI/TrumpPanelUI.h"

namespace zuv {

class MultiplayerTrumpSelectionUI : public TrumpPanelUI {
public:
    std::vector<Ref<Button>> suitButtons;
    Ref<Button> confirmButton;

    void ShowCardPreviews() override;
    void OnConfirmClicked();

protected:
    std::span<const Ref<Button>> SuitButtons() const override { return suitButtons; }
    Button* ConfirmingButton() const override { return confirmButton.Get(); }
};

}  // namespace zuv
