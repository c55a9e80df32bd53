/*
 * Draws every number from one generator created on first use, so reseeding it and repeating the
 * same calls repeats the results.
 */
#include "Engine/Core/Random.h"

#include <chrono>

namespace zuv {

std::mt19937& Random::Engine() {
    static std::mt19937 gen(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}

// Folds the upper half in, so seeds differing only there still differ.
void Random::Seed(uint64_t seed) { Engine().seed(static_cast<uint32_t>(seed ^ (seed >> 32))); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // This distribution includes both ends, hence hi - 1: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(Engine());
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(Engine());
}

float Random::value() { return Range(0.0f, 1.0f); }

uint32_t Random::NextSeed() { return static_cast<uint32_t>(Engine()()); }

}  // namespace zuv
