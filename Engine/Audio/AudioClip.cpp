/*
 * Holds a sound in a form that outlives the audio device and derives from it, on demand, what the
 * mixer plays. Effects keep their decoded samples and music keeps only its path, so both can be
 * prepared again after the device is reopened. The accessors that hand out mixer data first check
 * that the device is open, then call SyncWithDevice, which drops anything made for an earlier
 * opening, and only then consult the caches. The clip owns the pointers it returns; they end with
 * the clip or with that release.
 */
#include "Engine/Audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/MusicOutput.h"
#include "Engine/Core/Log.h"

namespace zuv {
namespace {

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A frame is one sample for each channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes. A clip without
// a source format gives 0, so callers check before dividing.
int BytesPerFrame(uint16_t format, int channels) { return static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels; }

// Turns a pitch into its cache key in hundredths: 1.234 becomes 123. The clamp keeps it between a
// tenth and four times the speed, and NaN or infinity plays at normal pitch, as lround has no
// usable result for them.
int PitchStep(float pitch) {
    if (!std::isfinite(pitch)) return 100;
    return std::clamp(static_cast<int>(std::lround(pitch / AudioClip::PITCH_STEP)), 10, 400);
}

/// The music in one form, loaded on first use; null after a failure, which is logged once.
template <class Sound, class Load>
Sound* LoadMusicOnce(Sound*& slot, bool& failed, const std::string& path, Load load) {
    // A failure sticks until ReleaseDeviceData clears the flag, so a file that cannot be decoded
    // is not opened and logged again at every play.
    if (!slot && !failed) {
        slot = load(path.c_str());
        if (!slot) {
            failed = true;
            Log::Warning("[Audio] Could not load music " + path + ": " + Mix_GetError());
        }
    }
    return slot;
}

}  // namespace

AudioClip::~AudioClip() { ReleaseDeviceData(); }

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    SDL_AudioSpec wavSpec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavSpec, &buffer, &length)) {
        Log::Warning("[Audio] Could not load sound " + path + ": " + SDL_GetError());
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->path_ = path;
    clip->name_ = StemOf(path);
    clip->srcFrequency_ = wavSpec.freq;
    clip->srcFormat_ = wavSpec.format;
    clip->srcChannels_ = wavSpec.channels;
    clip->pcm_.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadMusic(const std::string& path) {
    std::error_code ec;
    // Checks only that the file exists. A file that cannot be decoded shows up later, when Music
    // or MusicInMemory first loads it.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("[Audio] Could not load music " + path + ": no such file");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->path_ = path;
    clip->name_ = StemOf(path);
    clip->music_ = true;
    return clip;
}

double AudioClip::length() const {
    const int frame = BytesPerFrame(srcFormat_, srcChannels_);
    if (music_ || frame == 0 || srcFrequency_ == 0) return 0;
    // The integer division drops an incomplete last frame. For 16-bit stereo at 44100 Hz, 176400
    // bytes are 44100 frames, or 1 second.
    return static_cast<double>(pcm_.size() / frame) / srcFrequency_;
}

void AudioClip::ReleaseDeviceData() {
    for (auto& [step, converted] : chunks_)
        if (converted->chunk) Mix_FreeChunk(converted->chunk);  // halts any channel still playing it
    // Comes after the chunks are freed, because each chunk points into the bytes that this
    // destroys.
    chunks_.clear();
    if (musicData_) Mix_FreeMusic(musicData_);
    musicData_ = nullptr;
    if (musicChunk_) {
        // The output must let go of the chunk while the pointer is still valid, so this precedes
        // the free.
        MusicOutput::Forget(musicChunk_);
        Mix_FreeChunk(musicChunk_);
    }
    musicChunk_ = nullptr;
    musicFailed_ = false;
}

void AudioClip::SyncWithDevice() {
    // The generation rises with each successful opening of the device, and converted samples fit
    // only the format they were made for. A new clip starts at 0, so its first use releases
    // nothing and just records the number.
    if (deviceGeneration_ == AudioDevice::Generation()) return;
    ReleaseDeviceData();
    deviceGeneration_ = AudioDevice::Generation();
}

Mix_Chunk* AudioClip::ChunkAtPitch(float pitch) {
    if (music_ || !AudioDevice::IsOpen()) return nullptr;
    SyncWithDevice();
    const int step = PitchStep(pitch);
    // A stored entry may hold a null chunk: a failed conversion is cached too and not tried again
    // for this step.
    if (auto it = chunks_.find(step); it != chunks_.end()) return it->second->chunk;

    // Playing the clip as if it had been recorded at rate x pitch shortens it and raises it.
    auto converted = std::make_unique<Converted>();
    // At step 200 a 44100 Hz clip is declared as 88200 Hz, so converting it to a 44100 Hz device
    // leaves half the frames: twice as fast and an octave higher.
    const int fromRate = static_cast<int>(std::lround(static_cast<double>(srcFrequency_) * step / 100.0));
    SDL_AudioStream* stream = SDL_NewAudioStream(srcFormat_, static_cast<Uint8>(srcChannels_), fromRate,
                                                 AudioDevice::Format(), static_cast<Uint8>(AudioDevice::Channels()),
                                                 AudioDevice::Frequency());
    if (!stream) {
        Log::Warning("[Audio] Cannot convert sound " + name_ + ": " + SDL_GetError());
        chunks_.emplace(step, std::move(converted));
        return nullptr;
    }
    if (!pcm_.empty()) SDL_AudioStreamPut(stream, pcm_.data(), static_cast<int>(pcm_.size()));
    // Without the flush the resampler would hold back its last samples and the sound would lose
    // its end.
    SDL_AudioStreamFlush(stream);
    converted->bytes.resize(static_cast<size_t>(std::max(SDL_AudioStreamAvailable(stream), 0)));
    if (!converted->bytes.empty()) {
        const int got = SDL_AudioStreamGet(stream, converted->bytes.data(), static_cast<int>(converted->bytes.size()));
        converted->bytes.resize(static_cast<size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    if (!converted->bytes.empty())
        converted->chunk = Mix_QuickLoad_RAW(converted->bytes.data(), static_cast<Uint32>(converted->bytes.size()));
    Mix_Chunk* chunk = converted->chunk;
    // Mix_QuickLoad_RAW does not copy the samples, so the bytes must stay put while the chunk
    // lives. Moving the unique_ptr into the map leaves the Converted object where it is.
    chunks_.emplace(step, std::move(converted));
    return chunk;
}

_Mix_Music* AudioClip::Music() {
    if (!music_ || !AudioDevice::IsOpen()) return nullptr;
    SyncWithDevice();
    // Mix_LoadMUS opens the file for streaming, so it has to stay readable while the music plays.
    return LoadMusicOnce(musicData_, musicFailed_, path_, [](const char* path) { return Mix_LoadMUS(path); });
}

Mix_Chunk* AudioClip::MusicInMemory() {
    if (!music_ || !AudioDevice::IsOpen()) return nullptr;
    SyncWithDevice();
    // Despite its name, Mix_LoadWAV also decodes OGG, and it converts the whole piece to the
    // device's format.
    return LoadMusicOnce(musicChunk_, musicFailed_, path_, [](const char* path) { return Mix_LoadWAV(path); });
}

size_t AudioClip::FramesAtPitch(float pitch) {
    // Converts and caches the clip at this pitch if that has not happened yet, so asking for the
    // length can cost as much as a first play.
    Mix_Chunk* chunk = ChunkAtPitch(pitch);
    const int frame = BytesPerFrame(AudioDevice::Format(), AudioDevice::Channels());
    return chunk && frame > 0 ? chunk->alen / static_cast<size_t>(frame) : 0;
}

}  // namespace zuv
