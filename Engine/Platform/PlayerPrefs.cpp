/*
 * Holds the preferences as one JSON object in a function-local static that the class's methods
 * share, so the process has a single store. `Open` has to name the file before `Save` has anywhere
 * to write, while the getters and setters work in memory either way. Secret keys are listed apart
 * from the values, and a string stored under one is handed to the log when it is loaded, set or
 * marked.
 */
#include "Engine/Platform/PlayerPrefs.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"

namespace zuv {
namespace {

struct PrefsState {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    std::filesystem::path file;
    // Survives `Close`, `DeleteAll` and another `Open`, so a key may be marked before its value is
    // loaded.
    std::vector<std::string> secretKeys;
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

bool IsSecretKey(const std::string& key) {
    const auto& keys = State().secretKeys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void RegisterSecrets() {
    for (const std::string& key : State().secretKeys) {
        auto it = State().values.find(key);
        if (it != State().values.end() && it->is_string()) Log::AddSecret(it->get<std::string>());
    }
}

// Deals with the file alone: it relies on `Open` having emptied the values beforehand.
void StartEmptyAfter(const std::filesystem::path& file, const std::string& why) {
    std::string error;
    const std::filesystem::path moved = files::MoveAside(file, "corrupt", error);
    if (moved.empty())
        Log::Error("Preferences file " + file.string() + " is unreadable (" + why + ") and could not be moved aside (" +
                   error + "); starting with empty preferences");
    else
        Log::Warning("Preferences file " + file.string() + " is unreadable (" + why + "); moved it to " +
                     moved.filename().string() + " and starting with empty preferences");
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { State().values[key] = value; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto it = State().values.find(key);
    if (it == State().values.end() || !it->is_number_integer()) return defaultValue;
    // Parsed non-negative numbers are unsigned while `SetInt` stores signed ones, so both forms
    // are range checked: 3000000000 in the file gives the default instead of wrapping.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return std::in_range<int>(v) ? static_cast<int>(v) : defaultValue;
    }
    const auto v = it->get<std::int64_t>();
    return std::in_range<int>(v) ? static_cast<int>(v) : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    State().values[key] = value;
    if (IsSecretKey(key)) Log::AddSecret(value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = State().values.find(key);
    if (it == State().values.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

bool PlayerPrefs::HasKey(const std::string& key) { return State().values.contains(key); }

void PlayerPrefs::DeleteKey(const std::string& key) { State().values.erase(key); }

void PlayerPrefs::DeleteAll() { State().values = nlohmann::ordered_json::object(); }

bool PlayerPrefs::Save() {
    PrefsState& s = State();
    if (s.file.empty()) return true;
    // Invalid UTF-8 is replaced instead of throwing, so one bad string does not stop the other
    // values from being saved.
    const std::string text = s.values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const std::string error = files::WriteAtomically(s.file, text);
    if (!error.empty()) {
        Log::Error("Could not save preferences: " + error);
        return false;
    }
    return true;
}

void PlayerPrefs::Open(const std::filesystem::path& dataDir) {
    PrefsState& s = State();
    // Emptied before anything can fail, so the early returns below leave an empty store with
    // nothing from an earlier file.
    s.values = nlohmann::ordered_json::object();
    s.file = dataDir / "prefs.json";
    if (std::string error = files::MakePrivateDirectory(dataDir); !error.empty())
        Log::Error("Preferences directory: " + error);
    std::string error;
    const std::optional<std::string> text = files::ReadWhole(s.file, error);
    if (!text) {
        // No text and no error is not treated as damage: nothing is moved and the store stays
        // empty.
        if (!error.empty()) StartEmptyAfter(s.file, error);
        return;
    }
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(*text);
    } catch (const std::exception& e) {
        StartEmptyAfter(s.file, e.what());
        return;
    }
    // Valid JSON such as `[1]` parses but cannot hold values by key, so it is set aside like
    // broken text.
    if (!parsed.is_object()) {
        StartEmptyAfter(s.file, std::string("not a JSON object but ") + parsed.type_name());
        return;
    }
    s.values = std::move(parsed);
    // Has to follow the move above, because it looks the secret keys up in the store's current
    // values.
    RegisterSecrets();
}

void PlayerPrefs::Close() {
    State().values = nlohmann::ordered_json::object();
    State().file.clear();
}

void PlayerPrefs::MarkSecret(const std::string& key) {
    if (!IsSecretKey(key)) State().secretKeys.push_back(key);
    RegisterSecrets();
}

std::filesystem::path PlayerPrefs::FilePath() { return State().file; }

}  // namespace zuv
