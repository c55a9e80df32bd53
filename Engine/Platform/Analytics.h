#pragma once
// Analytics and app events, in place of the phone's services: each event appends one JSON
// line to DATA_DIR/analytics.jsonl ({"kind":..,"name":..,"time":..}) and is kept in memory
// for tests. Without a directory only the memory record is kept.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zuv {

/// One recorded line: its kind ("event", "app_event", "app_activate", "app_events_init").
struct AnalyticsRecord {
    std::string kind;
    std::string name;
};

class Analytics {
public:
    static void LogEvent(const std::string& name);

    static void SetDirectory(const std::filesystem::path& dataDir);
    static std::filesystem::path FilePath();
    /// What was logged since the last `Clear` (at most the latest 1000 lines).
    static const std::vector<AnalyticsRecord>& Recorded();
    static void Clear();

    /// Appends a line of any kind (used by the app events too).
    static void Append(const std::string& kind, const std::string& name);
};

/// The app-events service: initialised once, reports activation and named events, and can
/// cover the game (its visibility callback hears false, then true when it uncovers it).
class AppEvents {
public:
    static bool IsInitialized();
    /// Initialises the service; `onInitComplete` runs once, at once.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideGame);
    static void ActivateApp();
    static void LogAppEvent(const std::string& name);

    /// What the service does when it covers (false) or uncovers (true) the game.
    static void SetGameShown(bool isGameShown);
    /// Back to an uninitialised service (tests).
    static void Reset();
};

}  // namespace zuv
