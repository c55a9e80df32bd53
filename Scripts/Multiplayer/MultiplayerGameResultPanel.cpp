#include "Scripts/Multiplayer/MultiplayerGameResultPanel.h"

#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/UI/LocalizedText.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

void MultiplayerGameResultPanel::Awake() {
    if (Button* b = homeButton.Get()) b->onClick.AddListener([this] { OnHomeClicked(); });
    if (LocalizedText* t = homeButtonText.Get()) t->SetKey("game_home");
}

void MultiplayerGameResultPanel::ShowResult(bool isWin, bool) {
    gameObject()->SetActive(true);
    transform().localScale = Vec3{0, 0, 0};
    DOScale(transform(), 1.0f, 0.5f).SetEase(Ease::OutBack);
    if (LocalizedText* t = titleText.Get()) t->SetKey(isWin ? "game_won" : "game_lost");
    if (LocalizedText* t = subtitleText.Get()) t->SetKey(isWin ? "game_won_msg" : "game_lost_msg");
    if (Image* image = resultImage.Get())
        if (const Sprite* s = isWin ? winSprite : loseSprite) image->sprite = s;
    if (isWin)
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayTrickWinSound();
}

void MultiplayerGameResultPanel::OnHomeClicked() {
    if (SessionRunner* runner = World::Current().FindObjectOfType<SessionRunner>()) {
        runner->Shutdown(ShutdownReason::Ok);
        return;
    }
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene("MainMenu");
    else
        SceneManager::LoadScene("MainMenu");
}

}  // namespace zuv
