#pragma once
// The one gem store of the application: the gem count ("PlayerGems"), the owned-asset flags
// ("Owned_" + id) and the points total, each synchronised with the game API when the store
// is created and on `RefreshBalance`, once a token is stored (after registration). It lives
// across scene loads; a second copy destroys its own object.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/UI/UIEvent.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

class GameEconomy : public Behaviour {
public:
    static inline Ref<GameEconomy> Instance;

    static constexpr const char* PREF_GEMS = PrefKeys::PLAYER_GEMS;
    static constexpr const char* PREF_OWNED_PREFIX = PrefKeys::OWNED_PREFIX;
    /// What one asset list may make us store: this many ids at most, each this long at most.
    static constexpr size_t MAX_OWNED_ASSETS = 1000;
    static constexpr size_t MAX_ASSET_ID_BYTES = 128;

    /// Raised with the new count whenever the count is replaced or reduced.
    UIEvent<int> OnGemsChanged;

    void Awake() override;

    /// Starts the three synchronising requests (balance, assets, points) on this object; without
    /// a stored token it logs one line and asks nothing.
    void SyncWithServer();
    void RefreshBalance() { SyncWithServer(); }

    int GetGems() const { return currentGems; }
    /// Takes a purchase's price off the local count (the server has already taken it).
    void DeductLocalGems(int amount);

    /// Sets the owned flag of each id of a synchronised list and saves, in time linear in the
    /// list; ids beyond the first `MAX_OWNED_ASSETS`, and longer ones, are left out with a log line.
    static void StoreOwnedAssets(const std::vector<std::string>& ids);

private:
    void SetGems(int gems);

    int currentGems = 0;
};

}  // namespace zuv
