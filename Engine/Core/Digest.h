#pragma once
// A running 64-bit digest of plain values, for the once-a-frame "did anything change" checks
// (layout inputs, what the world would draw): values are mixed eight bytes at a time and texts
// through the standard library's string hash, so a check over a whole screen stays cheap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

namespace zuv {

struct Digest {
    uint64_t h = 0x9E3779B97F4A7C15ull;

    void Word(uint64_t w) {
        h ^= w;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    template <class T>
    requires std::is_trivially_copyable_v<T>
    void Add(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        size_t n = sizeof(T);
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Word(w);
        }
        if (n > 0) {
            uint64_t w = 0;
            std::memcpy(&w, p, n);
            Word(w ^ (static_cast<uint64_t>(n) << 56));
        }
    }
    void Add(std::string_view text) {
        Word(text.size());
        Word(std::hash<std::string_view>{}(text));
    }
    template <class... T>
    requires(sizeof...(T) > 1) void Add(const T&... values) { (Add(values), ...); }
};

}  // namespace zuv
