#pragma once
#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Task.h"
#include "Session/Client/Core/SessionClient.h"
#include "Session/Client/NetworkedBehaviour.h"

#include <map>
#include <memory>

namespace zuv {

using session::PlayerRef;
using session::RpcInfo;
using session::SessionCallbacks;
using session::SessionInfo;
using session::ShutdownReason;
using session::StartArgs;
using session::StartOutcome;

// An awaited session operation: `StartOutcome r = co_await runner->StartGame(args);`.
class SessionOperation : public Awaitable<SessionOperation> {
public:
    struct State {
        bool done = false;
        StartOutcome outcome;
    };
    explicit SessionOperation(std::shared_ptr<State> state) : state(std::move(state)) {}
    bool ReadyNow() { return state->done; }
    bool Ready() override { return state->done; }
    // The runner gives the frame where the operation completes.
    double SecondsUntilReady(const Clock&) const override { return state->done ? 0 : kNoDeadline; }
    StartOutcome await_resume() { return state->outcome; }
    bool Done() const { return state->done; }
    const StartOutcome& Outcome() const { return state->outcome; }

private:
    std::shared_ptr<State> state;
};

// The session runner: a behaviour whose object survives scene loads, made once per attempt.
// It drives its session client from the frame loop (network ticks before Update, change
// callbacks and render steps after LateUpdate), makes replicas from registered templates and
// loads scenes for all peers through the scene manager.
class SessionRunner : public Behaviour, private session::SessionHost, private EngineSystem {
public:
    using TransportFactory = session::SessionClient::TransportFactory;

    // Where runners connect: "HOST:PORT" over TCP (the default "127.0.0.1:8630"), or a factory.
    static void SetServerAddress(const std::string& address);
    static void SetTransportFactory(TransportFactory factory);
    // Templates other peers' spawns are replicated from, by template name.
    static void RegisterPrefab(const Template& t);
    // The runner of a session client, for networked objects.
    static SessionRunner* Of(const session::SessionClient* client);

    SessionRunner();
    ~SessionRunner() override;

    void Awake() override;
    void OnDestroy() override;

    SessionOperation JoinSessionLobby();
    SessionOperation StartGame(const StartArgs& args);
    // Leaves at once, after sending what this peer queued in the tick; the next frame closes the
    // connection, delivers OnShutdown, despawns every object and destroys this runner's object.
    void Shutdown(ShutdownReason reason = ShutdownReason::Ok);

    void AddCallbacks(SessionCallbacks* target) { client->AddCallbacks(target); }
    void RemoveCallbacks(SessionCallbacks* target) { client->RemoveCallbacks(target); }

    bool IsRunning() const { return client->IsRunning(); }
    bool IsMasterClient() const { return client->IsMasterClient(); }
    PlayerRef LocalPlayer() const { return client->LocalPlayer(); }
    PlayerRef MasterClient() const { return client->MasterClient(); }
    std::vector<PlayerRef> ActivePlayers() const { return client->ActivePlayers(); }
    const std::vector<SessionInfo>& SessionList() const { return client->SessionList(); }
    const std::string& SessionName() const { return client->SessionName(); }

    // Networked objects in a stable order (spawned ones by spawner, then the scene's).
    std::vector<Ref<NetworkedBehaviour>> Objects() const;
    // Makes an object from a template and spawns its networked behaviour with this peer as state
    // authority; nullptr when not in a session or the template has none.
    NetworkedBehaviour* Spawn(const Template& t, PlayerRef inputAuthority);
    void Despawn(NetworkedBehaviour* object);

    // Master client only.
    bool LoadScene(const std::string& sceneName) { return client->LoadScene(sceneName); }
    bool SetSessionFlags(bool visible, bool open) { return client->SetSessionFlags(visible, open); }

    session::SessionClient& Client() { return *client; }

private:
    session::NetworkedObject* CreateReplica(const std::string& prefab) override;
    void ReleaseObject(session::NetworkedObject& object) override;
    void BeginSceneLoad(const std::string& sceneName) override;
    bool SceneLoadFinished() override;
    std::vector<session::NetworkedObject*> SceneObjects() override;
    int order() const override { return -100; }
    void PreUpdate() override;
    void Render() override;
    // The client's next tick or time-out; outside a session its socket wakes the loop for traffic.
    double SecondsUntilDue(const Clock&) const override { return client->SecondsUntilDue(); }
    void WatchSockets(std::vector<WatchedSocket>& out) const override;
    session::SessionClient::Completion Completer(SessionOperation& op);

    std::unique_ptr<session::SessionClient> client;
    std::shared_ptr<AsyncOperation> load;
    World* world = nullptr;
    bool destroyRequested = false;
};

} // namespace zuv
