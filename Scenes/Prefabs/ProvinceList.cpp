/*
 * Turns the province text asset into a library of names and sprites, kept once per world.
 * ProvinceDB loads the text on first use and passes it to ParseProvinceList, which resolves sprite
 * names and drops entries without a name. Failures are logged and leave an empty library.
 */
#include "Scenes/Prefabs/ProvinceList.h"

#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Platform/JsonRecord.h"

namespace zuv {
namespace {

struct ProvinceEntry {
    std::string provinceName;
    std::string provinceImage;
    std::string provinceBadge;
};
ZUV_JSON_RECORD(ProvinceEntry, provinceName, provinceImage, provinceBadge)

struct ProvinceFile {
    // Being optional, it separates a file with no list, logged as an error, from one whose list is
    // empty, which only earns a warning.
    std::optional<std::vector<ProvinceEntry>> allProvinces;
};
ZUV_JSON_RECORD(ProvinceFile, allProvinces)

class SharedProvinces : public WorldService {
public:
    ProvinceLibrary library;
    bool loaded = false;
};

const Sprite* SpriteOrNull(const std::string& name) {
    return name.empty() ? nullptr : Resources::Get().GetSprite(name);
}

}  // namespace

ProvinceLibrary ParseProvinceList(std::string_view json) {
    ProvinceLibrary library;
    const JsonRead<ProvinceFile> read = ReadJson<ProvinceFile>(json);
    if (read.failed() || !read.record || !read.record->allProvinces) {
        Log::Error("Province list unreadable, no provinces: " + (read.failed() ? read.error : std::string("no list")));
        return library;
    }
    for (const ProvinceEntry& e : *read.record->allProvinces) {
        if (e.provinceName.empty()) {
            Log::Warning("Province list: an entry without a name is skipped.");
            continue;
        }
        library.allProvinces.push_back({e.provinceName, SpriteOrNull(e.provinceImage), SpriteOrNull(e.provinceBadge)});
    }
    if (library.allProvinces.empty()) Log::Warning("Province list is empty.");
    return library;
}

// Returns null when there is no current world. Otherwise the pointer leads into that world's
// service, so it must not be kept beyond the world.
ProvinceLibrary* ProvinceDB() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    SharedProvinces& shared = world->Service<SharedProvinces>();
    if (!shared.loaded) {
        // Set before the read, so a missing or broken asset is reported once and not tried again
        // on every call.
        shared.loaded = true;
        if (std::optional<std::string> text = Resources::Get().LoadText("Provinces/provinces.json"))
            shared.library = ParseProvinceList(*text);
        else
            Log::Error("Province list not found, no provinces.");
    }
    return &shared.library;
}

}  // namespace zuv
