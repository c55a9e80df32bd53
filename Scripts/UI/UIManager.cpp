#include "Scripts/UI/UIManager.h"

namespace zuv {

// The trump icon is drawn once the display's suit icons exist.
void UIManager::UpdateTrumpUI(Suit) {}

}  // namespace zuv
