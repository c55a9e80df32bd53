#pragma once
// The province list supplied with the application: read once per world from the text asset
// "Provinces/provinces.json" (names with the sprite names of their pictures and badges), so
// every screen that asks sees the same list in the same order.
#include <string_view>

#include "Scripts/Core/ProvinceLibrary.h"

namespace zuv {

/// The shared list; empty (with a log line) when the asset is missing or unreadable.
ProvinceLibrary* ProvinceDB();

/// Reads a list from the asset's JSON text; a broken text or entry is logged and skipped.
ProvinceLibrary ParseProvinceList(std::string_view json);

}  // namespace zuv
