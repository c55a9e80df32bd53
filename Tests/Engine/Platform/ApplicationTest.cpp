// The application: version, opening addresses without a shell, reachability, start-up of
// the data directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/CrashReporting.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;
using zuv::testing::ModeOf;
using zuv::testing::ReadFile;
using zuv::testing::TempDir;
using zuv::testing::WriteFile;

TEST(Application, VersionComesFromTheBuild) {
    EXPECT_FALSE(Application::version().empty());
    EXPECT_EQ(Application::version().find_first_not_of("0123456789."), std::string::npos) << Application::version();
    EXPECT_EQ(Application::identifier(), Application::kIdentifier);
}

TEST(Application, QuitIsARequestForTheMainLoop) {
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuitRequest();
}

TEST(Application, OpensOnlyAddressesTheDesktopHandles) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"https://127.0.0.1/terms", true},
        {"HTTP://127.0.0.1/", true},
        {"mailto:help@example.invalid", true},
        {std::string("market://details?id=") + Application::kIdentifier, false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(log.Contains("Cannot open"), !c.opens) << c.url;
    }
    Application::SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://127.0.0.1/terms", "HTTP://127.0.0.1/",
                                                "mailto:help@example.invalid"}));
}

TEST(Application, SpawnsXdgOpenWithTheAddressAsOneArgument) {
    TempDir bin;
    const std::filesystem::path script = bin / "xdg-open";
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/opened.txt\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    const std::string url = "https://127.0.0.1/a b?x=1;touch pwned&y=$(id)`id`|cat";
    const bool ok = Application::OpenURL(url);
    Application::ReapChildren(true);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFile(bin / "opened.txt"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Application, ReachabilityFollowsTheConfiguredMode) {
    const std::vector<NetworkInterface> loopbackOnly = {{"lo", true, true, "127.0.0.1"}};
    const std::vector<NetworkInterface> wired = {{"lo", true, true, "127.0.0.1"}, {"eth0", true, false, "10.0.0.5"}};
    const std::vector<NetworkInterface> wiredDown = {{"lo", true, true, "127.0.0.1"}, {"eth0", false, false, "10.0.0.5"}};
    const std::vector<std::string> local = {"http://127.0.0.1:8620", "http://localhost:8620/api/",
                                            "http://[::1]:8620/ping", "127.0.0.1:8630"};
    const std::vector<std::string> remote = {"https://api.example.invalid", "127.0.0.1:8630"};
    const std::vector<std::string> onEth0 = {"http://10.0.0.5:8620", "10.0.0.5:8630"};
    struct Case {
        const char* what;
        std::string mode;
        std::vector<NetworkInterface> interfaces;
        std::vector<std::string> services;
        bool reachable;
    };
    const Case cases[] = {
        {"auto, an interface up", "auto", wired, remote, true},
        {"auto, only loopback, remote services", "auto", loopbackOnly, remote, false},
        {"auto, interface down, remote services", "auto", wiredDown, remote, false},
        {"auto, only loopback, local services", "auto", loopbackOnly, local, true},
        {"auto, services on this machine's own address", "auto", wiredDown, onEth0, true},
        {"any forces it", "any", {}, remote, true},
        {"none forces it", "none", wired, local, false},
    };
    for (const Case& c : cases) {
        const bool reachable =
            Application::DecideReachability(c.mode, c.interfaces, c.services) != NetworkReachability::NotReachable;
        EXPECT_EQ(reachable, c.reachable) << c.what;
    }
    AppConfig config;
    config.reachability = "none";
    AppConfig::SetCurrent(config);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    config.reachability = "auto";  // the default services are all on 127.0.0.1
    AppConfig::SetCurrent(config);
    EXPECT_NE(Application::internetReachability(), NetworkReachability::NotReachable);
    AppConfig::SetCurrent(AppConfig{});
}

TEST(Application, StartOpensThePrivateDataDirectory) {
    TempDir tmp;
    AppConfig config;
    config.dataDir = tmp / "data";
    WriteFile(tmp / "seed.json", "{\"AccessToken\":\"tok-abcdef123\",\"UserId\":9}");
    std::filesystem::create_directories(config.dataDir);
    std::filesystem::copy_file(tmp / "seed.json", config.dataDir / "prefs.json");
    Application::Start(config);
    EXPECT_EQ(ModeOf(config.dataDir), 0700u);
    EXPECT_EQ(PlayerPrefs::GetInt("UserId"), 9);
    EXPECT_EQ(Analytics::FilePath(), config.dataDir / "analytics.jsonl");
    EXPECT_EQ(CrashReporting::directory(), config.dataDir / "crashes");
    Log::Info("stored token tok-abcdef123");
    PlayerPrefs::SetInt("UserId", 10);
    Application::Shutdown();
    Log::SetFile("");
    Log::ClearSecrets();
    EXPECT_NE(ReadFile(config.dataDir / "client.log").find("stored token ***"), std::string::npos)
        << "the stored access token is redacted from the first line on";
    EXPECT_NE(ReadFile(config.dataDir / "prefs.json").find("\"UserId\":10"), std::string::npos) << "saved at the end";
    Analytics::LogEvent("app_started");
    for (const char* file : {"client.log", "prefs.json", "analytics.jsonl"})
        EXPECT_EQ(ModeOf(config.dataDir / file), 0600u) << file << " is the user's alone";
    PlayerPrefs::Close();
    Analytics::SetDirectory({});
    CrashReporting::SetDirectory({});
    AppConfig::SetCurrent(AppConfig{});
}
