// A session client whose server says anything: well-formed messages of every kind the server
// sends, in any order and with any values (players, objects, scene loads, relayed spawns, deltas
// and calls of a real object shape), raw bytes and a lost link, while the game on this peer spawns,
// writes, calls, loads scenes and leaves. The client must send only frames a server can decode,
// never let an exception out of a step, and keep its object table to objects that are alive.
#include "FuzzInput.h"
#include "Session/Client/Core/SessionClient.h"
#include "SessionFuzzFields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace zuv::session;
using zuv::fuzz::FuzzInput;
using zuv::fuzz::FuzzMessage;

namespace {

[[noreturn]] void Fault(const char* what) { zuv::fuzz::Fault("session client", what); }

// The object every peer registers as "table": each kind of property, and calls with each kind
// of parameter and delivery; the bodies and change callbacks read the state they were given.
class Probe : public NetworkedObject {
public:
    Networked<int> Count{this, "Count", 0, [this] { Note(Count.Get()); }};
    Networked<bool> Flag{this, "Flag"};
    NetworkedString Name{this, "Name", [this] { Note(Name.Get().size()); }};
    NetworkedArray<4> Cards{this, "Cards"};

    void RPC_Play(int card) { Note(card), Note(Cards.Get(static_cast<std::size_t>(card & 3))); }
    void RPC_Say(std::string text) { Note(text.size()), Note(Name.Get().size()); }
    void RPC_Deal(std::vector<std::int32_t> cards) {
        for (std::size_t i = 0; i < cards.size() && i < Cards.Length(); ++i) Note(cards[i]);
    }
    void RPC_Start() { Note(CurrentRpc().source.IsValid()); }

    RemoteCall<&Probe::RPC_Play> Play{this, "RPC_Play", {RPC_FROM_INPUT_AUTHORITY, RpcTargets::StateAuthority}};
    RemoteCall<&Probe::RPC_Say> Say{this, "RPC_Say", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers, true}};
    RemoteCall<&Probe::RPC_Deal> Deal{this, "RPC_Deal", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&Probe::RPC_Start> Start{this, "RPC_Start", {RPC_FROM_MASTER_CLIENT, RpcTargets::AllPeers}};

    void NetworkUpdate() override {
        if (HasStateAuthority()) Count = static_cast<int>(static_cast<unsigned>(Count.Get()) + 1);
    }

    // Keeps what the bodies read from being optimised away.
    template <typename T>
    void Note(T v) {
        seen += static_cast<unsigned>(v);
    }
    unsigned seen = 0;
};

// Frames from the fuzz input go in; what the client sends is checked as the server would read it.
class ScriptedTransport : public ClientTransport {
public:
    // `*current` names this transport while it lives.
    explicit ScriptedTransport(ScriptedTransport** current) : current(current) { *current = this; }
    ~ScriptedTransport() override {
        if (*current == this) *current = nullptr;
    }
    void Send(std::span<const std::uint8_t> frames) override {
        zuv::fuzz::CheckSentFrames(frames, false, "session client");
    }
    void Poll(const FrameHandler& onFrame) override {
        while (!inbound.empty() && state == State::Open) {
            std::vector<std::uint8_t> frame = std::move(inbound.front());
            inbound.pop_front();
            onFrame(frame);
        }
    }
    void Close() override { state = State::Closed; }
    State GetState() const override { return state; }
    std::string Error() const override { return "the script ended the link"; }

    std::deque<std::vector<std::uint8_t>> inbound;
    State state = State::Open;

private:
    ScriptedTransport** current;
};

class Host : public SessionHost {
public:
    NetworkedObject* CreateReplica(const std::string& prefab) override {
        if (prefab != "table") return nullptr;
        live.push_back(std::make_unique<Probe>());
        return live.back().get();
    }
    void ReleaseObject(NetworkedObject& o) override { released.push_back(&o); }
    void BeginSceneLoad(const std::string&) override {
        for (auto& o : scene) released.push_back(o.get());
        loading = true;
    }
    bool SceneLoadFinished() override {
        if (!loading) return false;
        loading = false;
        for (auto& o : scene) old.push_back(std::move(o));
        scene.clear();
        for (int i = 0; i < 2; ++i) scene.push_back(std::make_unique<Probe>());
        return true;
    }
    std::vector<NetworkedObject*> SceneObjects() override {
        std::vector<NetworkedObject*> out;
        for (auto& o : scene) out.push_back(o.get());
        return out;
    }
    // Removes released objects at the end of a frame, as the engine does.
    void EndFrame() {
        for (NetworkedObject* r : released) std::erase_if(live, [&](auto& o) { return o.get() == r; });
        released.clear();
        old.clear();
    }

    std::vector<std::unique_ptr<Probe>> live;
    std::vector<std::unique_ptr<Probe>> scene;
    std::vector<std::unique_ptr<Probe>> mine;

private:
    std::vector<NetworkedObject*> released;
    std::vector<std::unique_ptr<Probe>> old;
    bool loading = false;
};

using zuv::fuzz::Trace;

// The game's answers to session events, as a scene's scripts give them: some leave or start
// again from inside the callback, some spawn.
class Reactions : public SessionCallbacks {
public:
    Reactions(SessionClient& client, Host& host, std::uint8_t mode) : client(client), host(host), mode(mode) {}
    void OnPlayerJoined(SessionClient&, PlayerRef) override { React(1); }
    void OnPlayerLeft(SessionClient&, PlayerRef) override { React(2); }
    void OnShutdown(SessionClient&, ShutdownReason) override { React(4); }
    void OnDisconnectedFromServer(SessionClient&, ShutdownReason) override { React(8); }
    void OnSessionListUpdated(SessionClient&, const std::vector<SessionInfo>&) override { React(16); }
    void OnSceneLoadStart(SessionClient&) override { React(32); }
    void OnSceneLoadDone(SessionClient&) override { React(64); }

private:
    void React(std::uint8_t event) {
        if (!(mode & event)) return;
        switch (mode >> 7) {
            case 0:
                host.mine.push_back(std::make_unique<Probe>());
                client.Spawn(*host.mine.back(), "table", client.LocalPlayer());
                break;
            default:
                if (event & (4 | 8))
                    client.StartGame({"room", 4, true, true}, [](const StartOutcome&) {});
                else
                    client.Shutdown();
        }
    }
    SessionClient& client;
    Host& host;
    std::uint8_t mode;
};

template <typename M>
void Deliver(ScriptedTransport* t, FuzzInput& in, const TypeDecl& known) {
    auto frame = EncodeFrame(FuzzMessage<M>(in, &known));
    if (zuv::fuzz::Tracing()) {
        std::string bytes;
        for (std::uint8_t b : frame) bytes += " " + std::to_string(b);
        Trace(std::string("deliver ") + MessageName(M::KIND) + ":" + bytes);
    }
    if (t && frame.size() > FRAME_HEADER_BYTES)
        t->inbound.emplace_back(frame.begin() + FRAME_HEADER_BYTES, frame.end());
}

// The server's notices and answers about the session, each filled from the input.
using Deliverer = void (*)(ScriptedTransport*, FuzzInput&, const TypeDecl&);
constexpr std::array<Deliverer, 7> NOTICES = {&Deliver<StartResult>,   &Deliver<PlayerJoined>, &Deliver<PlayerLeft>,
                                              &Deliver<MasterChanged>, &Deliver<Despawned>,    &Deliver<SceneAuthority>,
                                              &Deliver<SceneLoadStart>};

Probe* Pick(std::vector<std::unique_ptr<Probe>>& v, FuzzInput& in) {
    return v.empty() ? nullptr : v[in.Below(v.size())].get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static const TypeDecl known = Probe().Declaration();
    Host host;
    ScriptedTransport* transport = nullptr;
    {
        SessionClient client(
            host,
            [&] {
                auto t = std::make_unique<ScriptedTransport>(&transport);
                t->inbound.push_back({HelloOk::KIND, PROTOCOL_VERSION & 0xFF, 0, 0, 0});
                return t;
            },
            [](LogLevel, std::string_view) {});
        Reactions reactions(client, host, in.Byte());
        client.AddCallbacks(&reactions);
        if (in.Byte() < 32)
            client.JoinSessionLobby([](const StartOutcome&) {});
        else
            client.StartGame({"room", 4, true, true}, [](const StartOutcome&) {});

        for (int step = 0; step < 300 && !in.Empty(); ++step) {
            std::uint8_t op = in.Byte();
            Trace("op " + std::to_string(op % 16));
            switch (op % 16) {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                case 6:
                    NOTICES[op % 16](transport, in, known);
                    break;
                case 7: {
                    switch (in.Below(5)) {
                        case 0:
                            Deliver<HelloOk>(transport, in, known);
                            break;
                        case 1:
                            Deliver<SessionList>(transport, in, known);
                            break;
                        case 2:
                            Deliver<Ping>(transport, in, known);
                            break;
                        case 3:
                            Deliver<ErrorNotice>(transport, in, known);
                            break;
                        default:
                            if (transport) {
                                auto raw = in.Take(in.Below(40));
                                if (!raw.empty()) transport->inbound.emplace_back(raw.begin(), raw.end());
                            }
                    }
                    break;
                }
                case 8:
                case 9:
                    Deliver<Relay>(transport, in, known);
                    break;
                case 10:
                case 11: {
                    // Mostly a frame or a few; now and then a stall long enough for the silence bounds.
                    std::uint8_t d = in.Byte();
                    client.Update(d < 250 ? (d % 8) / 30.0 : (d - 249) * 6.0);
                    client.Render();
                    host.EndFrame();
                    const double due = client.SecondsUntilDue();
                    if (!(due >= 0)) Fault("the next update is due before now or at no time");
                    client.WatchedSocket();
                    break;
                }
                case 12: {
                    // This peer's game acts.
                    std::vector<Probe*> spawned;
                    for (auto* group : {&host.live, &host.scene, &host.mine})
                        for (auto& o : *group)
                            if (o->IsSpawned()) spawned.push_back(o.get());
                    Probe* o = spawned.empty() ? nullptr : spawned[in.Below(spawned.size())];
                    std::size_t act = in.Below(8);
                    Trace("act " + std::to_string(act));
                    switch (act) {
                        case 0:
                            host.mine.push_back(std::make_unique<Probe>());
                            client.Spawn(*host.mine.back(), "table",
                                         in.Byte() & 1 ? client.LocalPlayer() : PlayerRef{});
                            break;
                        case 1:
                            if (Probe* m = Pick(host.mine, in); m && m->IsSpawned()) client.Despawn(*m);
                            break;
                        case 2:
                            if (o && o->HasStateAuthority()) {
                                o->Name = in.Text(24);
                                o->Cards.Set(in.Below(4), static_cast<std::int32_t>(in.U32()));
                            }
                            break;
                        case 3:
                            if (o) {
                                o->Play(static_cast<int>(in.U32()));
                                o->Say(in.Text(24));
                            }
                            break;
                        case 4:
                            if (o) {
                                o->Deal(std::vector<std::int32_t>(in.Below(6), 7));
                                o->Start();
                            }
                            break;
                        case 5:
                            client.LoadScene(in.Byte() & 1 ? "table" : "MainMenu");
                            break;
                        case 6:
                            client.SetSessionFlags(in.Byte() & 1, in.Byte() & 1);
                            break;
                        default: {
                            std::uint8_t how = in.Byte();
                            if (how < 96)
                                client.Shutdown();
                            else if (how < 160)
                                client.JoinSessionLobby([](const StartOutcome&) {});
                            else
                                client.StartGame({"table", 4, true, true}, [](const StartOutcome&) {});
                        }
                    }
                    break;
                }
                case 13:
                    if (transport && in.Byte() < 64)
                        transport->state =
                            in.Byte() & 1 ? ClientTransport::State::Failed : ClientTransport::State::Closed;
                    break;
                default:
                    Deliver<Relay>(transport, in, known);
                    break;
            }
            auto table = client.Objects();
            for (NetworkedObject* o : table)
                if (!o->IsSpawned() || o->Client() != &client)
                    Fault("an object in the client's table is not spawned in it");
            for (auto* group : {&host.live, &host.scene, &host.mine})
                for (auto& o : *group)
                    if (o->Client() && std::find(table.begin(), table.end(), o.get()) == table.end()) {
                        for (NetworkedObject* t : table)
                            Trace("in the table: " + std::to_string(t->Id()) +
                                  (t == client.FindObject(t->Id()) ? "" : " (found as another)"));
                        Trace("missing: " + std::to_string(o->Id()) + " spawned " + std::to_string(o->IsSpawned()));
                        Fault("an object is bound to the client but missing from its table");
                    }
        }
        client.Shutdown();
        client.Update(0);
        host.EndFrame();
    }
    return 0;
}
