#pragma once
// The engine's one seedable random source. Seeded from the clock at start; tests seed it.
#include <cstdint>
#include <random>

namespace zuv {

class Random {
public:
    static void Seed(uint64_t seed);
    /// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();
    /// A seed for a generator of its own (a new generator "with a clock-derived seed").
    static uint32_t NextSeed();
    static std::mt19937& Engine();
};

/// A small generator of its own, as a new pseudo-random generator: `Next()` gives
/// non-negative 31-bit integers.
class SystemRandom {
public:
    SystemRandom() : gen_(Random::NextSeed()) {}
    explicit SystemRandom(uint32_t seed) : gen_(seed) {}
    int Next() { return static_cast<int>(gen_() & 0x7fffffffu); }
    int Next(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return minInclusive + static_cast<int>(gen_() % static_cast<uint32_t>(maxExclusive - minInclusive));
    }

private:
    std::mt19937 gen_;
};

}  // namespace zuv
