/*
 * Ties a session client to the engine's frame loop and scenes. The constructor makes the client
 * and enters it in a process-wide table, and Awake adds the runner to the world as a system.
 * PreUpdate and Render then drive the client, which calls back through the private host methods to
 * make or release objects and load scenes. Once the client reports that it has shut down, the
 * runner destroys its own object, and OnDestroy undoes both registrations.
 */
#include "Session/Client/SessionRunner.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/World.h"
#include "Session/Transport/TcpClientTransport.h"

#include <map>

namespace zuv {

namespace {

struct RunnerGlobals {
    std::string address = "127.0.0.1:8630";
    SessionRunner::TransportFactory factory;
    std::map<std::string, Template> prefabs;
    std::map<const session::SessionClient*, SessionRunner*> runners;
};

RunnerGlobals& Globals()
{
    // Built on first use, so a template can be registered even from another file's static
    // initialiser.
    static RunnerGlobals g;
    return g;
}

void WriteLog(session::LogLevel level, std::string_view line)
{
    switch (level) {
    case session::LogLevel::Info: Log::Info(line); break;
    case session::LogLevel::Warning: Log::Warning(line); break;
    case session::LogLevel::Error: Log::Error(line); break;
    }
}

} // namespace

void SessionRunner::SetServerAddress(const std::string& address) { Globals().address = address; }
void SessionRunner::SetTransportFactory(TransportFactory factory) { Globals().factory = std::move(factory); }
void SessionRunner::RegisterPrefab(const Template& t) { Globals().prefabs[t.name] = t; }

// Gives nullptr after OnDestroy too, since the replacement client made there is not entered in the
// table.
SessionRunner* SessionRunner::Of(const session::SessionClient* client)
{
    auto it = Globals().runners.find(client);
    return it == Globals().runners.end() ? nullptr : it->second;
}

SessionRunner::SessionRunner()
{
    TransportFactory factory = Globals().factory;
    if (!factory) {
        // Copied into the lambda, so a later SetServerAddress affects only runners made after it.
        std::string address = Globals().address;
        factory = [address] { return std::make_unique<session::TcpClientTransport>(address); };
    }
    session::SessionClient::SetDetachedLog(WriteLog);
    client = std::make_unique<session::SessionClient>(static_cast<session::SessionHost&>(*this), std::move(factory), WriteLog);
    Globals().runners[client.get()] = this;
}

SessionRunner::~SessionRunner()
{
    // After OnDestroy this finds no entry and world is null, so the destructor has work left only
    // for a runner whose OnDestroy never ran.
    Globals().runners.erase(client.get());
    if (world)
        world->RemoveSystem(this);
}

void SessionRunner::Awake()
{
    GameObject* root = gameObject();
    while (root->parent())
        root = root->parent();
    DontDestroyOnLoad(root);
    world = &World::Current();
    world->AddSystem(this);
}

void SessionRunner::OnDestroy()
{
    if (world)
        world->RemoveSystem(this);
    // Cleared so that the destructor does not remove the system a second time.
    world = nullptr;
    // Destroying the runner's object ends its connection; no callbacks follow.
    Globals().runners.erase(client.get());
    client.reset();
    // The forwarding methods in the header dereference client unchecked, so one without a
    // transport factory takes the old one's place.
    client = std::make_unique<session::SessionClient>(static_cast<session::SessionHost&>(*this), nullptr, WriteLog);
}

// Points op at a new state shared with the returned callback, which can then still write its
// result after the caller has dropped the operation.
session::SessionClient::Completion SessionRunner::Completer(SessionOperation& op)
{
    auto state = std::make_shared<SessionOperation::State>();
    op = SessionOperation(state);
    return [state](const StartOutcome& o) {
        state->outcome = o;
        state->done = true;
    };
}

SessionOperation SessionRunner::JoinSessionLobby()
{
    SessionOperation op(std::make_shared<SessionOperation::State>());
    // Completer swaps op's state while the arguments are evaluated, before the client runs, so a
    // completion made inside the call already shows in the returned op.
    client->JoinSessionLobby(Completer(op));
    return op;
}

SessionOperation SessionRunner::StartGame(const StartArgs& args)
{
    SessionOperation op(std::make_shared<SessionOperation::State>());
    client->StartGame(args, Completer(op));
    return op;
}

void SessionRunner::Shutdown(ShutdownReason reason)
{
    client->Shutdown(reason);
}

std::vector<Ref<NetworkedBehaviour>> SessionRunner::Objects() const
{
    std::vector<Ref<NetworkedBehaviour>> out;
    for (session::NetworkedObject* o : client->Objects())
        if (auto* b = dynamic_cast<NetworkedBehaviour*>(o))
            out.emplace_back(b);
    return out;
}

NetworkedBehaviour* SessionRunner::Spawn(const Template& t, PlayerRef inputAuthority)
{
    if (!client->IsRunning()) {
        Log::Warning("cannot spawn " + t.name + ": the runner is not in a session");
        return nullptr;
    }
    RegisterPrefab(t);
    GameObject* g = Instantiate(t);
    auto* b = g ? g->GetComponentInChildren<NetworkedBehaviour>(true) : nullptr;
    if (!b) {
        Log::Warning("cannot spawn " + t.name + ": the template has no networked behaviour");
        if (g)
            Destroy(g);
        return nullptr;
    }
    // The instance already exists here, so a refused spawn has to destroy it or it would stay in
    // the scene unnetworked.
    if (!client->Spawn(*b, t.name, inputAuthority)) {
        Destroy(g);
        return nullptr;
    }
    return b;
}

void SessionRunner::Despawn(NetworkedBehaviour* object)
{
    if (object)
        client->Despawn(*object);
}

session::NetworkedObject* SessionRunner::CreateReplica(const std::string& prefab)
{
    auto it = Globals().prefabs.find(prefab);
    if (it == Globals().prefabs.end())
        return nullptr;
    GameObject* g = Instantiate(it->second);
    auto* b = g ? g->GetComponentInChildren<NetworkedBehaviour>(true) : nullptr;
    if (!b && g)
        Destroy(g);
    return b;
}

void SessionRunner::ReleaseObject(session::NetworkedObject& object)
{
    if (auto* b = dynamic_cast<NetworkedBehaviour*>(&object))
        Destroy(b->gameObject());
}

void SessionRunner::BeginSceneLoad(const std::string& sceneName) { load = SceneManager::LoadSceneAsync(sceneName); }

// True once per load: the handle is dropped on success, so further polls give false until
// BeginSceneLoad sets another.
bool SessionRunner::SceneLoadFinished()
{
    if (!load || !load->isDone())
        return false;
    load.reset();
    return true;
}

std::vector<session::NetworkedObject*> SessionRunner::SceneObjects()
{
    std::vector<session::NetworkedObject*> out;
    World::Current().ActiveScene().ForEachRoot([&](GameObject* g) {
        for (NetworkedBehaviour* b : g->GetComponentsInChildren<NetworkedBehaviour>(true))
            out.push_back(b);
    });
    return out;
}

void SessionRunner::PreUpdate()
{
    // Unscaled time keeps the client's clock running while the game is slowed or paused.
    client->Update(Time::unscaledDeltaTime());
    // The flag limits this to one Destroy, even if more frames run before the object goes.
    if (client->IsShutDown() && !destroyRequested) {
        destroyRequested = true;
        Destroy(gameObject());
    }
}

void SessionRunner::Render() { client->Render(); }

void SessionRunner::WatchSockets(std::vector<WatchedSocket>& out) const {
    if (session::SocketInterest s = client->WatchedSocket(); s.fd >= 0) out.push_back({s.fd, s.write});
}

} // namespace zuv
