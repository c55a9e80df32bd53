#pragma once

#include <span>
#include <string_view>

namespace ZuvApi {

// One skin the shop sells; the default skins cost nothing and every user owns them.
struct CatalogueAsset {
    std::string_view assetId;
    std::string_view name;
    std::string_view type;
    int coin = 0;
    bool ownedByEveryone = false;
};

// The whole catalogue, and a look-up by asset id (nullptr for an unknown id).
std::span<const CatalogueAsset> Catalogue();
const CatalogueAsset* FindAsset(std::string_view assetId);

} // namespace ZuvApi
