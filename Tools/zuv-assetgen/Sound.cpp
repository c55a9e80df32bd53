// The sound effects and the music loop, synthesised from sines and filtered noise.
#include <cmath>
#include <cstdint>

#include "Art.h"

namespace assetgen {

namespace {

// Must equal the rate that Output::Sound puts in the header, or pitch and length would shift.
constexpr float kRate = 44100;
constexpr float kTau = 6.2831853f;

// The buffer fixes the sound's length: Tone and Noise add into it and drop what runs past its end.
std::vector<float> Silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.f); }

/// A decaying tone with a few harmonics, added at `start` seconds.
void Tone(std::vector<float>& out, float start, float length, float freq, float gain, float decay,
          float glide = 0, float harmonics = 0.3f) {
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    float phase = 0;
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const float t = i / kRate;
        const float f = freq * (1 + glide * t / length);
        // Phase is summed step by step so that a gliding pitch stays continuous. glide is the
        // relative change by the end: 1040 Hz with 0.35 ends near 1404 Hz.
        phase += kTau * f / kRate;
        // Fading in over 4 ms and out over the last 10 ms avoids clicks.
        const float attack = std::min(1.f, t / 0.004f);
        const float release = std::min(1.f, (length - t) / 0.01f);
        const float env = attack * release * std::exp(-t * decay);
        const float v = std::sin(phase) + harmonics * std::sin(2 * phase) + harmonics * 0.4f * std::sin(3 * phase);
        // The divisor is the sum of the three partials' strengths, 1.42 for harmonics of 0.3, so a
        // tone cannot exceed its gain.
        out[s0 + i] += gain * env * v / (1 + 1.4f * harmonics);
    }
}

/// A burst of low-passed noise, added at `start` seconds.
void Noise(std::vector<float>& out, float start, float length, float gain, float decay, float smoothing) {
    // The fixed start state makes each run produce the same noise.
    uint32_t state = 0x9E3779B9u;
    float low = 0;
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float white = ((state >> 8) & 0xFFFF) / 32768.f - 1;
        // A one-pole low-pass filter: a smoothing of 1 would pass the noise unchanged, and smaller
        // values make it duller.
        low += (white - low) * smoothing;
        const float t = i / kRate;
        out[s0 + i] += gain * low * std::exp(-t * decay) * std::min(1.f, t / 0.002f);
    }
}

// Twelve semitones double the frequency; 3 gives C5, about 523 Hz.
float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }

std::vector<float> MusicLoop() {
    // Eight bars at 96 beats per minute over I - vi - IV - V in C; every note ends inside the loop.
    const float beat = 60.f / 96;
    // A beat lasts 0.625 s, so the loop is 20 s long and the four chords are played twice.
    std::vector<float> out = Silence(32 * beat);
    const int chords[4][3] = {{-9, -5, -2}, {0, 3, 7}, {-16, -12, -9}, {-14, -10, -7}};
    for (int bar = 0; bar < 8; ++bar) {
        const int* ch = chords[bar % 4];
        const float t0 = bar * 4 * beat;
        // The chord sits an octave below the table and the bass two. With the melody and the
        // noise, the gains add up to at most 0.51, well clear of clipping.
        for (int k = 0; k < 3; ++k) Tone(out, t0, 4 * beat - 0.02f, Note(ch[k] - 12), 0.07f, 0.6f, 0, 0.15f);
        Tone(out, t0, 2 * beat, Note(ch[0] - 24), 0.16f, 1.5f, 0, 0.2f);
        Tone(out, t0 + 2 * beat, 2 * beat - 0.02f, Note(ch[0] - 24), 0.12f, 1.5f, 0, 0.2f);
        for (int step = 0; step < 8; ++step) {
            // Eighth notes through the chord, with the second half of the bar an octave higher.
            const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            Tone(out, t0 + step * beat / 2, beat / 2 - 0.01f, Note(ch[pattern[step]] + (step >= 4 ? 12 : 0)), 0.09f,
                 7, 0, 0.5f);
        }
        // A short tick halfway through each beat.
        for (int b = 0; b < 4; ++b) Noise(out, t0 + b * beat + beat / 2, 0.05f, 0.05f, 60, 0.6f);
    }
    return out;
}

}  // namespace

void GenerateSounds(Output& out) {
    auto uiSelect = Silence(0.09f);
    Tone(uiSelect, 0, 0.09f, 1040, 0.45f, 38, 0.35f, 0.2f);
    out.Sound(uiSelect, "ui_select");

    auto cardPlay = Silence(0.16f);
    Noise(cardPlay, 0, 0.16f, 0.9f, 32, 0.35f);
    Tone(cardPlay, 0, 0.06f, 180, 0.25f, 50);
    out.Sound(cardPlay, "card_play");

    auto trickWin = Silence(0.75f);
    const int arpeggio[3] = {3, 7, 10};  // C5 E5 G5
    // Notes start 0.11 s apart but all end together at 0.75 s. Their gains sum to 0.9, so the
    // overlap stays below full scale.
    for (int i = 0; i < 3; ++i) Tone(trickWin, i * 0.11f, 0.75f - i * 0.11f, Note(arpeggio[i]), 0.3f, 5, 0, 0.45f);
    out.Sound(trickWin, "trick_win");

    auto uiLock = Silence(0.18f);
    // The negative glide drops the pitch from 300 to about 165 Hz.
    Tone(uiLock, 0, 0.18f, 300, 0.5f, 22, -0.45f, 0.3f);
    Noise(uiLock, 0, 0.03f, 0.35f, 90, 0.5f);
    out.Sound(uiLock, "ui_lock");

    out.Sound(MusicLoop(), "music_loop");
}

}  // namespace assetgen
