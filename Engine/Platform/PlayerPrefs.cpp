#include "Engine/Platform/PlayerPrefs.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/JsonRecord.h"

namespace zuv {
namespace {

using Json = nlohmann::ordered_json;

// Values in the order they were first set (the order the file keeps), with an index by key so
// that setting or reading one costs the same however many there are.
struct PrefsState {
    std::vector<std::pair<std::string, Json>> entries;
    std::unordered_map<std::string, size_t> index;
    std::filesystem::path file;
    std::vector<std::string> secretKeys;
};

PrefsState& State() {
    static PrefsState s;
    return s;
}

const Json* Find(const std::string& key) {
    const PrefsState& s = State();
    auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &s.entries[it->second].second;
}

void Put(const std::string& key, Json value) {
    PrefsState& s = State();
    auto [it, added] = s.index.try_emplace(key, s.entries.size());
    if (added)
        s.entries.emplace_back(key, std::move(value));
    else
        s.entries[it->second].second = std::move(value);
}

void Clear() {
    State().entries.clear();
    State().index.clear();
}

bool IsSecretKey(const std::string& key) {
    const auto& keys = State().secretKeys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void RegisterSecrets() {
    for (const std::string& key : State().secretKeys) {
        const Json* v = Find(key);
        if (v && v->is_string()) Log::AddSecret(v->get<std::string>());
    }
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::filesystem::path MoveAsideLogged(const std::filesystem::path& file, const std::string& why,
                                      const std::string& outcome) {
    std::string error;
    const std::filesystem::path moved = files::MoveAside(file, "corrupt", error);
    if (moved.empty())
        Log::Error("Preferences file " + file.string() + " is unreadable (" + why + ") and could not be moved aside (" +
                   error + "); " + outcome);
    else
        Log::Warning("Preferences file " + file.string() + " is unreadable (" + why + "); moved it to " +
                     moved.filename().string() + " and " + outcome);
    return moved;
}

void StartEmptyAfter(const std::filesystem::path& file, const std::string& why) {
    MoveAsideLogged(file, why, "starting with empty preferences");
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Json* v = Find(key);
    if (!v || !v->is_number_integer()) return defaultValue;
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        return std::in_range<int>(n) ? static_cast<int>(n) : defaultValue;
    }
    const auto n = v->get<std::int64_t>();
    return std::in_range<int>(n) ? static_cast<int>(n) : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
    if (IsSecretKey(key)) Log::AddSecret(value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Json* v = Find(key);
    if (!v || !v->is_string()) return defaultValue;
    return v->get<std::string>();
}

bool PlayerPrefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& s = State();
    auto it = s.index.find(key);
    if (it == s.index.end()) return;
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    s.index.clear();
    for (size_t i = 0; i < s.entries.size(); ++i) s.index.emplace(s.entries[i].first, i);
}

void PlayerPrefs::DeleteAll() { Clear(); }

bool PlayerPrefs::Save() {
    PrefsState& s = State();
    if (s.file.empty()) return true;
    std::string text = "{";
    for (const auto& [key, value] : s.entries) {
        if (text.size() > 1) text += ',';
        text += Dump(Json(key));
        text += ':';
        text += Dump(value);
    }
    text += '}';
    const std::string error = files::WriteAtomically(s.file, text);
    if (!error.empty()) {
        Log::Error("Could not save preferences: " + error);
        return false;
    }
    return true;
}

void PlayerPrefs::Open(const std::filesystem::path& dataDir) {
    PrefsState& s = State();
    Clear();
    s.file = dataDir / "prefs.json";
    if (std::string error = files::MakePrivateDirectory(dataDir); !error.empty())
        Log::Error("Preferences directory: " + error);
    std::string error;
    const std::optional<std::string> text = files::ReadWhole(s.file, error);
    if (!text) {
        if (!error.empty()) StartEmptyAfter(s.file, error);
        return;
    }
    // Read member by member: a file with a great many keys costs no more than its length.
    size_t kept = 0, refused = 0;
    std::string firstReason;
    const std::string readError = StreamJsonMembers(
        *text,
        [&kept](const std::string& key, Json&& value) {
            Put(key, std::move(value));
            ++kept;
        },
        [&](const std::string&, const std::string& reason) {
            if (refused++ == 0) firstReason = reason;
        });
    if (!readError.empty()) {
        Clear();
        StartEmptyAfter(s.file, readError);
        return;
    }
    if (refused > 0)
        MoveAsideLogged(
            s.file, firstReason,
            "kept the " + std::to_string(kept) + " values it could read, leaving out " + std::to_string(refused));
    RegisterSecrets();
}

void PlayerPrefs::Close() {
    Clear();
    State().file.clear();
}

void PlayerPrefs::MarkSecret(const std::string& key) {
    if (!IsSecretKey(key)) State().secretKeys.push_back(key);
    RegisterSecrets();
}

std::filesystem::path PlayerPrefs::FilePath() { return State().file; }

}  // namespace zuv
