#pragma once
// The bot table's pause menu: the shared menu, with Restart reloading the table and Quit going
// to the main menu once confirmed. The game runs on while it shows.
#include "Scripts/UI/TableMenuController.h"

namespace zuv {

class GameMenuController : public TableMenuController {
public:
    /// Resets the stored trump selector, then restarts the table or leaves for the main menu.
    void OnConfirmYes() override;

protected:
    const char* RestartQuestionKey() const override { return "pop_restart"; }
};

}  // namespace zuv
