#pragma once
// The one gem store of the application: the gem count ("PlayerGems"), the owned-asset flags
// ("Owned_" + id) and the points total, each synchronised with the game API when the store
// is created and on `RefreshBalance`, once a token is stored (after registration). It lives
// across scene loads; a second copy destroys its own object.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class GameEconomy : public Behaviour {
public:
    static inline Ref<GameEconomy> Instance;

    static constexpr const char* PREF_GEMS = "PlayerGems";
    static constexpr const char* PREF_OWNED_PREFIX = "Owned_";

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

private:
    void SetGems(int gems);

    int currentGems = 0;
};

}  // namespace zuv
