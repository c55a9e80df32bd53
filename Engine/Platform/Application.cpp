/*
 * Holds the quit flag, opens links through a child process, judges reachability and starts the
 * platform services. The quit flag, the replaceable opener and the ids of spawned children share
 * one static state. Each OpenURL call first collects children that have ended, then checks the
 * scheme, then hands the address on. Reachability combines the machine's interfaces with the hosts
 * named in the current configuration, so Start has to install the configuration before the answer
 * reflects it.
 */
#include "Engine/Platform/Application.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/CrashReporting.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlayerPrefs.h"

extern char** environ;

namespace zuv {
namespace {

struct AppState {
    bool quit = false;
    std::function<bool(const std::string&)> opener;
    std::vector<pid_t> children;
};

AppState& State() {
    static AppState s;
    return s;
}

// The lower-case scheme of an absolute address ("https"), or empty.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool SpawnOpener(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    // The argument array needs writable strings, hence the local copies. The address travels as a
    // single argument with no shell to interpret its characters.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so the message uses rc and not errno.
    if (rc != 0) {
        Log::Error(std::string("Could not start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Remembered so that ReapChildren can collect the exit status later.
    State().children.push_back(pid);
    return true;
}

// The host of "scheme://user@host:port/path" or of "host:port"; brackets of IPv6 removed.
std::string HostOf(std::string address) {
    if (size_t scheme = address.find("://"); scheme != std::string::npos) address = address.substr(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    if (size_t at = address.rfind('@'); at != std::string::npos) address = address.substr(at + 1);
    // In "[::1]:80" the closing bracket is at index 4, so 3 characters from index 1 give "::1".
    if (!address.empty() && address[0] == '[') return address.substr(1, address.find(']') - 1);
    // Exactly one colon marks a port. A bare IPv6 address such as "::1" has more and is left
    // whole.
    if (std::count(address.begin(), address.end(), ':') == 1) address = address.substr(0, address.find(':'));
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return address;
}

bool IsOnThisMachine(const std::string& host, const std::vector<NetworkInterface>& interfaces) {
    if (host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0) return true;
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [&](const NetworkInterface& i) { return !i.address.empty() && i.address == host; });
}

}  // namespace

std::string Application::version() { return ZUV_VERSION; }

void Application::Quit() { State().quit = true; }
bool Application::quitRequested() { return State().quit; }
void Application::ClearQuitRequest() { State().quit = false; }

bool Application::OpenURL(const std::string& url) {
    // Ended openers would otherwise remain as zombies for as long as the program runs.
    ReapChildren(false);
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        Log::Warning("Cannot open " + (scheme.empty() ? std::string("an address without a scheme") : scheme + ": links") +
                     " on this desktop");
        return false;
    }
    // The scheme check has already passed, so a replacement opener receives only http, https and
    // mailto addresses.
    if (State().opener) return State().opener(url);
    return SpawnOpener(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string& url)> opener) {
    State().opener = std::move(opener);
}

void Application::ReapChildren(bool wait) {
    auto& children = State().children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](pid_t pid) {
                                      int status = 0;
                                      pid_t r;
                                      do {
                                          // With WNOHANG a child that is still running yields 0
                                          // and stays in the list. A call interrupted by a signal
                                          // is repeated, since its error would otherwise look like
                                          // a child that is gone.
                                          r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
                                      } while (r < 0 && errno == EINTR);
                                      return r != 0;  // finished, or not ours to wait for
                                  }),
                   children.end());
}

NetworkReachability Application::internetReachability() {
    const AppConfig& c = AppConfig::Current();
    // A forced mode ignores both lists, so the interfaces are not queried for it.
    if (c.reachability != "auto") return DecideReachability(c.reachability, {}, {});
    return DecideReachability(c.reachability, ListInterfaces(),
                              {c.game_api_base, c.settings_api_base, c.probe_url, c.session_server});
}

NetworkReachability Application::DecideReachability(const std::string& mode,
                                                    const std::vector<NetworkInterface>& interfaces,
                                                    const std::vector<std::string>& serviceAddresses) {
    if (mode == "any") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (mode == "none") return NetworkReachability::NotReachable;
    const bool external = std::any_of(interfaces.begin(), interfaces.end(), [](const NetworkInterface& i) {
        return i.up && !i.loopback && !i.address.empty();
    });
    const bool servicesLocal =
        !serviceAddresses.empty() && std::all_of(serviceAddresses.begin(), serviceAddresses.end(), [&](const auto& a) {
            return IsOnThisMachine(HostOf(a), interfaces);
        });
    return external || servicesLocal ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable;
}

std::vector<NetworkInterface> Application::ListInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Entries can lack an address, and other families carry no IP. An interface with both an
        // IPv4 and an IPv6 address appears once for each.
        if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6)) continue;
        NetworkInterface i;
        i.name = a->ifa_name ? a->ifa_name : "";
        i.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        i.loopback = a->ifa_flags & IFF_LOOPBACK;
        char host[NI_MAXHOST] = {};
        const socklen_t len = a->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        // The numeric flag avoids a name lookup. If the conversion fails the address stays empty,
        // and DecideReachability then does not count the entry.
        if (::getnameinfo(a->ifa_addr, len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0) i.address = host;
        out.push_back(std::move(i));
    }
    ::freeifaddrs(list);
    return out;
}

void Application::Start(const AppConfig& config) {
    AppConfig::SetCurrent(config);
    // The directory comes first because the log, preferences, analytics and crash reports are all
    // placed in it. A failure is logged and the start continues.
    if (std::string error = files::MakePrivateDirectory(config.dataDir); !error.empty())
        Log::Error("Data directory: " + error);
    Log::SetFile((config.dataDir / "client.log").string());
    PlayerPrefs::MarkSecret("AccessToken");
    PlayerPrefs::Open(config.dataDir);
    Analytics::SetDirectory(config.dataDir);
    CrashReporting::SetDirectory(config.dataDir / "crashes");
}

void Application::Shutdown() {
    PlayerPrefs::Save();
    // Does not wait, so an opener that is still running cannot hold up the exit.
    ReapChildren(false);
}

}  // namespace zuv
