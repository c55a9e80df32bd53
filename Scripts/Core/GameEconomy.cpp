/*
 * Keeps the gem count in memory and in the preferences together, and brings in the server's
 * figures. Awake takes the stored count first and then starts the requests, whose answers arrive
 * later and independently. Gem changes after that pass through SetGems, which stores the count
 * before it tells the listeners.
 */
#include "Scripts/Core/GameEconomy.h"

#include <cstdint>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/PlayerStats.h"

namespace zuv {

void GameEconomy::Awake() {
    if (!ClaimSingleton(Instance, this)) return;
    currentGems = PlayerPrefs::GetInt(PREF_GEMS, 0);
    SyncWithServer();
}

void GameEconomy::SyncWithServer() {
    // A player who has not registered has no account to read; the server would only refuse.
    if (EconomyAPI::GetToken().empty()) {
        Log::Info("Not registered yet: the gems, assets and points are not fetched");
        return;
    }
    // The three requests run side by side, so one that fails leaves the others' results in place.
    StartCoroutine(EconomyAPI::FetchGemBalance([this](int gems) { SetGems(gems); }));
    StartCoroutine(EconomyAPI::FetchMyAssets([](const std::vector<std::string>& ids) { StoreOwnedAssets(ids); }));
    StartCoroutine(EconomyAPI::FetchUserPoints(EconomyAPI::GAME_TYPE, [](int points) {
        Log::Info("Synced Score: " + std::to_string(points));
        PlayerStats::SetScore(points);
    }));
}

void GameEconomy::StoreOwnedAssets(const std::vector<std::string>& ids) {
    Log::Info("Synced Assets: Found " + std::to_string(ids.size()) + " items.");
    size_t stored = 0, tooLong = 0;
    for (const std::string& id : ids) {
        // Overlong ids do not use up the limit: of 1003 ids with 2 too long, 1001 fit, 1000 are
        // stored and the warning says 1000 of 1001.
        if (id.size() > MAX_ASSET_ID_BYTES) {
            ++tooLong;
        } else if (stored < MAX_OWNED_ASSETS) {
            PlayerPrefs::SetInt(PREF_OWNED_PREFIX + id, 1);
            ++stored;
        }
    }
    if (tooLong > 0)
        Log::Warning("Synced Assets: left out " + std::to_string(tooLong) + " ids longer than " +
                     std::to_string(MAX_ASSET_ID_BYTES) + " bytes");
    if (ids.size() - tooLong > MAX_OWNED_ASSETS)
        Log::Warning("Synced Assets: stored the first " + std::to_string(MAX_OWNED_ASSETS) + " of " +
                     std::to_string(ids.size() - tooLong) + " ids; the rest are left out");
    PlayerPrefs::Save();
}

// Widened before the sign is changed, because the negative of the smallest int does not fit an
// int.
void GameEconomy::DeductLocalGems(int amount) { SetGems(PlayerStats::ClampedSum(currentGems, -static_cast<int64_t>(amount))); }

void GameEconomy::SetGems(int gems) {
    currentGems = gems;
    PlayerPrefs::SetInt(PREF_GEMS, currentGems);
    PlayerPrefs::Save();
    OnGemsChanged.Invoke(currentGems);
}

}  // namespace zuv
