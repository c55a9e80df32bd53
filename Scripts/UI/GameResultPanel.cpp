/*
 * Handles the two ways out of a finished game at the bot table. Both play the select sound and
 * leave through LoadTableExit; they differ in when the token tally is reset. The sound, the
 * captions and the tally are each optional and skipped when absent.
 */
#include "Scripts/UI/GameResultPanel.h"

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/TableSceneLoad.h"

namespace zuv {
namespace {

void SetKeyIfAssigned(const Ref<LocalizedText>& label, const char* key) {
    if (LocalizedText* l = label.Get()) l->SetKey(key);
}

void PlaySelect() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
}

}  // namespace

void GameResultPanel::Awake() {
    BindClick(playAgainButton, this, &GameResultPanel::OnPlayAgainClicked);
    BindClick(homeButton, this, &GameResultPanel::OnHomeClicked);
}

void GameResultPanel::ShowResult(bool isWin, bool isDraw) {
    SetKeyIfAssigned(playAgainBtnText, "game_play_again");
    SetKeyIfAssigned(homeBtnText, "game_home");
    MatchResultPanel::ShowResult(isWin, isDraw);
}

void GameResultPanel::OnPlayAgainClicked() {
    PlaySelect();
    ScoreManager* tally = ScoreManager::Instance.Get();
    // A team at zero tokens or below means the match is over. With 0 and 5 the tally is reset and
    // the main menu loads; with 3 and 5 the table loads again and the tally is kept.
    if (tally && (tally->team1Tokens <= 0 || tally->team2Tokens <= 0)) {
        tally->ResetGame();
        LoadTableExit(SceneNames::MAIN_MENU);
        return;
    }
    LoadTableExit(SceneNames::GAME_SCENE);
}

void GameResultPanel::OnHomeClicked() {
    PlaySelect();
    // Going home abandons the match, so the tally is reset whatever the token counts are.
    if (ScoreManager* tally = ScoreManager::Instance.Get()) tally->ResetGame();
    LoadTableExit(SceneNames::MAIN_MENU);
}

}  // namespace zuv
