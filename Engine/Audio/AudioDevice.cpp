#include "Engine/Audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

namespace zuv {
namespace {

struct DeviceState {
    bool open = false;
    bool failureLogged = false;
    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
    uint32_t generation = 0;
    bool paused = false;
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

constexpr int kMixChannels = 32;

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    std::string error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!error.empty()) {
        if (!s.failureLogged) Log::Warning("[Audio] No audio device (" + error + "); running without sound");
        s.failureLogged = true;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kMixChannels);
    int channels = 0;
    Mix_QuerySpec(&s.frequency, &s.format, &channels);
    s.channels = channels;
    ++s.generation;
    s.open = true;
    // Silent until a source plays.
    SDL_PauseAudio(1);
    s.paused = true;
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.open) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

bool AudioDevice::IsOpen() { return State().open; }
int AudioDevice::Frequency() { return State().frequency; }
uint16_t AudioDevice::Format() { return State().format; }
int AudioDevice::Channels() { return State().channels; }
uint32_t AudioDevice::Generation() { return State().generation; }

namespace {

/// After each frame of a world whose sources played: pauses the device once all is silent, and
/// while effects sound it asks to look again a few times a second.
class SilenceWatch final : public WorldService, public EngineSystem {
public:
    SilenceWatch() : world_(&World::Current()) { world_->AddSystem(this); }
    ~SilenceWatch() override { world_->RemoveSystem(this); }
    void EndOfFrame() override { AudioDevice::PauseIfSilent(); }
    double SecondsUntilDue(const Clock&) const override {
        return !AudioDevice::IsPaused() && AudioDevice::EffectsSounding() ? kRecheckSeconds : kNoDeadline;
    }

private:
    static constexpr double kRecheckSeconds = 0.25;
    World* world_;
};

}  // namespace

void AudioDevice::Resume() {
    DeviceState& s = State();
    if (World* w = World::CurrentOrNull()) w->Service<SilenceWatch>();
    if (!s.open || !s.paused) return;
    SDL_PauseAudio(0);
    s.paused = false;
}

bool AudioDevice::EffectsSounding() { return State().open && Mix_Playing(-1) > 0; }

void AudioDevice::PauseIfSilent() {
    DeviceState& s = State();
    if (!s.open || s.paused || EffectsSounding()) return;
    if (Mix_PlayingMusic() && !Mix_PausedMusic() && Mix_VolumeMusic(-1) > 0) return;
    SDL_PauseAudio(1);
    s.paused = true;
}

bool AudioDevice::IsPaused() { return State().paused; }

}  // namespace zuv
