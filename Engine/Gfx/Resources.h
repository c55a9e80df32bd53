#pragma once
// The asset registry: sprites, sounds and text assets found by name in the source `Assets/`
// folder (which wins, so real art replaces a generated file) and in the generated asset folder.
// Sprite names are paths without the extension ("default_card/Clubs_Seven") or, when unique,
// the bare file name ("card_back_default").
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Gfx/Sprite.h"

namespace zuv {

class Resources final : public WorldService {
public:
    Resources();

    /// The current world's registry.
    static Resources& Get();

    /// The folders searched, in order: "$ZUV_SOURCE_DIR/Assets" or the build's source Assets,
    /// then "$ZUV_ASSET_DIR", the build's generated folder, or "assets" beside the program.
    const std::string& sourceDir() const { return sourceDir_; }
    const std::string& generatedDir() const { return generatedDir_; }
    void SetDirectories(std::string sourceDir, std::string generatedDir);

    /// A sprite by name, loaded once; null (with one warning per name) when there is none.
    const Sprite* GetSprite(std::string_view name);
    /// Every sprite of a folder ("default_card"), sorted by name.
    std::vector<const Sprite*> GetSprites(std::string_view folder);
    /// The path of a sound ("ui_select") as .wav or .ogg, or empty.
    std::string SoundPath(std::string_view name);
    /// A text asset by its path under the asset folders ("Lottie/loading"; the extension may be left off).
    std::optional<std::string> LoadText(std::string_view name);

private:
    void BuildIndex();
    struct Entry {
        std::string file;
        std::string relative;
    };
    const Sprite* LoadSprite(const Entry& entry);
    std::string FindFile(std::string_view relative, std::initializer_list<const char*> extensions) const;

    std::string sourceDir_, generatedDir_;
    bool indexed_ = false;
    /// Relative sprite path (no extension) to its file; bare names that are unique map too.
    std::map<std::string, Entry, std::less<>> files_;
    /// Loaded sprites by file, and every name they were asked for by.
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
    std::map<std::string, const Sprite*, std::less<>> byName_;
    std::map<std::string, bool, std::less<>> warned_;
    struct Meta {
        float pixelsPerUnit = 100;
        Vec2 pivot{0.5f, 0.5f};
        float border[4] = {0, 0, 0, 0};
    };
    std::map<std::string, Meta, std::less<>> meta_;
};

}  // namespace zuv
