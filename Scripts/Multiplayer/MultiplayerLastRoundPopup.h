#pragma once
// The last finished trick of the networked match, turned to the local player's view.
#include <array>

#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class Image;
class Text;

class MultiplayerLastRoundPopup : public Behaviour {
public:
    std::array<Ref<Image>, 4> cardSlots{};
    Ref<Text> titleText;
    Ref<Button> closeButton;
    Ref<Image> trumpImage;

    void Awake() override;
    void OnEnable() override;
    void UpdateUI();
    static int GetVisualIndex(int targetServerIndex, int myServerIndex);

private:
    void Close();
};

}  // namespace zuv
