#pragma once
// The networked match's pause menu: the shared menu, with Restart and Quit confirmed by the
// same question and both leaving the session (the master client ends it for everyone).
#include "Scripts/UI/TableMenuController.h"

namespace zuv {

class MultiplayerGameMenuController : public TableMenuController {
public:
    static constexpr const char* HOST_CLOSED_REASON = "Host closed the room.";

    /// Resets the stored trump selector and leaves the session.
    void OnConfirmYes() override;
    /// Back to the pause menu from a pending question, else everything closes.
    void OnConfirmNo() override;
    /// The panels, the settings copy among them, close.
    void CloseAllPanels() override;
    void PerformNetworkExit();
    /// Leaves the session as `PerformNetworkExit` does, with no return to the main menu on this peer.
    void PerformNetworkExitElsewhere();

protected:
    const char* RestartQuestionKey() const override { return "pop_quit"; }
};

}  // namespace zuv
