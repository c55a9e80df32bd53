#include "Engine/Audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <thread>

#include "Engine/Audio/DeviceRest.h"
#include "Engine/Audio/MusicOutput.h"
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
    DeviceRest output;  // the mixer's device; its id is 0 when it could not be found
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

constexpr int kMixChannels = 32;

/// The device the mixer opened. SDL_mixer 2.6 opens it with SDL_OpenAudioDevice and does not
/// say which it is, and the legacy SDL_PauseAudio names device 1, which it never is.
SDL_AudioDeviceID FindMixerDevice() {
    for (SDL_AudioDeviceID id = 2; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

/// Lets go of an audio subsystem that started but opened no device. SDL's ALSA driver leaves a
/// thread behind that looks for new devices and sleeps in 100 ms steps, and quitting the subsystem
/// waits for it to wake: on a machine without a sound device that wait would hold start-up, and
/// the first frame, by up to a tenth of a second. So the quit runs on a thread of its own, which
/// is joined before audio is opened again and when it closes (before SDL quits). Nothing else
/// touches the audio subsystem meanwhile: the device is not open.
class Release {
public:
    ~Release() { Join(); }
    void Start() {
        Join();
        thread_ = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

Release& PendingRelease() {
    static Release r;
    return r;
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    PendingRelease().Join();
    std::string error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        error = Mix_GetError();
        PendingRelease().Start();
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
    s.output = {FindMixerDevice(), false};
    if (s.output.device == 0) Log::Warning("[Audio] The mixer's device was not found; it keeps running while silent");
    s.output.Rest();  // silent until a source plays
    MusicOutput::Open();
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    PendingRelease().Join();
    if (!s.open) return;
    MusicOutput::Close();
    s.output.Wake();  // closing joins the device's thread, which must not wait on our lock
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
uint32_t AudioDevice::DeviceId() { return State().open ? State().output.device : 0; }

namespace {

/// After each frame of a world whose sources played: rests the devices once they are silent, and
/// while effects sound (or music that does not loop plays) it asks to look again a few times a
/// second.
class SilenceWatch final : public WorldService, public EngineSystem {
public:
    SilenceWatch() : world_(&World::Current()) { world_->AddSystem(this); }
    ~SilenceWatch() override { world_->RemoveSystem(this); }
    void EndOfFrame() override { AudioDevice::PauseIfSilent(); }
    double SecondsUntilDue(const Clock&) const override {
        const bool effectsMayEnd = !AudioDevice::IsPaused() && AudioDevice::EffectsSounding();
        return effectsMayEnd || MusicOutput::MayEndByItself() ? kRecheckSeconds : kNoDeadline;
    }

private:
    static constexpr double kRecheckSeconds = 0.25;
    World* world_;
};

}  // namespace

void AudioDevice::WatchForSilence() {
    if (World* w = World::CurrentOrNull()) w->Service<SilenceWatch>();
}

void AudioDevice::Resume() {
    WatchForSilence();
    DeviceState& s = State();
    if (!s.open) return;
    s.output.Wake();
}

bool AudioDevice::EffectsSounding() { return State().open && Mix_Playing(-1) > 0; }

void AudioDevice::PauseIfSilent() {
    DeviceState& s = State();
    if (!s.open) return;
    MusicOutput::RestIfSilent();
    if (s.output.resting || EffectsSounding()) return;
    if (!MusicOutput::HasOwnDevice() && MusicOutput::IsAudible()) return;  // the music is on this device
    s.output.Rest();
}

bool AudioDevice::IsPaused() { return State().output.resting; }

}  // namespace zuv
