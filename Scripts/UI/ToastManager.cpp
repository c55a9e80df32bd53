#include "Scripts/UI/ToastManager.h"

#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UITweens.h"

namespace zuv {

void ToastManager::Awake() {
    Instance = this;
    GameObject* panel = toastPanel.Get();
    if (!panel) return;
    panel->SetActive(false);
    if (!canvasGroup) canvasGroup = panel->GetComponent<CanvasGroup>();
}

void ToastManager::ShowToast(const std::string& message) {
    GameObject* panel = toastPanel.Get();
    if (!panel) return;
    if (Text* label = toastText.Get()) label->text = message;
    panel->SetActive(true);
    panel->SetAsLastSibling();
    sequence_.Kill(false);
    sequence_ = DOTween::MakeSequence();
    if (CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = 0;
        sequence_.Append(DOFade(*group, 1, FADE_SECONDS));
        sequence_.AppendInterval(HOLD_SECONDS);
        sequence_.Append(DOFade(*group, 0, FADE_SECONDS));
    } else {
        sequence_.AppendInterval(FADE_SECONDS + HOLD_SECONDS + FADE_SECONDS);
    }
    sequence_.SetTarget(panel);
    Ref<GameObject> shown(panel);
    sequence_.OnComplete([shown] {
        if (GameObject* g = shown.Get()) g->SetActive(false);
    });
}

}  // namespace zuv
