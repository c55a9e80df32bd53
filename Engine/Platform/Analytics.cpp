/*
 * Plain events and app events alike go through Append, which keeps them in a process-wide list
 * and, when a directory is set, also adds them to a file as JSON lines. Events logged before the
 * directory is set stay in memory only. All functions share one static state that takes no lock
 * here.
 */
#include "Engine/Platform/Analytics.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"

namespace zuv {
namespace {

constexpr size_t kKeptRecords = 1000;

struct AnalyticsState {
    std::filesystem::path file;
    std::vector<AnalyticsRecord> recorded;
    bool appEventsReady = false;
    std::function<void(bool)> onHideGame;
};

AnalyticsState& State() {
    static AnalyticsState s;
    return s;
}

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

void Analytics::LogEvent(const std::string& name) { Append("event", name); }

void Analytics::Append(const std::string& kind, const std::string& name) {
    AnalyticsState& s = State();
    // The oldest record goes before the new one is added, so event 1001 pushes out event 1 and the
    // list stays at 1000.
    if (s.recorded.size() >= kKeptRecords) s.recorded.erase(s.recorded.begin());
    s.recorded.push_back({kind, name});
    if (s.file.empty()) return;
    nlohmann::ordered_json line;
    line["kind"] = kind;
    if (!name.empty()) line["name"] = name;
    line["time"] = UtcNow();
    // The replace handler swaps invalid UTF-8 in a name for a replacement character; the default
    // handler would throw.
    const std::string error =
        files::AppendLine(s.file, line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!error.empty()) Log::Warning("Analytics: " + error);
}

void Analytics::SetDirectory(const std::filesystem::path& dataDir) {
    State().file = dataDir.empty() ? std::filesystem::path() : dataDir / "analytics.jsonl";
}

std::filesystem::path Analytics::FilePath() { return State().file; }

const std::vector<AnalyticsRecord>& Analytics::Recorded() { return State().recorded; }

void Analytics::Clear() { State().recorded.clear(); }

bool AppEvents::IsInitialized() { return State().appEventsReady; }

void AppEvents::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    AnalyticsState& s = State();
    // A repeated Init still installs the new callback and runs onInitComplete, but the
    // app_events_init record is written just once until Reset.
    s.onHideGame = std::move(onHideGame);
    if (!s.appEventsReady) {
        s.appEventsReady = true;
        Analytics::Append("app_events_init", "");
    }
    if (onInitComplete) onInitComplete();
}

void AppEvents::ActivateApp() { Analytics::Append("app_activate", ""); }

void AppEvents::LogAppEvent(const std::string& name) { Analytics::Append("app_event", name); }

void AppEvents::SetGameShown(bool isGameShown) {
    if (State().onHideGame) State().onHideGame(isGameShown);
}

void AppEvents::Reset() {
    State().appEventsReady = false;
    State().onHideGame = nullptr;
}

}  // namespace zuv
