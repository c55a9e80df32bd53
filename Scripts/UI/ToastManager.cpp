/*
 * Shows one message at a time on a single panel, using one tween sequence that fades in, holds,
 * fades out and then hides the panel. Each new message replaces the text and the running sequence.
 */
#include "Scripts/UI/ToastManager.h"

#include "Engine/UI/Canvas.h"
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
    Canvas::BringToFront(panel);
    // Kills the old sequence without completing it, so its completion step does not hide the panel
    // that was just shown.
    sequence_.Kill(false);
    Sequence sequence = DOTween::MakeSequence();
    if (CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = 0;
        sequence.Append(DOFade(*group, 1, FADE_SECONDS));
        sequence.AppendInterval(HOLD_SECONDS);
        sequence.Append(DOFade(*group, 0, FADE_SECONDS));
    } else {
        // Without a canvas group there is no fade, but the panel stays up equally long: 0.3 + 1.5
        // + 0.3 = 2.1 seconds.
        sequence.AppendInterval(FADE_SECONDS + HOLD_SECONDS + FADE_SECONDS);
    }
    sequence.SetTarget(panel);
    Ref<GameObject> shown(panel);
    sequence.OnComplete([shown] {
        if (GameObject* g = shown.Get()) g->SetActive(false);
    });
    sequence_ = sequence;
}

}  // namespace zuv
