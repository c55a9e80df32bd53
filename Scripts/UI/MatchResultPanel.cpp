/*
 * Fills the shared result view and restarts its pop-in from zero scale on each call. The outcome
 * rests on isWin alone, so a draw takes whichever look that flag selects.
 */
#include "Scripts/UI/MatchResultPanel.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {

void MatchResultPanel::ShowResult(bool isWin, bool /*isDraw*/) {
    gameObject()->SetActive(true);
    Canvas::BringToFront(gameObject());
    Transform& t = transform();
    t.localScale = Vec3{0, 0, 0};
    DOScale(t, 1.0f, 0.5f).SetEase(Ease::OutBack);
    // Passes keys, not finished text, so the labels still follow a later language change.
    if (LocalizedText* title = titleText.Get()) title->SetKey(isWin ? "game_won" : "game_lost");
    if (LocalizedText* subtitle = subtitleText.Get()) subtitle->SetKey(isWin ? "game_won_msg" : "game_lost_msg");
    const Sprite* picture = isWin ? winSprite : loseSprite;
    // With no picture assigned for this outcome, the image keeps its current sprite.
    if (Image* image = resultImage.Get(); image && picture) image->sprite = picture;
    if (isWin)
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayTrickWinSound();
}

}  // namespace zuv
