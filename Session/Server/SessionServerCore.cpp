/*
 * Runs the rules of a session relay server without touching sockets or a clock: the caller passes
 * in connection events, whole frames and the time, and replies go to the output. Receive meters
 * and decodes a frame, Handle picks its handler, and the handlers change a Session and send or
 * broadcast the result. Each session keeps the current state of its objects, which is what a late
 * joiner is sent. Disconnect and Kill both go through LeaveSession, which hands over the leaver's
 * roles. Tick has to be called regularly, since timeouts and repeated lobby lists happen only
 * there.
 */
#include "Session/Server/SessionServerCore.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zuv::session {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Whole seconds without a fraction, tenths otherwise.
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, seconds == static_cast<double>(static_cast<long long>(seconds)) ? "%.0f" : "%.1f",
                  seconds);
    return text;
}

StartResult Refused(StartStatus status)
{
    StartResult r;
    r.status = status;
    return r;
}

} // namespace

SessionServerCore::SessionServerCore(ServerOutput& output, ServerLimits limits, LogSink log)
    : output(output), limits(limits), log(std::move(log))
{
}

SessionServerCore::~SessionServerCore() = default;

std::string SessionServerCore::Tag(const Session& s) const { return "session " + Quoted(s.name); }

template <typename M>
void SessionServerCore::SendTo(ConnectionId id, const M& m)
{
    scratch.clear();
    if (AppendFrame(scratch, m))
        output.Send(id, scratch);
}

template <typename M>
void SessionServerCore::Broadcast(const Session& s, const M& m, PlayerId except)
{
    scratch.clear();
    if (!AppendFrame(scratch, m))
        return;
    for (auto [player, conn] : s.players)
        if (player != except)
            output.Send(conn, scratch);
}

void SessionServerCore::Connect(ConnectionId id, double now)
{
    if (connections.size() >= limits.maxConnections) {
        SendTo(id, ErrorNotice{static_cast<std::uint8_t>(CloseCode::ServerFull), "server full"});
        output.Close(id);
        Log(LogLevel::Warning, "connection " + std::to_string(id) + " refused: server full");
        return;
    }
    if (connections.count(id))
        return;
    Connection& c = connections[id];
    c.id = id;
    c.lastTraffic = now;
    // A new connection starts with the full burst and must say hello within helloTimeoutSeconds;
    // the scan time below is pulled in to cover that deadline.
    c.budget = limits.inboundBurstBytes;
    c.budgetTime = now;
    nextStaleCheck = std::min(nextStaleCheck, now + limits.helloTimeoutSeconds);
}

void SessionServerCore::Disconnect(ConnectionId id, double)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    LeaveSession(it->second, "connection closed");
    lobby.erase(id);
    owedLists.erase(id);
    connections.erase(it);
}

void SessionServerCore::Drop(ConnectionId id, CloseCode code, std::string_view why, double)
{
    if (connections.count(id))
        Kill(id, code, why);
}

// Leaves the session first, so the other players hear of it, then erases the connection and only
// then sends the notice and closes. The Connection is gone on return, and so is its session if it
// was the last player, so a handler must return at once after Kill or ProtocolError.
void SessionServerCore::Kill(ConnectionId id, CloseCode code, std::string_view why)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    Log(LogLevel::Warning, "connection " + std::to_string(id) + " closed: " + std::string(why));
    LeaveSession(it->second, why);
    lobby.erase(id);
    owedLists.erase(id);
    connections.erase(it);
    SendTo(id, ErrorNotice{static_cast<std::uint8_t>(code), std::string(why.substr(0, MAX_ERROR_TEXT_BYTES))});
    output.Close(id);
}

void SessionServerCore::ProtocolError(Connection& c, CloseCode code, std::string_view why) { Kill(c.id, code, why); }

void SessionServerCore::Receive(ConnectionId id, std::span<const std::uint8_t> frame, double now)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    Connection& c = it->second;
    c.lastTraffic = now;
    // Its hello may move its deadline nearer, where the idle limit is the shorter one.
    if (!c.greeted)
        nextStaleCheck = std::min(nextStaleCheck, now + limits.idleTimeoutSeconds);
    // The budget refills with time up to the burst size, and each frame takes its size from it.
    // With a burst of 1000, a rate of 100 a second and 200 left, 3 seconds bring it to 500, and a
    // 600-byte frame then closes the connection.
    c.budget = std::min(limits.inboundBurstBytes, c.budget + (now - c.budgetTime) * limits.inboundBytesPerSecond);
    c.budgetTime = now;
    // Tiny frames pay at least minimumFrameCost, so a stream of them still uses up the budget. The
    // charge comes before decoding, so a frame over budget costs no decode.
    c.budget -= std::max<double>(limits.minimumFrameCost, static_cast<double>(frame.size()));
    if (c.budget < 0) {
        ProtocolError(c, CloseCode::Flooding, "flooding");
        return;
    }
    std::optional<Message> m = DecodeMessage(frame);
    if (!m) {
        ProtocolError(c, CloseCode::ProtocolError,
                      std::string("malformed ") + (frame.empty() ? "empty" : MessageName(frame[0])) + " frame");
        return;
    }
    if (!c.greeted && !std::holds_alternative<Hello>(*m)) {
        ProtocolError(c, CloseCode::ProtocolError, "first frame is not a hello");
        return;
    }
    Handle(c, *m, now);
}

void SessionServerCore::Handle(Connection& c, Message& m, double now) {
    // Laid out by hand: clang-format 14 cannot lay out a constrained generic lambda in a list.
    // clang-format off
    std::visit(Overloaded{
                   [&](Hello& hello) {
                       if (c.greeted || hello.version != PROTOCOL_VERSION) {
                           ProtocolError(c, CloseCode::ProtocolError,
                                         c.greeted ? "second hello" : "protocol version mismatch");
                           return;
                       }
                       c.greeted = true;
                       SendTo(c.id, HelloOk{});
                   },
                   [&](JoinLobby&) {
                       if (c.session) {
                           ProtocolError(c, CloseCode::ProtocolError, "lobby join while in a session");
                           return;
                       }
                       // inLobby marks a connection that joined the lobby and is not in a session,
                       // and RefuseStart checks it. The lobby set says who gets lists, and can
                       // also hold players waiting in a listed session.
                       c.inLobby = true;
                       lobby.insert(c.id);
                       SendList(c.id);
                   },
                   [&](StartSession& start) { HandleStart(c, start, now); },
                   [&](Leave&) { LeaveSession(c, "left"); },
                   [&](Packet& packet) {
                       if (!c.session) return;
                       Session& s = *c.session;
                       // Until the scene's objects are registered, a packet could name objects the
                       // server does not know yet, so it waits in arrival order. The scene
                       // authority's own packets are not held.
                       if (s.scenePending && c.player != s.sceneAuthority) {
                           if (s.pending.size() >= limits.maxPendingPackets) {
                               ProtocolError(c, CloseCode::Flooding, "too much traffic during a scene load");
                               return;
                           }
                           s.pending.push_back({c.player, std::move(packet)});
                           return;
                       }
                       HandlePacket(s, c.player, packet);
                   },
                   [&](LoadScene& load) { HandleLoadScene(c, load); },
                   [&](LoadDone& done) { HandleLoadDone(c, done); },
                   [&](SetSessionFlags& flags) { HandleFlags(c, flags); },
                   // The answer tells a client whose session is quiet that its link is alive.
                   [&](Ping&) { SendTo(c.id, Ping{}); },
                   [&]<typename M>(M&) requires(ClientBound<M> && !ServerBound<M>) {
                       // Chosen for kinds that only the server sends. std::visit needs a handler
                       // for each alternative, so a new message kind must either get a lambda here
                       // or satisfy this constraint to compile.
                       ProtocolError(c, CloseCode::ProtocolError, "server-bound frame of a client-bound kind");
                   },
                   [&](std::monostate&) { ProtocolError(c, CloseCode::ProtocolError, "empty frame"); },
               },
               m);
// clang-format on
}

// A refused start leaves a lobby member in the lobby, and a fresh list follows once it has had
// time to take the refusal in, so a retry acts on what is there now.
void SessionServerCore::RefuseStart(Connection& c, StartStatus status, double now)
{
    SendTo(c.id, Refused(status));
    if (c.inLobby)
        owedLists[c.id] = now + limits.listIntervalSeconds;
}

// Finds or creates the session, gives the connection a player id and roles, then sends in order:
// the result to the newcomer, the join to the others, and the objects' state to the newcomer.
void SessionServerCore::HandleStart(Connection& c, const StartSession& m, double now)
{
    if (c.session) {
        RefuseStart(c, StartStatus::InvalidRequest, now);
        return;
    }
    bool validName = !m.name.empty() && m.name.size() <= MAX_SESSION_NAME_BYTES;
    auto it = validName ? sessions.find(m.name) : sessions.end();
    if (it == sessions.end()) {
        if (!validName || !m.allowCreate) {
            RefuseStart(c, StartStatus::NotFound, now);
            return;
        }
        // Checked only when creating; a join to an existing session ignores the maxPlayers and
        // listed values of the request.
        if (m.maxPlayers < 1 || m.maxPlayers > MAX_PLAYERS_PER_SESSION || sessions.size() >= limits.maxSessions) {
            RefuseStart(c, StartStatus::InvalidRequest, now);
            return;
        }
        it = sessions.emplace(m.name, Session{}).first;
        it->second.name = m.name;
        it->second.serial = nextSessionSerial++;
        it->second.maxPlayers = m.maxPlayers;
        it->second.visible = m.listed;
        Log(LogLevel::Info, Tag(it->second) + " created (" + std::to_string(m.maxPlayers) + " players, " +
                                (m.listed ? "listed" : "unlisted") + ")");
    }
    Session& s = it->second;
    if (!s.open) {
        RefuseStart(c, StartStatus::Closed, now);
        return;
    }
    // Player ids are not reused within a session, as nextPlayerId only grows, so a session also
    // counts as full once its ids have run out, even with seats free.
    if (s.players.size() >= s.maxPlayers || s.nextPlayerId > MAX_PLAYER_ID) {
        RefuseStart(c, StartStatus::Full, now);
        return;
    }
    PlayerId player = s.nextPlayerId++;
    s.players[player] = c.id;
    if (s.master == NO_PLAYER)
        s.master = player;
    if (s.sceneAuthority == NO_PLAYER)
        s.sceneAuthority = s.master;
    // The connection holds a plain pointer to the session, so the sessions container must keep its
    // elements in place when others are added or erased. LeaveSession clears the pointer before
    // the session is erased.
    c.session = &s;
    c.player = player;
    if (c.inLobby) {
        c.inLobby = false;
        owedLists.erase(c.id);
        // Waiting in a listed session, a lobby member goes on receiving the lists.
        if (!s.visible || !s.open)
            lobby.erase(c.id);
    }
    listDirty = listDirty || s.visible;
    Log(LogLevel::Info, Tag(s) + ": player " + std::to_string(player) + " joined (" + std::to_string(s.players.size()) +
                            "/" + std::to_string(s.maxPlayers) + ")");

    // The newcomer is already in s.players, so the list includes its own id. The result goes out
    // before the snapshot, so the client knows its id and the scene before object state arrives.
    StartResult result{StartStatus::Ok, player, s.master, s.maxPlayers, {}, s.sceneName, s.loadSeq, s.sceneAuthority};
    for (auto [id, conn] : s.players)
        result.players.push_back(id);
    SendTo(c.id, result);
    Broadcast(s, PlayerJoined{player}, player);

    // Scene objects go as deltas carrying each word with its index, so a state of {7, 9} becomes
    // (0, 7) and (1, 9). Spawned ones go as whole spawn records with their declaration. While a
    // scene load is pending only spawned objects are found here, since HandleLoadScene removed the
    // others.
    Relay snapshot{NO_PLAYER, {}};
    for (const auto& [id, o] : s.objects) {
        if (IsSceneObject(id)) {
            DeltaRecord d{id, {}};
            for (std::size_t w = 0; w < o.state.size(); ++w)
                d.words.emplace_back(static_cast<std::uint16_t>(w), o.state[w]);
            snapshot.body.deltas.push_back(std::move(d));
        } else {
            snapshot.body.spawns.push_back({id, o.inputAuthority, o.prefab, *o.decl, o.state});
        }
    }
    if (!snapshot.body.Empty())
        SendTo(c.id, snapshot);
}

// Checks each record by itself: a refused one is logged and dropped while the rest go on to the
// other players. The order matters: spawns come first so that a delta or call in the same packet
// can use the new object, and despawns come before deltas, so a delta for an object removed in the
// same packet is refused.
void SessionServerCore::HandlePacket(Session& s, PlayerId sender, Packet& p)
{
    PacketBody& in = p.body;
    Relay base{sender, {}};
    base.body.tick = in.tick;
    auto refuse = [&](const std::string& why) { Log(LogLevel::Warning, Tag(s) + ": refused from player " + std::to_string(sender) + ": " + why); };

    for (SpawnRecord& sp : in.spawns) {
        std::size_t& count = s.spawnCounts[sender];
        // The id itself names its spawner and must match the sender, so two players cannot claim
        // the same id. Low 16 bits of zero and an id already in use are refused too.
        if (SpawnerOf(sp.objectId) != sender || (sp.objectId & 0xFFFF) == 0 || s.objects.count(sp.objectId)) {
            refuse("spawn with id " + std::to_string(sp.objectId));
            continue;
        }
        if (count >= limits.maxSpawnsPerPlayer) {
            refuse("spawn over the limit of " + std::to_string(limits.maxSpawnsPerPlayer));
            continue;
        }
        // A peer spawns objects for itself or for no player, never in another player's name.
        if (sp.inputAuthority != NO_PLAYER && sp.inputAuthority != sender) {
            refuse(s.players.count(sp.inputAuthority) ? "spawn with player " + std::to_string(sp.inputAuthority) + " as input authority"
                                                      : std::string("spawn with an unknown input authority"));
            continue;
        }
        ++count;
        Object o{sp.objectId, sender, sp.inputAuthority, sp.prefab, std::make_shared<const TypeDecl>(sp.decl), sp.state};
        s.objects.emplace(sp.objectId, std::move(o));
        base.body.spawns.push_back(std::move(sp));
    }
    for (ObjectId id : in.despawns) {
        auto it = s.objects.find(id);
        if (it == s.objects.end() || IsSceneObject(id) || it->second.spawner != sender) {
            refuse("despawn of object " + std::to_string(id));
            continue;
        }
        --s.spawnCounts[sender];
        s.objects.erase(it);
        base.body.despawns.push_back(id);
    }
    for (DeltaRecord& d : in.deltas) {
        auto it = s.objects.find(d.objectId);
        if (it == s.objects.end()) {
            refuse("delta for unknown object " + std::to_string(d.objectId));
            continue;
        }
        Object& o = it->second;
        // Scene objects belong to whoever is scene authority now, while a spawned object stays
        // with its spawner for life.
        PlayerId authority = IsSceneObject(o.id) ? s.sceneAuthority : o.spawner;
        if (authority != sender) {
            refuse("delta without state authority over " + o.decl->typeName);
            continue;
        }
        // All indexes are checked before the first write, so a delta applies whole or not at all.
        bool inRange = std::all_of(d.words.begin(), d.words.end(), [&](auto& w) { return w.first < o.state.size(); });
        if (!inRange) {
            refuse("delta outside the state of " + o.decl->typeName);
            continue;
        }
        for (auto [index, value] : d.words)
            o.state[index] = value;
        base.body.deltas.push_back(std::move(d));
    }

    // A call that passed the checks, with the one player to get it, or NO_PLAYER for everyone but
    // the sender. The pointer goes into in.calls, which must not change until the loop over
    // players is done.
    struct Routed {
        CallRecord* call;
        PlayerId only;
    };
    std::vector<Routed> routed;
    for (CallRecord& call : in.calls) {
        auto it = s.objects.find(call.objectId);
        if (it == s.objects.end()) {
            refuse("call on unknown object " + std::to_string(call.objectId));
            continue;
        }
        const Object& o = it->second;
        if (call.callIndex < 1 || call.callIndex > o.decl->calls.size()) {
            refuse("call " + std::to_string(call.callIndex) + " not declared by " + o.decl->typeName);
            continue;
        }
        const CallDecl& decl = o.decl->calls[call.callIndex - 1];
        PlayerId authority = IsSceneObject(o.id) ? s.sceneAuthority : o.spawner;
        // sources is a set of bits and one match is enough. A sender can hold several roles at
        // once, such as master and state authority.
        bool allowed = (decl.sources & RPC_FROM_ANY_PEER) || ((decl.sources & RPC_FROM_STATE_AUTHORITY) && sender == authority) ||
                       ((decl.sources & RPC_FROM_INPUT_AUTHORITY) && sender == o.inputAuthority) ||
                       ((decl.sources & RPC_FROM_MASTER_CLIENT) && sender == s.master);
        if (!allowed) {
            refuse("call " + std::to_string(call.callIndex) + " of " + o.decl->typeName + " from a peer not among its sources");
            continue;
        }
        if (!PayloadMatches(decl, call.payload)) {
            refuse("call " + std::to_string(call.callIndex) + " of " + o.decl->typeName + " with a payload not matching its parameters");
            continue;
        }
        // A call to the state authority goes to that player alone, and is not relayed when the
        // sender is the authority itself.
        if (decl.targets == RpcTargets::StateAuthority) {
            if (authority == sender)
                continue;
            routed.push_back({&call, authority});
        } else {
            routed.push_back({&call, NO_PLAYER});
        }
    }

    // Every other player gets the packet's records and the calls meant for it; equal packets share one encoding.
    std::vector<std::uint8_t> encoded;
    bool encodedHasTargeted = false;
    bool haveEncoding = false;
    for (auto [player, conn] : s.players) {
        if (player == sender)
            continue;
        bool targeted =
            std::any_of(routed.begin(), routed.end(), [&, p = player](const Routed& r) { return r.only == p; });
        // The last encoding is reused unless this player has targeted calls or that encoding held
        // some. With sender 1 and a call for player 3 alone, visited in id order, 2 gets an
        // encoding without it, 3 a new one with it, 4 a new one without it, and 5 shares that of
        // 4.
        if (!haveEncoding || targeted || encodedHasTargeted) {
            Relay r{sender, {}};
            r.body.tick = base.body.tick;
            r.body.spawns = base.body.spawns;
            r.body.despawns = base.body.despawns;
            r.body.deltas = base.body.deltas;
            for (const Routed& rc : routed)
                if (rc.only == NO_PLAYER || rc.only == player)
                    r.body.calls.push_back(*rc.call);
            encoded.clear();
            haveEncoding = r.body.Empty() ? false : AppendFrame(encoded, r);
            encodedHasTargeted = targeted;
            if (!haveEncoding)
                continue;
        }
        output.Send(conn, encoded);
    }
}

void SessionServerCore::HandleLoadScene(Connection& c, const LoadScene& m)
{
    if (!c.session)
        return;
    Session& s = *c.session;
    if (c.player != s.master) {
        Log(LogLevel::Warning, Tag(s) + ": refused scene load from player " + std::to_string(c.player) + ", not the master client");
        return;
    }
    for (auto it = s.objects.begin(); it != s.objects.end();)
        it = IsSceneObject(it->first) ? s.objects.erase(it) : std::next(it);
    // Runs from 1 to 0x7FFF and skips 0: after 0x7FFF the mask gives 0, which becomes 1. The
    // number goes into each scene object's id and lets HandleLoadDone ignore a late report for an
    // earlier load.
    s.loadSeq = (s.loadSeq + 1) & 0x7FFF;
    if (s.loadSeq == 0)
        s.loadSeq = 1;
    s.sceneName = m.name;
    s.sceneAuthority = s.master;
    s.scenePending = true;
    s.loadReports.clear();
    Log(LogLevel::Info, Tag(s) + ": loading scene " + Quoted(m.name) + " (load " + std::to_string(s.loadSeq) + ")");
    Broadcast(s, SceneLoadStart{m.name, s.loadSeq, s.sceneAuthority});
}

void SessionServerCore::HandleLoadDone(Connection& c, LoadDone& m)
{
    if (!c.session)
        return;
    Session& s = *c.session;
    if (m.loadSeq != s.loadSeq || s.sceneName.empty())
        return;
    // The scene is already registered, so a late report changes nothing; just its object count is
    // compared, and a difference is logged.
    if (!s.scenePending) {
        auto objects = std::count_if(s.objects.begin(), s.objects.end(), [](auto& o) { return IsSceneObject(o.first); });
        if (static_cast<std::size_t>(objects) != m.objects.size())
            Log(LogLevel::Warning, Tag(s) + ": player " + std::to_string(c.player) + " loaded a scene with " +
                                       std::to_string(m.objects.size()) + " networked objects instead of " + std::to_string(objects));
        return;
    }
    // Reports are kept from everyone, not just the scene authority, because the authority can
    // leave before reporting and its successor may have reported already.
    s.loadReports[c.player] = std::move(m.objects);
    if (c.player == s.sceneAuthority)
        RegisterSceneObjects(s);
}

// Turns the scene authority's report into the session's scene objects, ends the pending state and
// replays the packets Handle held back. It does nothing until that report is there, so it can be
// called whenever a report or the authority has changed.
void SessionServerCore::RegisterSceneObjects(Session& s)
{
    auto report = s.loadReports.find(s.sceneAuthority);
    if (!s.scenePending || report == s.loadReports.end())
        return;
    std::uint32_t index = 0;
    for (SceneObjectRecord& r : report->second) {
        // An id comes from the load number and the object's place in the report. The spawner is
        // NO_PLAYER, so the object stays when a player leaves and its authority is looked up in
        // the session.
        ObjectId id = SceneObjectId(s.loadSeq, index++);
        s.objects[id] = Object{id, NO_PLAYER, NO_PLAYER, {}, std::make_shared<const TypeDecl>(std::move(r.decl)), std::move(r.state)};
    }
    s.scenePending = false;
    s.loadReports.clear();
    Log(LogLevel::Info, Tag(s) + ": scene " + Quoted(s.sceneName) + " ready with " + std::to_string(index) + " networked objects");
    std::deque<QueuedPacket> queued;
    queued.swap(s.pending);
    // Packets of players who have left since are skipped; as ids are not reused, none can pass as
    // a newcomer's.
    for (QueuedPacket& q : queued)
        if (s.players.count(q.sender))
            HandlePacket(s, q.sender, q.packet);
}

void SessionServerCore::HandleFlags(Connection& c, const SetSessionFlags& m)
{
    if (!c.session)
        return;
    Session& s = *c.session;
    if (c.player != s.master) {
        Log(LogLevel::Warning, Tag(s) + ": refused session flags from player " + std::to_string(c.player) + ", not the master client");
        return;
    }
    if (s.visible == m.visible && s.open == m.open)
        return;
    s.visible = m.visible;
    s.open = m.open;
    listDirty = true;
    // Players waiting in a session receive lobby lists only while it is visible and open. Showing
    // it again does not put them back in the lobby set.
    if (!s.visible || !s.open)
        for (auto [id, conn] : s.players)
            lobby.erase(conn);
    Log(LogLevel::Info, Tag(s) + ": now " + (m.visible ? "visible" : "invisible") + " and " + (m.open ? "open" : "closed"));
}

// Removes the player before any broadcast, so the leaver receives none of them. The last one out
// ends the session with no broadcast.
void SessionServerCore::LeaveSession(Connection& c, std::string_view why)
{
    if (!c.session)
        return;
    Session& s = *c.session;
    PlayerId leaver = c.player;
    lobby.erase(c.id);
    c.session = nullptr;
    c.player = NO_PLAYER;
    s.players.erase(leaver);
    s.spawnCounts.erase(leaver);
    s.loadReports.erase(leaver);
    listDirty = listDirty || s.visible;
    Log(LogLevel::Info, Tag(s) + ": player " + std::to_string(leaver) + " left (" + std::string(why) + ")");
    if (s.players.empty()) {
        Log(LogLevel::Info, Tag(s) + " closed");
        sessions.erase(s.name);
        return;
    }
    // The order clients rely on: master changed, despawned, authority changed, player left.
    if (s.master == leaver) {
        s.master = s.players.begin()->first;
        Log(LogLevel::Info, Tag(s) + ": master client is now player " + std::to_string(s.master));
        Broadcast(s, MasterChanged{s.master});
    }
    for (auto it = s.objects.begin(); it != s.objects.end();) {
        if (!IsSceneObject(it->first) && it->second.spawner == leaver) {
            Broadcast(s, Despawned{it->first});
            it = s.objects.erase(it);
        } else {
            ++it;
        }
    }
    if (s.sceneAuthority == leaver) {
        s.sceneAuthority = s.master;
        Broadcast(s, SceneAuthority{s.loadSeq, s.sceneAuthority});
    }
    Broadcast(s, PlayerLeft{leaver});
    // The new authority may have reported before it got the role, and then no further report need
    // come, so the load is finished from here.
    if (s.scenePending)
        RegisterSceneObjects(s);
}

std::vector<std::uint8_t> SessionServerCore::EncodeList() const
{
    // Oldest first, so every client reads the same order of age from a list.
    std::vector<const Session*> listed;
    for (const auto& [name, s] : sessions)
        if (s.visible && s.open)
            listed.push_back(&s);
    // Only the entries to be shown need sorting; serial grows with each session created, so a
    // smaller one is older.
    const std::size_t shown = std::min(listed.size(), MAX_LISTED_SESSIONS);
    std::partial_sort(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(shown), listed.end(),
                      [](const Session* a, const Session* b) { return a->serial < b->serial; });
    SessionList list;
    for (std::size_t i = 0; i < shown; ++i) {
        const Session& s = *listed[i];
        list.sessions.push_back({s.name, static_cast<std::uint16_t>(s.players.size()), s.maxPlayers, s.open});
    }
    return EncodeFrame(list);
}

void SessionServerCore::SendList(ConnectionId id) { output.Send(id, EncodeList()); }

void SessionServerCore::SendOwedLists(double now)
{
    std::vector<std::uint8_t> frame;
    for (auto it = owedLists.begin(); it != owedLists.end();) {
        if (it->second > now) {
            ++it;
            continue;
        }
        if (frame.empty())
            frame = EncodeList();
        output.Send(it->first, frame);
        it = owedLists.erase(it);
    }
}

// Traffic only moves a deadline later (but for a hello, see Receive), so no connection can time out
// before the nearest deadline the last scan saw, and connections are scanned only once it is near.
void SessionServerCore::TimeOutSilent(double now)
{
    // The small tolerance lets a tick that lands on the deadline, give or take rounding, run the
    // scan. A connection is closed only when strictly past its limit.
    if (now < nextStaleCheck - 1e-6)
        return;
    std::vector<std::pair<ConnectionId, bool>> stale;
    nextStaleCheck = std::numeric_limits<double>::infinity();
    for (const auto& [id, c] : connections) {
        double limit = c.greeted ? limits.idleTimeoutSeconds : limits.helloTimeoutSeconds;
        if (now - c.lastTraffic > limit)
            stale.emplace_back(id, c.greeted);
        else
            nextStaleCheck = std::min(nextStaleCheck, c.lastTraffic + limit);
    }
    // Collected first, because Kill erases from connections, which the loop above is walking.
    for (auto [id, greeted] : stale)
        Kill(id, CloseCode::TimedOut,
             greeted ? "no traffic for " + SecondsText(limits.idleTimeoutSeconds) + " s" : "no hello");
}

// Silent connections go first, so they get no list. A change to the sessions waits in listDirty
// until listIntervalSeconds have passed since the last list, so many changes share one list.
void SessionServerCore::Tick(double now)
{
    TimeOutSilent(now);
    if (listDirty && !lobby.empty() && now - lastListTime >= limits.listIntervalSeconds) {
        auto frame = EncodeList();
        for (ConnectionId id : lobby)
            output.Send(id, frame);
        listDirty = false;
        lastListTime = now;
        // These connections are in the lobby and have just been sent this same list, so an owed
        // one that is already due would be a repeat.
        std::erase_if(owedLists, [&](const auto& owed) { return owed.second <= now; });
    }
    SendOwedLists(now);
    // With nobody to tell, the change can be forgotten: JoinLobby sends a fresh list to whoever
    // comes next.
    if (lobby.empty())
        listDirty = false;
}

// Returns a copy of the session's main facts at this moment, or nullopt for an unknown name.
std::optional<SessionServerCore::SessionView> SessionServerCore::FindSession(const std::string& name) const
{
    auto it = sessions.find(name);
    if (it == sessions.end())
        return std::nullopt;
    const Session& s = it->second;
    SessionView v{s.name, {}, s.master, s.visible, s.open, s.objects.size()};
    for (auto [id, conn] : s.players)
        v.players.push_back(id);
    return v;
}

} // namespace zuv::session
