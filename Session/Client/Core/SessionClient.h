#pragma once
#include "Session/Client/Core/NetworkedObject.h"
#include "Session/Protocol/SessionLog.h"
#include "Session/Transport/ClientTransport.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuv::session {

// Why a session ended or a start failed; the enum names are the texts shown for them.
enum class ShutdownReason {
    Ok,
    GameNotFound,
    GameClosed,
    GameIsFull,
    InvalidArguments,
    AlreadyRunning,
    ConnectionFailed,
    ConnectionLost,
    ConnectionRefused,
    OperationTimeout,
};
const char* ToString(ShutdownReason reason);

struct SessionInfo {
    std::string name;
    bool isOpen = true;
    int playerCount = 0;
    int maxPlayers = 0;
    bool operator==(const SessionInfo&) const = default;
};

struct StartArgs {
    std::string sessionName;
    int playerCount = 4;
    // When false, a session that does not exist yet ends the start with GameNotFound.
    bool allowCreate = true;
    // An unlisted session is joinable by its name but never shown in lobby lists.
    bool listed = true;
};

struct StartOutcome {
    bool ok = false;
    ShutdownReason reason = ShutdownReason::Ok;
};

class SessionClient;

// Receives a client's session events; removes itself from every client on destruction.
class SessionCallbacks {
public:
    virtual ~SessionCallbacks();
    virtual void OnPlayerJoined(SessionClient&, PlayerRef) {}
    virtual void OnPlayerLeft(SessionClient&, PlayerRef) {}
    virtual void OnShutdown(SessionClient&, ShutdownReason) {}
    virtual void OnDisconnectedFromServer(SessionClient&, ShutdownReason) {}
    virtual void OnConnectFailed(SessionClient&, ShutdownReason) {}
    virtual void OnSessionListUpdated(SessionClient&, const std::vector<SessionInfo>&) {}
    virtual void OnSceneLoadStart(SessionClient&) {}
    virtual void OnSceneLoadDone(SessionClient&) {}

private:
    friend class SessionClient;
    std::vector<SessionClient*> registeredWith;
};

// What the client needs from the world it runs in: making and removing replicas by template
// name, and loading a scene whose networked objects it then enumerates in a stable order.
class SessionHost {
public:
    virtual ~SessionHost() = default;
    virtual NetworkedObject* CreateReplica(const std::string& prefab) = 0;
    // Called after an object's despawn; the host removes whatever carries it.
    virtual void ReleaseObject(NetworkedObject& object) = 0;
    virtual void BeginSceneLoad(const std::string& sceneName) = 0;
    virtual bool SceneLoadFinished() = 0;
    virtual std::vector<NetworkedObject*> SceneObjects() = 0;
};

struct ClientLimits {
    double tickRate = 30;
    int maxTicksPerFrame = 4;
    std::size_t maxQueuedDuringLoad = 8192;
    double operationTimeoutSeconds = 10;
    double keepAliveSeconds = KEEP_ALIVE_SECONDS;
    // Silence from the server after which a lobby member or a session peer declares its
    // connection lost (OnDisconnectedFromServer, then OnShutdown, both ConnectionLost).
    double connectionLostSeconds = CLIENT_LOST_AFTER_SECONDS;
};

// The engine-independent session client: one peer's connection, session, players, networked
// objects, ticks, remote calls and change detection. Everything runs inside Update and Render,
// called once per frame on the main thread.
class SessionClient {
public:
    using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;
    using Completion = std::function<void(const StartOutcome&)>;

    SessionClient(SessionHost& host, TransportFactory connect, LogSink log = LogToStderr, ClientLimits limits = {});
    ~SessionClient();
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    // Awaited operations; the completion runs inside a later Update. A start refused while in the
    // lobby leaves this peer in the lobby; any other refused start ends the connection.
    void JoinSessionLobby(Completion done);
    void StartGame(const StartArgs& args, Completion done);
    // Sends what this peer queued in the tick so far, then leaves; the connection closes and
    // OnShutdown arrives at the next Update (within this one when called from a tick), then
    // every object is despawned.
    void Shutdown(ShutdownReason reason = ShutdownReason::Ok);

    void AddCallbacks(SessionCallbacks* target);
    void RemoveCallbacks(SessionCallbacks* target);

    // Per frame: polls the transport, runs this frame's ticks (unscaled seconds), then Render
    // fires change callbacks and the per-render steps.
    void Update(double unscaledDeltaTime);
    void Render();
    // Seconds from the last Update until the next one has work without new traffic: the next
    // tick in a session that has something to do in it, else a keep-alive (in a session, the
    // tick that sends it), a time-out or a silence bound; 0 when work is waiting now,
    // NO_DEADLINE when nothing is open. Quiet ticks slept through are counted at the next Update.
    double SecondsUntilDue() const;
    // The socket whose readiness is work sooner than that: outside a session, where traffic is
    // acted on as it arrives, and in a quiet one, where it makes the next tick due (while a tick
    // is due anyway, traffic waits for it).
    SocketInterest WatchedSocket() const;

    bool IsRunning() const { return phase == Phase::InSession; }
    bool IsShutDown() const { return phase == Phase::ShutDown; }
    bool IsMasterClient() const { return IsRunning() && localPlayer == master; }
    bool IsSceneLoading() const { return loading.has_value(); }
    PlayerRef LocalPlayer() const { return {localPlayer}; }
    PlayerRef MasterClient() const { return {master}; }
    std::vector<PlayerRef> ActivePlayers() const;
    const std::string& SessionName() const { return sessionName; }
    const std::vector<SessionInfo>& SessionList() const { return sessionList; }
    std::uint32_t Tick() const { return tick; }

    // Spawned and scene objects in id order (spawned objects by spawner, then scene objects).
    std::vector<NetworkedObject*> Objects() const;
    NetworkedObject* FindObject(ObjectId id) const;

    // Spawns a locally made object as this peer's, with this peer's player or no player as input
    // authority; its Spawned step runs at once. `prefab` names the template other peers make replicas from.
    bool Spawn(NetworkedObject& object, const std::string& prefab, PlayerRef inputAuthority);
    // Despawns an object this peer spawned.
    void Despawn(NetworkedObject& object);

    // Master client only: load a scene on every peer, and the session's lobby flags.
    bool LoadScene(const std::string& sceneName);
    bool SetSessionFlags(bool visible, bool open);

    // Used by NetworkedObject.
    CallOutcome SubmitCall(NetworkedObject& object, std::uint16_t index, std::vector<std::uint8_t> payload);
    void Forget(NetworkedObject& object);
    static void LogDetached(const std::string& line);
    // Where lines about objects outside any client go (stderr unless set).
    static void SetDetachedLog(LogSink sink);

private:
    enum class Phase { Idle, Connecting, InLobby, Starting, InSession, ShutDown };
    struct Pending {
        enum class Kind { None, Lobby, Start } kind = Kind::None;
        Completion done;
        double deadline = 0;
    };
    struct Loading {
        std::string name;
        std::uint32_t loadSeq = 0;
    };

    void EnsureConnected();
    void OnFrame(std::span<const std::uint8_t> frame);
    void HandleControl(Message& m);
    void HandleStartResult(const StartResult& result);
    void QueueTraffic(Message& m);
    bool ApplyQueued();
    void Apply(Message& m);
    void ApplyRelay(Relay& r);
    void RunCall(NetworkedObject& o, const CallRecord& call, PlayerId sender, std::uint32_t sentTick);
    void RunTick();
    void SendPacket();
    void FinishSceneLoad();
    void DespawnLocally(NetworkedObject& o, bool release);
    void Attach(NetworkedObject& o, ObjectId id, PlayerId authority, PlayerId input, const std::string& prefab);
    void Complete(bool ok, ShutdownReason reason);
    // True when it ended a running lobby or session (its shutdown then follows at the next update).
    bool ConnectionEnded(ShutdownReason reason, const std::string& why);
    void KeepAlive();
    double SecondsUntilKeepAlive() const;
    // True when the next tick would change nothing: no traffic waits, nothing is to be sent and
    // no spawned object steps on quiet ticks (a keep-alive coming due is the caller's to add).
    bool TickIsQuiet() const;
    bool ServerFellSilent();
    void FinishShutdown();
    template <typename M>
    void SendMessage(const M& m);
    template <typename F>
    void Dispatch(F&& f);
    // Runs a step of game code; an exception it throws is logged and goes no further.
    template <typename F>
    void Guarded(const std::string& what, F&& f);
    void Log(LogLevel level, const std::string& line) const;

    SessionHost& host;
    TransportFactory connect;
    LogSink log;
    ClientLimits limits;
    std::unique_ptr<ClientTransport> transport;
    bool greeted = false;
    bool releaseTransport = false;
    Phase phase = Phase::Idle;
    Pending pending;
    std::optional<StartArgs> startArgs;
    bool startFromLobby = false;
    std::optional<ShutdownReason> shutdownPending;
    std::vector<SessionCallbacks*> targets;

    std::string sessionName;
    PlayerId localPlayer = NO_PLAYER;
    PlayerId master = NO_PLAYER;
    std::vector<PlayerId> players;
    std::vector<SessionInfo> sessionList;
    PlayerId sceneAuthority = NO_PLAYER;
    std::uint32_t sceneLoadSeq = 0;
    std::optional<Loading> loading;

    std::map<ObjectId, NetworkedObject*> objects;
    std::vector<NetworkedObject*> unannounced;
    std::vector<ObjectId> outboundDespawns;
    std::vector<CallRecord> outboundCalls;
    std::uint32_t spawnCounter = 0;

    std::deque<Message> inbound;
    bool haltedThisFrame = false;
    std::vector<std::function<void()>> deferred;
    std::optional<ShutdownReason> serverRefusal;
    double clock = 0;
    double accumulator = 0;
    double lastSendTime = 0;
    double lastPingTime = -1e9;
    // Seconds of polling without a frame from the server; a frame loop that itself stalled
    // counts for at most one keep-alive, so a paused app does not mistake its own pause for a
    // dead link.
    double silence = 0;
    std::uint32_t tick = 0;
};

} // namespace zuv::session
