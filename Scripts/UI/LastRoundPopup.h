#pragma once
// The last finished trick of the round, one card slot per seat (slot 0 is the human's),
// with its winner's title and the round's trump.
#include <array>

#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class Image;
class LocalizedText;

class LastRoundPopup : public Behaviour {
public:
    std::array<Ref<Image>, 4> cardSlots{};
    Ref<LocalizedText> titleText;
    Ref<Button> closeButton;
    Ref<Image> trumpImage;

    void Awake() override;
    /// The popup reads the table's record each time it is shown.
    void OnEnable() override;

    void UpdateUI();

private:
    void Close();
};

}  // namespace zuv
