#pragma once
// The preferences store: integers and strings by key, kept in memory and written to
// DATA_DIR/prefs.json only by `Save` (a temporary file, flushed to disk, renamed over the
// old one). A value of the other kind reads as the default.
#include <filesystem>
#include <string>

namespace zuv {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// Writes the store to its file; false (with a log line) when that failed, leaving
    /// the previous file as it was. Without a file (never opened) it writes nothing.
    static bool Save();

    /// Loads DIR/prefs.json, making DIR private (0700) first; an unreadable or corrupt
    /// file is moved aside to prefs.json.corrupt-N and the store starts empty. A well-formed
    /// file with a member nested too deep is moved aside too, keeping every other member.
    static void Open(const std::filesystem::path& dataDir);
    /// Forgets the file and every value: an empty store in memory only.
    static void Close();
    /// The value of this key (now and whenever set) is redacted from every log line.
    static void MarkSecret(const std::string& key);
    /// DATA_DIR/prefs.json, or empty when the store has no file.
    static std::filesystem::path FilePath();
};

}  // namespace zuv
