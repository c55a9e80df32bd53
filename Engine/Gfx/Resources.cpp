/*
 * Finds sprites, sounds and texts by name in two asset folders, where the source folder wins over
 * the generated one. The first sprite request scans both folders into files_ and meta_; after that
 * GetSprite goes from name to entry to a cached Sprite, reading just the PNG header for the size.
 * Sounds and texts skip that index and probe the disk at each call. SetDirectories drops
 * everything learned so far.
 */
#include "Engine/Gfx/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

namespace fs = std::filesystem;

namespace zuv {

namespace {

constexpr const char* kSpriteFolder = "Sprites";
constexpr const char* kSoundFolder = "Sounds";
constexpr const char* kMetaFile = "sprites.json";

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

/// Names come from code and scene data; anything that could climb out of the asset folders is refused.
bool SafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // A backslash is refused on every platform because fs::path splits on it only on Windows;
    // elsewhere a name such as a\..\b would pass the check below as one part. A NUL would cut the
    // path short once it reaches the system as a C string.
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    // Whole parts are compared, so a..b is accepted and a/../b is not.
    for (const fs::path& part : fs::path(std::string(name)))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string DefaultGeneratedDir() {
#ifdef ZUV_GENERATED_ASSET_DIR
    if (fs::is_directory(ZUV_GENERATED_ASSET_DIR)) return ZUV_GENERATED_ASSET_DIR;
#endif
    // SDL's base path ends in a separator, so a candidate can be appended as it is: /game/bin/
    // with ../assets becomes /game/assets. The string belongs to the caller and must go back
    // through SDL_free.
    if (char* base = SDL_GetBasePath()) {
        std::string dir = base;
        SDL_free(base);
        for (const char* candidate : {"assets", "../assets"})
            if (fs::is_directory(dir + candidate)) return (fs::path(dir) / candidate).lexically_normal().string();
    }
    return "assets";
}

std::string DefaultSourceDir() {
    if (const char* root = std::getenv("ZUV_SOURCE_DIR"); root && *root) return std::string(root) + "/Assets";
#ifdef ZUV_SOURCE_ASSET_DIR
    return ZUV_SOURCE_ASSET_DIR;
#else
    return "Assets";
#endif
}

}  // namespace

Resources::Resources() : sourceDir_(DefaultSourceDir()), generatedDir_(EnvOr("ZUV_ASSET_DIR", DefaultGeneratedDir())) {}

Resources& Resources::Get() { return World::Current().Service<Resources>(); }

void Resources::SetDirectories(std::string sourceDir, std::string generatedDir) {
    sourceDir_ = std::move(sourceDir);
    generatedDir_ = std::move(generatedDir);
    indexed_ = false;
    files_.clear();
    // byName_ points to the sprites that sprites_ owns, so both are emptied together. Sprite
    // pointers handed out before this call are no longer valid.
    sprites_.clear();
    byName_.clear();
    warned_.clear();
    meta_.clear();
}

void Resources::BuildIndex() {
    // Pictures added on disk after this scan are not seen until SetDirectories clears the flag.
    indexed_ = true;
    std::map<std::string, std::vector<std::string>> byStem;
    // The generated folder first, so that the source folder's files replace its entries.
    for (const std::string& root : {generatedDir_ + "/" + kSpriteFolder, sourceDir_ + "/" + kSpriteFolder}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
            // Lexical: the iterator's paths all start with the root, and a canonical form costs a look-up per folder.
            std::string rel = it->path().lexically_relative(root).replace_extension().generic_string();
            // UI/Button.png under the root gets the key UI/Button. The same key in the second
            // folder overwrites the entry.
            files_[rel] = {it->path().string(), rel};
        }
        if (auto text = ReadAll(root + "/" + kMetaFile)) {
            try {
                const auto doc = nlohmann::json::parse(*text);
                for (const auto& [name, entry] : doc.items()) {
                    Meta m;
                    m.pixelsPerUnit = entry.value("pixelsPerUnit", 100.0f);
                    if (auto p = entry.find("pivot"); p != entry.end() && p->is_array() && p->size() == 2)
                        m.pivot = {p->at(0).get<float>(), p->at(1).get<float>()};
                    if (auto b = entry.find("border"); b != entry.end() && b->is_array() && b->size() == 4)
                        for (int i = 0; i < 4; ++i) m.border[i] = b->at(i).get<float>();
                    if (!(m.pixelsPerUnit > 0)) m.pixelsPerUnit = 100;
                    // Settings are matched by the same relative name as files_, and a later
                    // folder's entry replaces an earlier one as a whole, not field by field.
                    meta_[name] = m;
                }
            } catch (const std::exception& e) {
                Log::Warning("Sprite settings could not be read: " + root + "/" + kMetaFile + " (" + e.what() + ")");
            }
        }
    }
    // Names are gathered before short names are added, so the short ones are not counted. A lone
    // UI/Button can also be asked for as Button; with Shop/Button beside it the short name is
    // ambiguous and is not added.
    for (const auto& [rel, entry] : files_) byStem[fs::path(rel).filename().string()].push_back(rel);
    for (const auto& [stem, rels] : byStem)
        if (rels.size() == 1 && !files_.contains(stem)) files_[stem] = files_[rels.front()];
}

namespace {
/// A PNG's size from its header (the signature, then the IHDR chunk's width and height), so
/// that listing a sprite does not decode its pixels; false when the file is not a PNG.
bool ReadPngSize(const std::string& file, int& w, int& h) {
    // These bytes hold the 8-byte signature, the chunk's length and type, then the width at 16 and
    // the height at 20. A shorter file fails the read.
    unsigned char head[24] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head) || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](int at) {
        // The bytes are widened to uint32_t before the shift, as one of 128 or more moved up 24
        // places would not fit a signed int. Bytes 0, 0, 2, 0 give 512.
        return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    const uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}
}  // namespace

const Sprite* Resources::LoadSprite(const Entry& entry) {
    // The cache is keyed by file, so a full name and its short name share one Sprite.
    if (auto it = sprites_.find(entry.file); it != sprites_.end()) return it->second.get();
    int w = 0, h = 0;
    if (!ReadPngSize(entry.file, w, h)) w = h = 0;
    if (w <= 0 || h <= 0) {
        Log::Warning("Sprite picture could not be read: " + entry.file);
        return nullptr;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->name = fs::path(entry.relative).filename().string();
    sprite->pixelWidth = w;
    sprite->pixelHeight = h;
    sprite->sourcePath = entry.file;
    if (auto meta = meta_.find(entry.relative); meta != meta_.end()) {
        sprite->pixelsPerUnit = meta->second.pixelsPerUnit;
        sprite->pivot = meta->second.pivot;
        sprite->borderLeft = meta->second.border[0];
        sprite->borderTop = meta->second.border[1];
        sprite->borderRight = meta->second.border[2];
        sprite->borderBottom = meta->second.border[3];
    }
    const Sprite* raw = sprite.get();
    sprites_.emplace(entry.file, std::move(sprite));
    return raw;
}

const Sprite* Resources::GetSprite(std::string_view name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (!indexed_) BuildIndex();
    const auto entry = SafeName(name) ? files_.find(name) : files_.end();
    const Sprite* s = entry == files_.end() ? nullptr : LoadSprite(entry->second);
    if (!s) {
        // A miss is not stored in byName_, so it is looked up again at each call, but warned_
        // keeps the log to one line per name.
        if (!warned_[std::string(name)]) Log::Warning("Sprite not found: " + std::string(name));
        warned_[std::string(name)] = true;
        return nullptr;
    }
    byName_.emplace(std::string(name), s);
    return s;
}

std::vector<const Sprite*> Resources::GetSprites(std::string_view folder) {
    if (!indexed_) BuildIndex();
    std::vector<const Sprite*> out;
    if (!SafeName(folder)) return out;
    const std::string prefix = std::string(folder) + "/";
    // Direct children only: UI yields UI/Button but not UI/Icons/Star. Short names hold no slash,
    // so they cannot match the prefix and list a sprite twice.
    for (const auto& [rel, entry] : files_)
        if (rel.starts_with(prefix) && rel.find('/', prefix.size()) == std::string::npos)
            if (const Sprite* s = LoadSprite(entry)) out.push_back(s);
    return out;
}

std::string Resources::FindFile(std::string_view relative, std::initializer_list<const char*> extensions) const {
    if (!SafeName(relative)) return {};
    // The folder is the outer loop, so a source .ogg is chosen before a generated .wav of the same
    // name.
    for (const std::string& root : {sourceDir_, generatedDir_})
        for (const char* ext : extensions) {
            std::string path = root + "/" + std::string(relative) + ext;
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) return path;
        }
    return {};
}

std::string Resources::SoundPath(std::string_view name) {
    if (!SafeName(name)) return {};
    std::string path = FindFile(std::string(kSoundFolder) + "/" + std::string(name), {".wav", ".ogg"});
    // The sound: prefix keeps this entry apart from that of a sprite with the same name, as both
    // use warned_.
    if (path.empty() && !warned_[std::string("sound:") + std::string(name)]) {
        warned_[std::string("sound:") + std::string(name)] = true;
        Log::Warning("Sound not found: " + std::string(name));
    }
    return path;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    const std::string path = FindFile(name, {"", ".json", ".txt"});
    if (path.empty()) {
        Log::Warning("Text asset not found: " + std::string(name));
        return std::nullopt;
    }
    return ReadAll(path);
}

}  // namespace zuv
