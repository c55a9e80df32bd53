#pragma once
#include "Session/Protocol/Messages.h"
#include "Session/Protocol/SessionLog.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zuv::session {

using ConnectionId = std::uint64_t;

struct ServerLimits {
    std::size_t maxConnections = 20000;
    std::size_t maxSessions = 20000;
    std::size_t maxSpawnsPerPlayer = 128;
    std::size_t maxPendingPackets = 512;
    // How long a silent player keeps its seat (and a silent connection stays open).
    double idleTimeoutSeconds = SEAT_GRACE_SECONDS;
    double helloTimeoutSeconds = 5.0;
    double listIntervalSeconds = 0.5;
    double inboundBytesPerSecond = 256.0 * 1024;
    double inboundBurstBytes = 512.0 * 1024;
    // Each frame costs at least this much of the inbound budget, so tiny frames cannot flood.
    double minimumFrameCost = 64;
};

// Where the core's output goes: frames to send and connections to close. Close must not call
// back into the core; the core has already forgotten the connection.
class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    virtual void Send(ConnectionId connection, std::span<const std::uint8_t> frames) = 0;
    virtual void Close(ConnectionId connection) = 0;
};

// The session server as a pure state machine: connections, frames and the clock come in, frames and
// closes go out through ServerOutput. It owns sessions, lobby lists, player ids, the master client,
// authority moves, scene-load coordination and every check on what clients send.
class SessionServerCore {
public:
    SessionServerCore(ServerOutput& output, ServerLimits limits = {}, LogSink log = LogToStderr);
    ~SessionServerCore();
    SessionServerCore(const SessionServerCore&) = delete;
    SessionServerCore& operator=(const SessionServerCore&) = delete;

    // Connection lifecycle and inbound frames (kind and body, the length already stripped).
    void Connect(ConnectionId connection, double now);
    void Receive(ConnectionId connection, std::span<const std::uint8_t> frame, double now);
    void Disconnect(ConnectionId connection, double now);
    // Closes a connection for a reason found by the transport (a slow reader, a bad frame length).
    void Drop(ConnectionId connection, CloseCode code, std::string_view why, double now);
    // Idle time-outs and the paced session-list broadcasts; call a few times a second.
    void Tick(double now);

    // Read-only views for tests, the daemon's log and the benchmarks.
    struct SessionView {
        std::string name;
        std::vector<PlayerId> players;
        PlayerId master = NO_PLAYER;
        bool visible = true;
        bool open = true;
        std::size_t objects = 0;
    };
    std::optional<SessionView> FindSession(const std::string& name) const;
    std::size_t SessionCount() const { return sessions.size(); }
    std::size_t ConnectionCount() const { return connections.size(); }

private:
    struct Object {
        ObjectId id = 0;
        PlayerId spawner = NO_PLAYER;
        PlayerId inputAuthority = NO_PLAYER;
        std::string prefab;
        std::shared_ptr<const TypeDecl> decl;
        std::vector<std::int32_t> state;
    };
    struct QueuedPacket {
        PlayerId sender;
        Packet packet;
    };
    struct Session {
        std::string name;
        // Creation order: lists name the oldest sessions first.
        std::uint64_t serial = 0;
        std::uint16_t maxPlayers = 4;
        bool visible = true;
        bool open = true;
        std::map<PlayerId, ConnectionId> players;
        PlayerId nextPlayerId = 1;
        PlayerId master = NO_PLAYER;
        std::map<ObjectId, Object> objects;
        std::map<PlayerId, std::size_t> spawnCounts;
        std::string sceneName;
        std::uint32_t loadSeq = 0;
        PlayerId sceneAuthority = NO_PLAYER;
        bool scenePending = false;
        std::map<PlayerId, std::vector<SceneObjectRecord>> loadReports;
        std::deque<QueuedPacket> pending;
    };
    struct Connection {
        ConnectionId id = 0;
        bool greeted = false;
        bool inLobby = false;
        Session* session = nullptr;
        PlayerId player = NO_PLAYER;
        double lastTraffic = 0;
        double budget = 0;
        double budgetTime = 0;
    };

    void Handle(Connection& c, Message& m, double now);
    void HandleStart(Connection& c, const StartSession& m, double now);
    void RefuseStart(Connection& c, StartStatus status, double now);
    void HandlePacket(Session& s, PlayerId sender, Packet& p);
    void HandleLoadScene(Connection& c, const LoadScene& m);
    void HandleLoadDone(Connection& c, LoadDone& m);
    void HandleFlags(Connection& c, const SetSessionFlags& m);
    void RegisterSceneObjects(Session& s);
    void LeaveSession(Connection& c, std::string_view why);
    void ProtocolError(Connection& c, CloseCode code, std::string_view why);
    void Kill(ConnectionId id, CloseCode code, std::string_view why);

    template <typename M>
    void SendTo(ConnectionId id, const M& m);
    template <typename M>
    void Broadcast(const Session& s, const M& m, PlayerId except = NO_PLAYER);
    void SendList(ConnectionId id);
    std::vector<std::uint8_t> EncodeList() const;
    void SendOwedLists(double now);
    void TimeOutSilent(double now);
    void Log(LogLevel level, const std::string& line) const { if (log) log(level, line); }
    std::string Tag(const Session& s) const;

    ServerOutput& output;
    ServerLimits limits;
    LogSink log;
    std::unordered_map<ConnectionId, Connection> connections;
    std::map<std::string, Session> sessions;
    // Who receives session lists: lobby members, also while they wait in a listed session they joined.
    std::set<ConnectionId> lobby;
    // Lobby members whose start was refused, owed a fresh list at the time given.
    std::map<ConnectionId, double> owedLists;
    std::uint64_t nextSessionSerial = 1;
    bool listDirty = false;
    double lastListTime = -1e9;
    // No connection times out before this (a lower bound on every connection's deadline).
    double nextStaleCheck = 0;
    std::vector<std::uint8_t> scratch;
};

} // namespace zuv::session
