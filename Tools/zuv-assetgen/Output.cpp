/*
 * Writes the generated images and sounds under the output root and keeps the record that Finish
 * turns into sprites.json and manifest.txt. Sprite and Sound write their file first and take the
 * mutex just to record the result, so several threads can encode at once. Failures are counted
 * rather than thrown, and make Finish return false. Finish belongs after all other calls, since
 * later files and settings would be missing from what it writes.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Art.h"

namespace assetgen {

// The position is the suit number that RedSuit and SuitShape test, and the text becomes part of
// the file names, so neither can change alone.
const char* const kSuits[4] = {"Clubs", "Diamonds", "Spades", "Hearts"};
const char* const kRanks[8] = {"Seven", "Eight", "Nine", "Ten", "Jack", "Queen", "King", "Ace"};
const char* const kProvinces[9] = {"Western", "Central",       "Southern", "Northern",    "Eastern",
                                   "North Western", "North Central", "Uva", "Sabaragamuwa"};
const char* const kCardSkins[3] = {"default_card", "classic_card", "royal_card"};
const char* const kBoardSkins[3] = {"default_board", "green_board", "royal_board"};

bool Output::Sprite(const Canvas& c, const std::string& name) {
    const std::string rel = "Sprites/" + name + ".png";
    const std::filesystem::path path = std::filesystem::path(root_) / rel;
    std::error_code ec;
    // name may hold subfolders, as card names do. The error code is not checked, because a folder
    // that could not be made shows up as a failed save.
    std::filesystem::create_directories(path.parent_path(), ec);
    const bool ok = c.SavePng(path.string());
    std::lock_guard lock(mutex_);
    if (!ok) {
        std::fprintf(stderr, "zuv-assetgen: could not write %s: %s\n", path.c_str(), SDL_GetError());
        ++failures_;
        return false;
    }
    files_.push_back(rel);
    return true;
}

void Output::SpriteSettings(const std::string& name, float pixelsPerUnit, float border) {
    std::lock_guard lock(mutex_);
    // A second call for the same name replaces the first.
    settings_[name] = {pixelsPerUnit, border};
}

bool Output::Sound(const std::vector<float>& samples, const std::string& name) {
    const std::string rel = "Sounds/" + name + ".wav";
    const std::filesystem::path path = std::filesystem::path(root_) / rel;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    // Bytes go out in memory order, while WAV is little-endian, so this relies on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t rate = 44100, bytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The size leaves out the first 8 of the 44 header bytes. Half a second of sound is 44100 data
    // bytes, so 44136 is written.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    // The format fields are PCM, one channel, the sample rate, bytes per second, bytes per frame
    // and bits per sample, in that fixed order.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float s : samples) {
        // Without the clamp, a mix louder than 1 would not fit the 16-bit cast.
        const float c = s < -1 ? -1 : s > 1 ? 1 : s;
        u16(static_cast<uint16_t>(static_cast<int16_t>(c * 32767)));
    }
    std::lock_guard lock(mutex_);
    if (!f) {
        std::fprintf(stderr, "zuv-assetgen: could not write %s\n", path.c_str());
        ++failures_;
        return false;
    }
    files_.push_back(rel);
    return true;
}

bool Output::Finish() {
    std::lock_guard lock(mutex_);
    // Sorting keeps the manifest the same whatever order the files were finished in.
    std::sort(files_.begin(), files_.end());
    // Opening a stream does not create folders, so Sprites must already exist from an earlier
    // Sprite call, or the result is false.
    std::ofstream meta(std::filesystem::path(root_) / "Sprites" / "sprites.json");
    meta << "{\n";
    size_t i = 0;
    for (const auto& [name, s] : settings_) {
        meta << "  \"" << name << "\": {\"pixelsPerUnit\": " << s.first;
        // One border value serves all four sides; 0 leaves the entry out.
        if (s.second > 0)
            meta << ", \"border\": [" << s.second << ", " << s.second << ", " << s.second << ", " << s.second << "]";
        meta << "}" << (++i < settings_.size() ? ",\n" : "\n");
    }
    meta << "}\n";
    std::ofstream list(std::filesystem::path(root_) / "manifest.txt");
    for (const std::string& f : files_) list << f << "\n";
    return meta && list && failures_ == 0;
}

}  // namespace assetgen
