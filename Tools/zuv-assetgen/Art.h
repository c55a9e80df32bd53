#pragma once
// The generators of the game's art and sounds, and the output folder they write into.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

extern const char* const kSuits[4];  // in the game's suit order
extern const char* const kRanks[8];
extern const char* const kProvinces[9];
/// The card and board skins with their ids as the game stores them.
extern const char* const kCardSkins[3];
extern const char* const kBoardSkins[3];

/// Where the files go; records every file written and the sprites' settings.
class Output {
public:
    explicit Output(std::string root) : root_(std::move(root)) {}
    /// Writes `Sprites/<name>.png`; false (and a message) on failure.
    bool Sprite(const Canvas& c, const std::string& name);
    void SpriteSettings(const std::string& name, float pixelsPerUnit, float border = 0);
    /// Writes `Sounds/<name>.wav` from mono samples in -1..1 at 44.1 kHz.
    bool Sound(const std::vector<float>& samples, const std::string& name);
    /// Writes the sprite settings and the list of every file.
    bool Finish();
    int failures() const { return failures_; }

private:
    std::string root_;
    std::mutex mutex_;
    std::vector<std::string> files_;
    std::map<std::string, std::pair<float, float>> settings_;
    int failures_ = 0;
};

/// A suit's pip as a distance function, centred on (cx, cy), `size` pixels tall.
Sdf SuitShape(int suit, float cx, float cy, float size);
bool RedSuit(int suit);

void GenerateCards(Output& out, int skin);
void GenerateBoards(Output& out);
void GenerateIcons(Output& out);
void GenerateAvatars(Output& out);
void GenerateProvinces(Output& out);
void GenerateInterface(Output& out);
void GenerateSounds(Output& out);

/// Bold and regular Noto Sans at a size, opened once; use fonts only while holding FontLock.
_TTF_Font* Font(int size, bool bold = true);
std::mutex& FontLock();
void CloseFonts();

}  // namespace assetgen
