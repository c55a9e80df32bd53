/*
 * Makes sure a token tally and a localization manager exist, creating only the missing ones, then
 * sets the tally up.
 */
#include "Scenes/Prefabs/TableServices.h"

#include "Engine/Core/SceneBuild.h"
#include "Engine/Gfx/FontAsset.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {

ScoreManager* EnsureTableServiceStandIns(int tokens) {
    {
        // Ends before the tally is read back; the new manager gets its fonts inside it.
        SceneBuild build;
        if (!LocalizationManager::Instance) {
            auto* loc = GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
            loc->englishFont = &FontAsset::English();
            loc->sinhalaFont = &FontAsset::Sinhala();
        }
        if (!ScoreManager::Instance) GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    }
    ScoreManager* tally = ScoreManager::Instance.Get();
    // An existing tally is set up again too.
    if (tally) tally->SetupGame(tokens);
    return tally;
}

}  // namespace zuv
