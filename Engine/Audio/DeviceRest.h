#pragma once
// An SDL audio device that rests while nothing on it can be heard: paused, with its lock held
// by this thread, so that its thread waits on the lock instead of waking for every buffer of
// silence (SDL's audio thread keeps its pace while merely paused). SDL's mutexes are recursive,
// so calls on this thread that take the lock still go through.
#include <SDL.h>

namespace zuv {

struct DeviceRest {
    SDL_AudioDeviceID device = 0;  // 0: no device to pause, only the state is kept
    bool resting = false;

    void Rest() {
        if (resting) return;
        if (device != 0) {
            SDL_PauseAudioDevice(device, 1);
            SDL_LockAudioDevice(device);
        }
        resting = true;
    }
    void Wake() {
        if (!resting) return;
        if (device != 0) {
            SDL_UnlockAudioDevice(device);
            SDL_PauseAudioDevice(device, 0);
        }
        resting = false;
    }
};

}  // namespace zuv
