#pragma once

#include "Tools/zuv-api/Service/ApiServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace ZuvApiTest {

using Json = nlohmann::json;

inline const std::string GEMS_PATH = "/api/gems/coins?gametype=zuv&platformname=mobile";
inline const std::string ASSETS_PATH = "/api/assets?gametype=zuv&platformname=mobile";
inline const std::string POINTS_PATH = "/api/users/points/total?gameType=zuv";
inline const std::string LEADERBOARD_PATH = "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50";
inline const std::string SETTINGS_PATH = "/api/apps/settings/by-token";

struct Account {
    int id = 0;
    std::string username;
    std::string token;
};

struct Answer {
    int status = 0;
    std::string body;
    Json Parsed() const { return Json::parse(body, nullptr, false); }
};

// A private temporary directory, removed with its contents afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Requests to a server on 127.0.0.1, with or without a bearer credential.
class ApiClient {
public:
    explicit ApiClient(int port);

    Answer Get(const std::string& path, const std::string* token) const;
    Answer Post(const std::string& path, const std::string& body, const std::string* token,
        const std::string& contentType = "application/json") const;

    Answer Register(const std::string& username, const std::string& phone) const;
    Account Login(const std::string& username, const std::string& phone = "0771234567") const;
    Answer Buy(const Account& account, const std::string& id, const std::string& type, int coin) const;
    Answer SubmitPoints(const Account& account, long long points, long long userId) const;
    int Gems(const Account& account) const;
    int TotalPoints(const Account& account) const;

private:
    mutable httplib::Client client;
};

// A server on an ephemeral port over a fresh database, with its log lines captured.
class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void StartServer(ZuvApi::ApiConfig config);
    // Stops the server, so that every request it answered has written its log line.
    void StopServer();
    std::vector<std::string> LogLines() const;
    std::filesystem::path DbPath() const { return dir.Path() / "api.db"; }
    int Port() const { return server->Port(); }
    ApiClient& Client() { return *client; }

    TempDir dir;

private:
    std::unique_ptr<ZuvApi::ApiServer> server;
    std::unique_ptr<ApiClient> client;
    mutable std::mutex logMutex;
    std::vector<std::string> logLines;
};

} // namespace ZuvApiTest
