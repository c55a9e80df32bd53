#include "Tools/zuv-api/Service/Catalogue.h"

#include <array>

namespace ZuvApi {

namespace {

// The ids are the client's skin ids; the client's skin packs and wallet tiles use the same ones.
constexpr std::array<CatalogueAsset, 6> CATALOGUE = {{
    {"default_card", "Default Cards", "card", 0, true},
    {"classic_card", "Classic Cards", "card", 400, false},
    {"royal_card", "Royal Cards", "card", 600, false},
    {"default_board", "Default Board", "board", 0, true},
    {"green_board", "Green Board", "board", 400, false},
    {"royal_board", "Royal Board", "board", 600, false},
}};

} // namespace

std::span<const CatalogueAsset> Catalogue()
{
    return CATALOGUE;
}

const CatalogueAsset* FindAsset(std::string_view assetId)
{
    for (const CatalogueAsset& asset : CATALOGUE) {
        if (asset.assetId == assetId) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace ZuvApi
