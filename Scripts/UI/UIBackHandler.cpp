/*
 * Closes a panel on a button click by way of PunchThen, whose callback looks the handler up again
 * and does nothing if it is gone by then.
 */
#include "Scripts/UI/UIBackHandler.h"

#include "Engine/UI/Button.h"
#include "Scripts/UI/ButtonFeedback.h"
#include "Scripts/UI/ButtonBinding.h"

namespace zuv {

void UIBackHandler::Start() {
    myButton = GetComponent<Button>();
    BindClick(myButton, this, &UIBackHandler::OnBackClicked);
}

void UIBackHandler::OnBackClicked() {
    Ref<UIBackHandler> self(this);
    PunchThen(*gameObject(), [self] {
        if (UIBackHandler* handler = self.Get()) handler->ClosePanel();
    });
}

void UIBackHandler::ClosePanel() {
    if (GameObject* panel = panelToClose.Get()) panel->SetActive(false);
}

}  // namespace zuv
