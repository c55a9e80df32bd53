/*
 * Each object has two sides: RemoteCall members send a message under its wire name, and the RPC_
 * bodies run when that message arrives. The bodies append to plain public vectors or bump
 * counters, which a test reads afterwards, so nothing here answers a call or plays the game.
 * Networked fields hold the shared state and register with their owner by name. The deck also
 * reads its shared array when a deal arrives, which ties each recorded deal to the order visible
 * at that moment.
 */
#pragma once
// Engine-free twins of the online table's match and deck objects, for the scripted peers of a
// session: the same state block and messages as the real ones, so other peers take them for
// the real thing, and bodies that only record what arrived. A scripted peer can write and send
// through them what an honest client never would.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Core/Card.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Session/Client/Core/NetworkedObject.h"

namespace zuv::test {

using session::Networked;
using session::RemoteCall;
using session::RPC_FROM_ANY_PEER;
using session::RPC_FROM_STATE_AUTHORITY;
using session::RpcTargets;

/// A scripted peer's match object: records what the authority reports.
class PeerMatch : public session::NetworkedObject {
public:
    Networked<GameState> CurrentState{this, "CurrentState"};
    Networked<int> CurrentPlayerTurn{this, "CurrentPlayerTurn"};
    Networked<int> TrumpSelectorIndex{this, "TrumpSelectorIndex"};
    Networked<Suit> CurrentTrumpSuit{this, "CurrentTrumpSuit"};
    Networked<Suit> CurrentLeadSuit{this, "CurrentLeadSuit"};
    Networked<int> CardsPlayedInTrick{this, "CardsPlayedInTrick"};
    Networked<int> Team1Score{this, "Team1Score"};
    Networked<int> Team2Score{this, "Team2Score"};
    Networked<int> Team1Tokens{this, "Team1Tokens", 10};
    Networked<int> Team2Tokens{this, "Team2Tokens", 10};
    Networked<int> PlayersReadyCount{this, "PlayersReadyCount"};
    Networked<bool> SessionKillSignal{this, "SessionKillSignal"};

    void RPC_ForceAllShutdown(std::string reason) { shutdowns.push_back(reason); }
    // Empty because this call goes to the state authority, so a scripted peer sends it and has
    // nothing to record. The body must still exist: the RemoteCall below takes its address as a
    // template argument.
    void RPC_NotifySceneLoaded() {}
    void RPC_ConfirmTrump(Suit) {}
    void RPC_OnTrumpChosen(Suit s) { trumps.push_back(static_cast<int>(s)); }
    void RPC_PlayCard(int, int) {}
    // Entries stay in arrival order and repeats are kept, so a card reported twice shows up as two
    // entries.
    void RPC_ShowCardPlayed(int card, int seat, int next) { shown.push_back({card, seat, next}); }
    void RPC_TrickFinished(int winner, std::vector<std::int32_t> cards) { tricks.push_back({winner, cards}); }
    void RPC_RoundOver(int, int, int, bool, bool, bool) { ++rounds; }
    void RPC_GameOver(bool) { ++games; }

    // The one call here that any peer may send and all peers receive. The others run either from
    // any peer to the authority or from the authority to all.
    RemoteCall<&PeerMatch::RPC_ForceAllShutdown> ForceAllShutdown{
        this, "RPC_ForceAllShutdown", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers, true}};
    RemoteCall<&PeerMatch::RPC_NotifySceneLoaded> NotifySceneLoaded{
        this, "RPC_NotifySceneLoaded", {RPC_FROM_ANY_PEER, RpcTargets::StateAuthority}};
    RemoteCall<&PeerMatch::RPC_ConfirmTrump> ConfirmTrump{
        this, "RPC_ConfirmTrump", {RPC_FROM_ANY_PEER, RpcTargets::StateAuthority}};
    RemoteCall<&PeerMatch::RPC_OnTrumpChosen> OnTrumpChosen{
        this, "RPC_OnTrumpChosen", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&PeerMatch::RPC_PlayCard> PlayCard{
        this, "RPC_PlayCard", {RPC_FROM_ANY_PEER, RpcTargets::StateAuthority}};
    RemoteCall<&PeerMatch::RPC_ShowCardPlayed> ShowCardPlayed{
        this, "RPC_ShowCardPlayed", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&PeerMatch::RPC_TrickFinished> TrickFinished{
        this, "RPC_TrickFinished", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&PeerMatch::RPC_RoundOver> RoundOver{
        this, "RPC_RoundOver", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&PeerMatch::RPC_GameOver> GameOver{
        this, "RPC_GameOver", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};

    // Gives the real object's type name instead of PeerMatch, so the name must change together
    // with the real one.
    std::string TypeName() const override { return "MultiplayerGameManager"; }

    // Filled by position from RPC_ShowCardPlayed, so the member order must follow that call's
    // arguments.
    struct Shown {
        int card, seat, next;
    };
    struct Trick {
        int winner;
        std::vector<std::int32_t> cards;
    };
    std::vector<std::string> shutdowns;
    std::vector<int> trumps;
    std::vector<Shown> shown;
    std::vector<Trick> tricks;
    int rounds = 0;
    int games = 0;
};

/// A scripted peer's deck object: records the shared order each deal call found.
class PeerDeck : public session::NetworkedObject {
public:
    session::NetworkedArray<32> ShuffledDeckIndices{this, "ShuffledDeckIndices"};
    // Copies the whole order on arrival because the shared array can change before the test looks.
    // Two batches therefore leave two separate snapshots, even if the deck was rewritten between
    // them.
    void RPC_DealBatch(bool first) {
        std::array<std::int32_t, 32> order{};
        for (size_t i = 0; i < 32; ++i) order[i] = ShuffledDeckIndices.Get(i);
        deals.push_back({first, order});
    }
    void RPC_ResetDeckVisuals() { ++resets; }
    RemoteCall<&PeerDeck::RPC_DealBatch> DealBatch{
        this, "RPC_DealBatch", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&PeerDeck::RPC_ResetDeckVisuals> ResetDeckVisuals{
        this, "RPC_ResetDeckVisuals", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    std::string TypeName() const override { return "MultiplayerDeckManager"; }

    std::vector<std::pair<bool, std::array<std::int32_t, 32>>> deals;
    int resets = 0;
};

}  // namespace zuv::test
