#pragma once
// The application as the game sees it: its version and identifier, the quit request read
// by the main loop, opening a web address with the desktop's handler, the device's
// reachability, and the start and end of the platform services for one run.
#include <functional>
#include <string>
#include <vector>

#include "Engine/Platform/AppConfig.h"

namespace zuv {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// One network interface of this machine, as reachability sees it.
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::string address;  // numeric IPv4 or IPv6
};

class Application {
public:
    static constexpr const char* kIdentifier = "lk.zuv.cards";

    /// The project version the build was made from.
    static std::string version();
    static std::string identifier() { return kIdentifier; }

    /// Asks the main loop to end after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();

    /// Hands a web address to the desktop (`xdg-open`, spawned without a shell); a scheme
    /// the desktop cannot open is logged and nothing is spawned.
    static bool OpenURL(const std::string& url);
    /// Replaces the spawn of `xdg-open` (tests); an empty function restores it.
    static void SetUrlOpener(std::function<bool(const std::string& url)> opener);
    /// Collects the exit status of every opener spawned so far (waiting when asked to).
    static void ReapChildren(bool wait);

    /// The device's reachability under the current configuration's "reachability".
    static NetworkReachability internetReachability();
    /// The rule behind it: "any" and "none" force the answer; "auto" is reachable with an
    /// interface that is up and not loopback, or when every service host is on this machine.
    static NetworkReachability DecideReachability(const std::string& mode, const std::vector<NetworkInterface>& interfaces,
                                                  const std::vector<std::string>& serviceAddresses);
    static std::vector<NetworkInterface> ListInterfaces();

    /// Installs the configuration and opens the run's data: the private data directory, the
    /// log file, the preferences, the analytics file and the crash report folder.
    static void Start(const AppConfig& config);
    /// Saves the preferences and reaps finished openers.
    static void Shutdown();
};

}  // namespace zuv
