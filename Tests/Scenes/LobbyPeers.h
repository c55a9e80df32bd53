#pragma once
// The lobby scenes against scripted peers: the client under test runs the real scene in a test
// world, its runner connected to an in-process session server; the other peers are bare
// session clients whose lobby players are engine-free twins of the real one (same state block
// and messages), so no peer but the client under test reaches the scenes' single managers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Session/Client/SessionRunner.h"
#include "Tests/Session/PeerFixture.h"
#include "Tests/Support/SceneStandIns.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

using session::CallOutcome;
using session::Networked;
using session::NetworkedString;
using session::RemoteCall;
using session::RpcTargets;

/// A scripted peer's lobby player. `Forging` declares its partner message as sendable by any
/// peer, so its client sends what an honest client would refuse and the server must stop it.
template <bool Forging>
class PeerLobbyPlayerT : public session::NetworkedObject {
public:
    NetworkedString Nickname{this, "Nickname"};
    Networked<int> AvatarIndex{this, "AvatarIndex"};
    Networked<int> ProvinceIndex{this, "ProvinceIndex"};
    Networked<bool> IsPartner{this, "IsPartner"};
    Networked<bool> IsMaster{this, "IsMaster"};

    void RPC_SetPartnerState(bool state) { IsPartner = state; }
    void RPC_ShowReadyPopup() { ++readyPopups; }
    RemoteCall<&PeerLobbyPlayerT::RPC_SetPartnerState> SetPartnerState{
        this, "RPC_SetPartnerState",
        {Forging ? std::uint8_t(session::RPC_FROM_ANY_PEER)
                 : std::uint8_t(session::RPC_FROM_MASTER_CLIENT | session::RPC_FROM_STATE_AUTHORITY),
         RpcTargets::StateAuthority}};
    RemoteCall<&PeerLobbyPlayerT::RPC_ShowReadyPopup> ShowReadyPopup{
        this, "RPC_ShowReadyPopup", {session::RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};

    std::string TypeName() const override { return "LobbyPlayer"; }
    void NetworkUpdate() override {
        if (HasStateAuthority()) IsMaster = Client()->IsMasterClient();
    }

    int readyPopups = 0;
};
using PeerLobbyPlayer = PeerLobbyPlayerT<false>;
using ForgingLobbyPlayer = PeerLobbyPlayerT<true>;

/// One scripted peer: its client, and its own lobby player once spawned.
struct LobbyPeer {
    session::test::Peer* peer = nullptr;
    std::unique_ptr<PeerLobbyPlayer> own;
    session::SessionClient& client() const { return peer->client; }
    PlayerRef id() const { return peer->client.LocalPlayer(); }
    /// Its replica of the lobby player of `player` (its own when that is this peer).
    template <class T = PeerLobbyPlayer>
    T* PlayerOf(PlayerRef player) const {
        for (session::NetworkedObject* o : peer->client.Objects())
            if (o->InputAuthority() == player) return dynamic_cast<T*>(o);
        return nullptr;
    }
};

class LobbyPeersTest : public session::test::PeersTest {
protected:
    LobbyPeersTest() {
        SessionRunner::SetTransportFactory([this] { return server.Connect(); });
        frameLimit = 600;
        for (const char* name : {"MainMenu", "MultiplayerGameScene"})
            standIns.Set(name, [name] { GameObject::Create(std::string(name) + "StandIn"); });
    }
    ~LobbyPeersTest() override { SessionRunner::SetTransportFactory(nullptr); }

    // One frame of the client under test, then one of the scripted peers.
    void Frames(int n = 1, double dt = DT) override {
        for (int i = 0; i < n; ++i) {
            w.world.Step(dt);
            PeersTest::Frames(1, dt);
        }
    }
    void RunFor(double seconds) { Frames(static_cast<int>(seconds / DT + 0.5)); }
    bool Until(const std::function<bool()>& done) { return FramesUntil(done); }

    /// A scripted peer that joins (or creates) `room` and spawns its lobby player named `name`.
    LobbyPeer& Join(const std::string& room, const std::string& name, bool forging = false, bool allowCreate = false) {
        session::test::Peer& p = AddPeer();
        if (forging)
            p.host.factories["LobbyPlayer"] = [] { return std::make_unique<ForgingLobbyPlayer>(); };
        else
            p.host.factories["LobbyPlayer"] = [] { return std::make_unique<PeerLobbyPlayer>(); };
        scripted.push_back(std::make_unique<LobbyPeer>());
        LobbyPeer& peer = *scripted.back();
        peer.peer = &p;
        Start(p, {room, 4, allowCreate, false});
        EXPECT_TRUE(p.outcome && p.outcome->ok) << "peer " << name << " could not join " << room;
        if (!p.outcome || !p.outcome->ok) return peer;
        peer.own = std::make_unique<PeerLobbyPlayer>();
        EXPECT_TRUE(p.client.Spawn(*peer.own, "LobbyPlayer", p.client.LocalPlayer()));
        peer.own->Nickname = name;
        Frames(3);
        return peer;
    }

    /// The lobby players the client under test holds, in its runner's object order.
    std::vector<LobbyPlayer*> LocalView() {
        std::vector<LobbyPlayer*> out;
        if (SessionRunner* r = w.world.FindObjectOfType<SessionRunner>())
            for (auto& o : r->Objects())
                if (auto* p = dynamic_cast<LobbyPlayer*>(o.Get())) out.push_back(p);
        return out;
    }
    SessionRunner* Runner() { return w.world.FindObjectOfType<SessionRunner>(); }
    LobbyPlayer* LocalPlayerObject(PlayerRef player) {
        for (LobbyPlayer* p : LocalView())
            if (p->InputAuthority() == player) return p;
        return nullptr;
    }
    bool OverlayBlocking() {
        SceneLoader* l = SceneLoader::Instance.Get();
        return l && l->loadingCanvasGroup && l->loadingCanvasGroup->blocksRaycasts;
    }
    bool Click(std::string_view path) {
        if (!UI::Click(path)) return false;
        Frames(1);
        return true;
    }
    bool Interactable(std::string_view path) {
        GameObject* g = w.Find(path);
        Button* b = g ? g->GetComponent<Button>() : nullptr;
        return b && b->interactable;
    }

    TestWorld w;
    std::vector<std::unique_ptr<LobbyPeer>> scripted;
    SceneStandIns standIns;
};

}  // namespace zuv::test
