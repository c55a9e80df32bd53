#pragma once
// Reads the choices of one fuzz run from its input bytes. Once the bytes run out every read
// yields zero, so a harness loops `while (!in.Empty())` and needs no length checks of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <unistd.h>

namespace zuv::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes(data, size) {}

    bool Empty() const { return pos >= bytes.size(); }

    std::uint8_t Byte() { return Empty() ? 0 : bytes[pos++]; }

    // A value in [0, n), from one byte (two when n is above 256); 0 when n is 0.
    std::size_t Below(std::size_t n) {
        if (n == 0) return 0;
        std::size_t raw = Byte();
        if (n > 256) raw = raw << 8 | Byte();
        return raw % n;
    }

    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }

    // Up to `n` of the remaining bytes, unchanged.
    std::span<const std::uint8_t> Take(std::size_t n) {
        n = std::min(n, bytes.size() - std::min(pos, bytes.size()));
        auto out = bytes.subspan(std::min(pos, bytes.size()), n);
        pos += n;
        return out;
    }

    std::string Text(std::size_t maxBytes) {
        auto raw = Take(Below(maxBytes + 1));
        return std::string(raw.begin(), raw.end());
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Ends the run as a finding; libFuzzer keeps the input that got here. Prints
// "TARGET fuzz: WHAT" (and ": DETAIL" when there is one).
[[noreturn]] inline void Fault(std::string_view target, std::string_view what, std::string_view detail = {}) {
    std::string line = std::string(target) + " fuzz: " + std::string(what);
    if (!detail.empty()) line += ": " + std::string(detail);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
}

// ZUV_FUZZ_TRACE=1 makes a target print each step of its script, to read a saved input.
inline bool Tracing() {
    static const bool on = std::getenv("ZUV_FUZZ_TRACE") != nullptr;
    return on;
}
inline void Trace(const std::string& line) {
    if (Tracing()) std::fprintf(stderr, "%s\n", line.c_str());
}

// A folder of this process's own for the files its target writes, in memory where the system
// has one (every save is flushed to disk): made at the first call, removed at exit.
inline const std::filesystem::path& ScratchFolder(const char* name) {
    namespace fs = std::filesystem;
    static const fs::path dir = [name] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path d = base / ("zuv-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    // Registered once the name is made, so that it runs before the name is destroyed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          fs::remove_all(dir, ec);
                                      }) == 0;
    (void)removedAtExit;
    return dir;
}

}  // namespace zuv::fuzz
