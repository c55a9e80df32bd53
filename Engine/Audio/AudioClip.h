#pragma once
// A sound loaded by path. Effects are WAV files decoded once and converted to the device's
// format on first play; a pitch other than 1 is played by resampling the clip, cached per
// pitch step. Music clips are decoded whole for an output of their own, or streamed from their
// file by the mixer where the music shares its device (MusicOutput).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace zuv {

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// A WAV effect; null (with a log line) when the file cannot be read as WAV.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    /// A music file (WAV or OGG) for a looping source; null (logged) when the file is missing.
    static std::shared_ptr<AudioClip> LoadMusic(const std::string& path);

    /// The file's name without folder and extension ("card_play").
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool isMusic() const { return music_; }
    /// Seconds of sound at pitch 1 (0 for music).
    double length() const;

    /// Pitches are played in steps of this size.
    static constexpr float PITCH_STEP = 0.01f;

    // Used by the sources: the sound ready for the open device, or null when silent.
    Mix_Chunk* ChunkAtPitch(float pitch);
    _Mix_Music* Music();
    /// A music clip decoded whole into the device's format; null (logged once) when it cannot be.
    Mix_Chunk* MusicInMemory();
    /// Sample frames of the converted sound at this pitch (0 when silent or unconvertible).
    size_t FramesAtPitch(float pitch);
    size_t cachedPitchCount() const { return chunks_.size(); }

private:
    AudioClip() = default;
    void ReleaseDeviceData();
    void SyncWithDevice();

    struct Converted {
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    std::string path_;
    std::string name_;
    bool music_ = false;
    // The decoded file: its format and bytes.
    int srcFrequency_ = 0;
    uint16_t srcFormat_ = 0;
    int srcChannels_ = 0;
    std::vector<uint8_t> pcm_;
    uint32_t deviceGeneration_ = 0;
    std::map<int, std::unique_ptr<Converted>> chunks_;
    _Mix_Music* musicData_ = nullptr;
    Mix_Chunk* musicChunk_ = nullptr;
    bool musicFailed_ = false;
};

}  // namespace zuv
