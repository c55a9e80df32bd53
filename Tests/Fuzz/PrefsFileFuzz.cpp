// The preferences file as any bytes, opened at start-up. Opening never fails: a text that is
// no JSON object is moved aside and the store starts empty, an object is read member by member.
// Whatever was read must survive a round trip: saved, the store closed and opened again, it
// reads the same and nothing more is moved aside.
#include "Engine/Core/Log.h"
#include "Engine/Platform/JsonRecord.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "FuzzInput.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace zuv;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) { fuzz::Fault("prefs file", what, detail); }

const fs::path& DataDir() {
    Log::SetEcho(false);
    return fuzz::ScratchFolder("prefs");
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int MovedAside() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(DataDir()))
        n += entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
    return n;
}

// The store as its saved file holds it.
std::string Saved() {
    if (!PlayerPrefs::Save()) Fault("the store could not be saved");
    return ReadText(DataDir() / "prefs.json");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = DataDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file(dir / "prefs.json", std::ios::binary);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Log::ClearSecrets();

    PlayerPrefs::Open(dir);
    const int movedAtOpen = MovedAside();
    const std::string first = Saved();

    // What the reader must have kept: a JSON object within the limits whole (its repeated keys
    // keep their first place and their last value); nothing of a text that is no JSON.
    std::optional<Json> whole;
    try {
        whole = ParseJson(text);
    } catch (const JsonReadError&) {}
    const Json saved = Json::parse(first, nullptr, false);
    if (saved.is_discarded() || !saved.is_object())
        Fault("the store was saved as something other than a JSON object", first);
    if (whole && whole->is_object()) {
        if (movedAtOpen != 0) Fault("a well-formed object within the limits was moved aside");
        if (*whole != saved) Fault("the store does not hold the file's members", first);
    }
    if (!Json::accept(text) || (whole && !whole->is_object())) {
        if (movedAtOpen != 1) Fault("a file that is no JSON object was not moved aside once");
        if (first != "{}") Fault("a file that is no JSON object left values in the store", first);
    }

    PlayerPrefs::Close();
    PlayerPrefs::Open(dir);
    if (MovedAside() != movedAtOpen) Fault("a saved store was moved aside when opened again", first);
    const std::string second = Saved();
    if (second != first) Fault("a round trip changed the store", first + " became " + second);
    PlayerPrefs::Close();
    return 0;
}
