#pragma once
// The bot table's display. Only what the deck needs so far; the names, turn highlight,
// trick counts, last-trick button and result hand-offs join this class with the display.
#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class UIManager : public Behaviour {
public:
    static inline Ref<UIManager> Instance;

    void Awake() override { Instance = this; }

    /// Shows the icon of the round's trump suit.
    void UpdateTrumpUI(Suit suit);
};

}  // namespace zuv
