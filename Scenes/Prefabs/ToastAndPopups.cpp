/*
 * Builds three interface helpers from engine objects. Each builder adds the script component,
 * points its fields at the objects it works on and returns it, so a caller can adjust it further.
 * The back handler and the backdrop return null when the object they attach to is missing; the
 * toast builder expects a real canvas.
 */
#include "Scenes/Prefabs/ToastAndPopups.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/RawImage.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/ToastManager.h"
#include "Scripts/UI/UIBackHandler.h"
#include "Scripts/UI/UIBlurController.h"

namespace zuv {

using namespace table;

ToastManager* BuildToast(GameObject* canvas) {
    Image* face = Panel("Toast", canvas, {{0.5f, 0}, {0, 330}, {920, 150}}, "ui/toast_panel");
    face->raycastTarget = false;
    GameObject* panel = face->gameObject();
    auto* group = panel->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    Text* message = Label("Message", panel, {{0.5f, 0.5f}, {0, 0}, {860, 130}}, "", 42, kCream);
    // The manager goes on the canvas rather than the panel, so hiding the panel does not
    // deactivate the object that must show it again.
    auto* toast = canvas->AddComponent<ToastManager>();
    toast->toastPanel = panel;
    toast->toastText = message;
    return toast;
}

UIBackHandler* AddBackHandler(Button* button, GameObject* panel) {
    if (!button) return nullptr;
    auto* handler = button->gameObject()->AddComponent<UIBackHandler>();
    handler->panelToClose = panel;
    return handler;
}

UIBlurController* AddPopupBackdrop(GameObject* popup) {
    if (!popup) return nullptr;
    GameObject* backdrop = FullBox("Backdrop", popup);
    // The popup may already have children; moving the backdrop to first place keeps it behind
    // them.
    backdrop->SetAsFirstSibling();
    auto* image = backdrop->AddComponent<RawImage>();
    image->raycastTarget = false;
    auto* group = popup->GetComponent<CanvasGroup>();
    // An existing group is reused, so a popup that set one up keeps its settings and has a single
    // group.
    if (!group) group = popup->AddComponent<CanvasGroup>();
    auto* blur = popup->AddComponent<UIBlurController>();
    blur->blurTarget = image;
    blur->panelCanvasGroup = group;
    return blur;
}

}  // namespace zuv
