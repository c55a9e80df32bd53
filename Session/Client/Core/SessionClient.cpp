/*
 * Runs one peer of a session over a transport: Update polls frames, completes pending operations
 * and runs fixed-rate ticks. Session traffic waits in inbound, apart from calls marked to run on
 * arrival, until RunTick applies it, steps the objects and lets SendPacket gather spawns,
 * despawns, changed words and calls. Phase, pending and shutdownPending decide what may run: one
 * operation is outstanding at a time, and a requested shutdown holds back further work until
 * Update finishes it. Render works apart from the ticks and finds changed properties by comparing
 * the state with a baseline of its own.
 */
#include "Session/Client/Core/SessionClient.h"

#include <algorithm>
#include <cmath>

namespace zuv::session {

namespace {

LogSink& DetachedSink()
{
    // Built on first use, so logging works even before the other statics are initialised. It is
    // returned by reference because SetDetachedLog replaces it in place.
    static LogSink sink = LogToStderr;
    return sink;
}

// What the server sends within a session, applied at a tick in arrival order; everything else
// it sends is acted on as it arrives.
template <typename M>
concept SessionTraffic =
    OneOf<M, Relay, PlayerJoined, PlayerLeft, MasterChanged, Despawned, SceneAuthority, SceneLoadStart>;

ShutdownReason ReasonFor(StartStatus s)
{
    switch (s) {
    case StartStatus::Ok: return ShutdownReason::Ok;
    case StartStatus::NotFound: return ShutdownReason::GameNotFound;
    case StartStatus::Closed: return ShutdownReason::GameClosed;
    case StartStatus::Full: return ShutdownReason::GameIsFull;
    case StartStatus::InvalidRequest: return ShutdownReason::InvalidArguments;
    }
    // Reached by a status value outside the enumeration, which a number cast to the type can hold.
    return ShutdownReason::InvalidArguments;
}

} // namespace

const char* ToString(ShutdownReason reason)
{
    switch (reason) {
    case ShutdownReason::Ok: return "Ok";
    case ShutdownReason::GameNotFound: return "GameNotFound";
    case ShutdownReason::GameClosed: return "GameClosed";
    case ShutdownReason::GameIsFull: return "GameIsFull";
    case ShutdownReason::InvalidArguments: return "InvalidArguments";
    case ShutdownReason::AlreadyRunning: return "AlreadyRunning";
    case ShutdownReason::ConnectionFailed: return "ConnectionFailed";
    case ShutdownReason::ConnectionLost: return "ConnectionLost";
    case ShutdownReason::ConnectionRefused: return "ConnectionRefused";
    case ShutdownReason::OperationTimeout: return "OperationTimeout";
    }
    return "Unknown";
}

SessionCallbacks::~SessionCallbacks()
{
    // RemoveCallbacks erases from registeredWith, so the loop walks a copy; walking the member
    // itself would invalidate the iterators.
    auto clients = registeredWith;
    for (SessionClient* c : clients)
        c->RemoveCallbacks(this);
}

void SessionClient::LogDetached(const std::string& line)
{
    if (DetachedSink())
        DetachedSink()(LogLevel::Warning, line);
}

void SessionClient::SetDetachedLog(LogSink sink) { DetachedSink() = std::move(sink); }

SessionClient::SessionClient(SessionHost& host, TransportFactory connect, LogSink log, ClientLimits limits)
    : host(host), connect(std::move(connect)), log(std::move(log)), limits(limits)
{
}

SessionClient::~SessionClient()
{
    // The link between client and callbacks is kept on both sides. Erasing this client here keeps
    // a callback object that outlives it from calling RemoveCallbacks on a destroyed client.
    for (SessionCallbacks* t : targets)
        std::erase(t->registeredWith, this);
    // The objects are only detached: no despawned step runs, no state goes back to the backing
    // values and nothing is released to the host.
    for (auto& [id, o] : objects)
        o->client = nullptr, o->spawned = false;
    if (transport)
        transport->Close();
}

void SessionClient::Log(LogLevel level, const std::string& line) const
{
    if (log)
        log(level, line);
}

void SessionClient::AddCallbacks(SessionCallbacks* t)
{
    // A null or an already registered callback object is ignored, so nobody hears the same event
    // twice.
    if (!t || std::find(targets.begin(), targets.end(), t) != targets.end())
        return;
    targets.push_back(t);
    t->registeredWith.push_back(this);
}

void SessionClient::RemoveCallbacks(SessionCallbacks* t)
{
    if (!t)
        return;
    std::erase(targets, t);
    std::erase(t->registeredWith, this);
}

template <typename F>
void SessionClient::Guarded(const std::string& what, F&& f)
{
    // Wraps the calls into game code, so that one failing step or callback is logged and the rest
    // of the tick goes on. Only exceptions derived from std::exception are caught; others pass
    // through to the caller.
    try {
        f();
    } catch (const std::exception& e) {
        Log(LogLevel::Error, what + " failed: " + e.what());
    }
}

template <typename F>
void SessionClient::Dispatch(F&& f)
{
    // A callback may add, remove or destroy others while the event goes round. The copy keeps the
    // loop valid, and the search in targets compares pointers only, so a removed one is skipped
    // without being touched. One added meanwhile first hears the next event.
    auto copy = targets;
    for (SessionCallbacks* t : copy) {
        if (std::find(targets.begin(), targets.end(), t) == targets.end())
            continue;
        Guarded("session callback", [&] { f(*t); });
    }
}

template <typename M>
void SessionClient::SendMessage(const M& m)
{
    // Without a transport the message is dropped silently; a pending operation then ends by its
    // time-out.
    if (!transport)
        return;
    std::vector<std::uint8_t> frame;
    if (!AppendFrame(frame, m)) {
        Log(LogLevel::Error, std::string("session message ") + MessageName(M::KIND) + " over the frame limit was not sent");
        return;
    }
    transport->Send(frame);
    // Any message sent counts as a sign of life, so it also puts off the next keep-alive ping.
    lastSendTime = clock;
}

std::vector<PlayerRef> SessionClient::ActivePlayers() const
{
    std::vector<PlayerRef> out;
    for (PlayerId p : players)
        out.push_back({p});
    return out;
}

std::vector<NetworkedObject*> SessionClient::Objects() const
{
    // A snapshot: a scene change and the shutdown loop over it while DespawnLocally erases from
    // the map.
    std::vector<NetworkedObject*> out;
    for (auto& [id, o] : objects)
        out.push_back(o);
    return out;
}

NetworkedObject* SessionClient::FindObject(ObjectId id) const
{
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
}

void SessionClient::EnsureConnected()
{
    // An open connection is reused, as when a start follows a lobby join. On a new one the flags
    // of the last connection are reset and Hello goes out before the caller's own request. If no
    // transport can be made, the request is lost and the operation's deadline reports it.
    if (transport)
        return;
    transport = connect ? connect() : nullptr;
    greeted = false;
    silence = 0;
    serverRefusal.reset();
    if (transport)
        SendMessage(Hello{});
}

void SessionClient::JoinSessionLobby(Completion done)
{
    if (pending.kind != Pending::Kind::None || phase == Phase::InSession || phase == Phase::ShutDown) {
        // The refusal is reported from the next Update, so the completion never runs inside this
        // call.
        deferred.push_back([done] { done({false, ShutdownReason::AlreadyRunning}); });
        return;
    }
    EnsureConnected();
    phase = Phase::Connecting;
    pending = {Pending::Kind::Lobby, std::move(done), clock + limits.operationTimeoutSeconds};
    SendMessage(JoinLobby{});
}

void SessionClient::StartGame(const StartArgs& args, Completion done)
{
    if (pending.kind != Pending::Kind::None || phase == Phase::InSession || phase == Phase::ShutDown) {
        deferred.push_back([done] { done({false, ShutdownReason::AlreadyRunning}); });
        return;
    }
    // The range is checked before the cast to 16 bits below, where a count of -1 would turn into
    // 65535.
    if (args.playerCount < 1 || args.playerCount > static_cast<int>(MAX_PLAYERS_PER_SESSION)) {
        deferred.push_back([done] { done({false, ShutdownReason::InvalidArguments}); });
        return;
    }
    // Must be read before phase is overwritten; HandleStartResult uses it to decide whether a
    // refused start goes back to the lobby or drops the connection.
    startFromLobby = phase == Phase::InLobby && transport;
    EnsureConnected();
    phase = Phase::Starting;
    startArgs = args;
    pending = {Pending::Kind::Start, std::move(done), clock + limits.operationTimeoutSeconds};
    SendMessage(StartSession{args.sessionName, static_cast<std::uint16_t>(args.playerCount), args.allowCreate, args.listed});
}

void SessionClient::Shutdown(ShutdownReason reason)
{
    if (phase == Phase::ShutDown || shutdownPending)
        return;
    // Only records the request. Update does the teardown, so a callback or object step may call
    // this while the client is still looping over its objects. A second call is ignored and the
    // first reason stands.
    shutdownPending = reason;
    if (transport) {
        // What this peer wrote and called earlier in the tick goes out ahead of its leave.
        if (phase == Phase::InSession)
            SendPacket();
        SendMessage(Leave{});
    }
}

void SessionClient::Complete(bool ok, ShutdownReason reason)
{
    // The operation is moved out and cleared before its completion runs, so the completion can
    // begin the next one. Clearing afterwards would refuse that one as AlreadyRunning.
    Pending p = std::move(pending);
    pending = {};
    if (p.done)
        p.done({ok, reason});
}

void SessionClient::Update(double dt)
{
    // Nothing runs between frames: quiet at the last frame's end, so were the ticks slept
    // through since.
    const bool sleptThroughQuietTicks = phase == Phase::InSession && !shutdownPending && TickIsQuiet();
    clock += dt;
    haltedThisFrame = false;
    // Taken out of the member first, since a completion may defer another; that one then waits for
    // the next Update.
    auto later = std::move(deferred);
    deferred.clear();
    for (auto& f : later)
        f();
    if (phase == Phase::ShutDown) return;
    if (shutdownPending) {
        FinishShutdown();
        return;
    }
    // A lost connection reports its shutdown at the next update, as a Shutdown call does, so
    // what the disconnect callback started (a scene change) goes first.
    bool lost = false;
    if (transport) {
        // One update adds at most one keep-alive interval, however long the pause before it: with
        // a keep-alive of 5 s, a 60 s stall counts as 5 s of silence. It is added before the poll,
        // so a frame read there sets it back to 0.
        silence += std::min(dt, limits.keepAliveSeconds);
        transport->Poll([this](std::span<const std::uint8_t> f) { OnFrame(f); });
        if (releaseTransport) {
            releaseTransport = false;
            transport.reset();
        }
        if (transport && !shutdownPending) {
            auto s = transport->GetState();
            if (s == ClientTransport::State::Failed || s == ClientTransport::State::Closed)
                lost = ConnectionEnded(
                    serverRefusal.value_or(greeted ? ShutdownReason::ConnectionLost : ShutdownReason::ConnectionFailed),
                    transport->Error());
            else if (ServerFellSilent())
                lost = ConnectionEnded(
                    ShutdownReason::ConnectionLost,
                    "no traffic from the server for " + std::to_string(static_cast<int>(silence)) + " s");
        }
    }
    if (shutdownPending) {
        if (!lost) FinishShutdown();
        return;
    }
    // Giving up the operation also gives up the connection, even for a start made from the lobby.
    // A late answer then cannot reach an operation already reported as failed, and the next
    // attempt connects anew.
    if (pending.kind != Pending::Kind::None && clock > pending.deadline) {
        Log(LogLevel::Warning, "session operation timed out");
        if (transport)
            transport->Close();
        transport.reset();
        phase = Phase::Idle;
        Complete(false, ShutdownReason::OperationTimeout);
    }
    // Done ahead of the ticks, so the scene's objects are attached before the next tick applies
    // the traffic held back during the load.
    if (loading && host.SceneLoadFinished())
        FinishSceneLoad();
    if (phase != Phase::InSession) {
        // Outside a session nothing ticks; a lobby member still keeps its connection alive.
        KeepAlive();
        return;
    }
    double step = 1.0 / limits.tickRate;
    // Frame time is paid out in whole steps. At a tick rate of 20 the step is 0.05 s: 0.12 s runs
    // two ticks and carries 0.02 s over. The 1e-9 in the comparisons keeps rounding from delaying
    // a tick that is exactly due.
    accumulator += dt;
    if (sleptThroughQuietTicks) {
        // Running them would change nothing, so they are only counted and the tick keeps time;
        // the last one runs, with what this frame's poll brought and any keep-alive due.
        const auto owed = static_cast<std::uint32_t>((accumulator + 1e-9) / step);
        // With a step of 0.05 s and 1 s accumulated, 20 ticks are owed: 19 are added to the count,
        // 0.95 s is taken off and the loop below runs the last one. Run one by one, they could hit
        // maxTicksPerFrame and the tick count would fall behind.
        if (owed > 1) {
            tick += owed - 1;
            accumulator -= (owed - 1) * step;
        }
    }
    int ticks = 0;
    while (accumulator + 1e-9 >= step && ticks < limits.maxTicksPerFrame && phase == Phase::InSession && !shutdownPending) {
        accumulator -= step;
        ++ticks;
        RunTick();
    }
    // At the cap, no more than one step of backlog is kept and the rest of the time is dropped, so
    // one slow frame does not load the following ones with catch-up ticks.
    if (ticks == limits.maxTicksPerFrame)
        accumulator = std::min(accumulator, step);
    if (shutdownPending)
        FinishShutdown();
}

double SessionClient::SecondsUntilDue() const {
    // Each of these is work for the very next Update. A scene load is on the list because its end
    // is found only by asking the host again.
    if (!deferred.empty() || shutdownPending || releaseTransport || loading) return 0;
    if (phase == Phase::ShutDown) return NO_DEADLINE;
    // Each timed event can only lower this value. NO_DEADLINE is left standing when nothing is
    // timed, and a deadline already past is raised to 0 at the end.
    double due = NO_DEADLINE;
    if (pending.kind != Pending::Kind::None) due = std::min(due, pending.deadline - clock);
    if (!transport) return std::max(0.0, due);
    due = std::min(due, transport->SecondsUntilDue());
    const double keepAlive = SecondsUntilKeepAlive();
    if (phase == Phase::InSession) {
        const double step = 1.0 / limits.tickRate;
        const double nextTick = step - accumulator;
        // Ticks with work are due one by one; quiet ones may be slept through up to the tick that
        // sends the keep-alive. With a step of 0.05 s, the next tick in 0.02 s and the keep-alive
        // in 0.13 s, ceil(2.2) is 3 and the wait is 0.02 + 3 * 0.05 = 0.17 s. The 1e-9 stops a
        // keep-alive that falls exactly on a tick from being rounded up to the one after.
        if (!TickIsQuiet() || keepAlive <= nextTick)
            due = std::min(due, nextTick);
        else
            // Quiet ticks are counted when the loop next wakes; the first one after the
            // keep-alive falls due sends it.
            due = std::min(due, nextTick + std::ceil((keepAlive - nextTick) / step - 1e-9) * step);
    } else {
        due = std::min(due, keepAlive);
    }
    // The same conditions as in ServerFellSilent, so the loop wakes in time to notice a silent
    // server.
    if (pending.kind == Pending::Kind::None && (phase == Phase::InSession || phase == Phase::InLobby))
        due = std::min(due, limits.connectionLostSeconds - silence);
    return std::max(0.0, due);
}

SocketInterest SessionClient::WatchedSocket() const {
    // While ticks have work, Update is due at each of them and polls there, so no socket is
    // offered. On quiet ticks and in the lobby the wait can be long, and an arriving frame has to
    // be able to end it.
    if (!transport || (phase == Phase::InSession && !TickIsQuiet())) return {};
    return transport->Socket();
}

// Tells whether a tick would apply nothing, step nothing and send nothing. Update skips ticks on
// this answer, so whatever new work a tick takes on must be tested here too, or it would be put
// off while the loop sleeps.
bool SessionClient::TickIsQuiet() const {
    if (!inbound.empty() || loading || !unannounced.empty() || !outboundDespawns.empty() || !outboundCalls.empty())
        return false;
    for (const auto& [id, o] : objects) {
        if (!o->spawned) continue;
        // An object with the base class's empty NetworkUpdate still answers true until that step
        // has run once, so a fresh spawn keeps the ticks going for at least one.
        if (o->StepsOnQuietTicks()) return false;
        // A write not yet sent (what SendPacket compares).
        if (o->announced && o->HasStateAuthority() && o->state != o->sentBaseline) return false;
    }
    return true;
}

// The keep-alive's two reasons for a ping (see KeepAlive), as seconds from now.
double SessionClient::SecondsUntilKeepAlive() const {
    double quietOut = lastSendTime + limits.keepAliveSeconds - clock;
    // Both conditions must hold for this ping, so the later one counts: with a keep-alive of 5 s,
    // 7 s of silence and a ping 2 s ago, it is due in max(-2, 3) = 3 s. A negative result means
    // overdue.
    double quietIn = std::max(limits.keepAliveSeconds - silence, lastPingTime + limits.keepAliveSeconds - clock);
    return std::min(quietOut, quietIn);
}

// A ping when this peer has sent nothing for a keep-alive (the server's seat grace counts from
// its last frame), or heard nothing for one (the server's answer shows the link is alive).
void SessionClient::KeepAlive() {
    if (!transport) return;
    bool quietOut = clock - lastSendTime >= limits.keepAliveSeconds;
    // Silence stays high until the server answers. Without the test on lastPingTime, each further
    // call would send another ping.
    bool quietIn = silence >= limits.keepAliveSeconds && clock - lastPingTime >= limits.keepAliveSeconds;
    if (quietOut || quietIn) {
        SendMessage(Ping{});
        lastPingTime = clock;
    }
}

// Past the bound, a lobby member or session peer gives its connection up. A pending start or
// lobby join has its own time-out instead.
bool SessionClient::ServerFellSilent() {
    if (silence < limits.connectionLostSeconds || pending.kind != Pending::Kind::None) return false;
    if (phase != Phase::InSession && phase != Phase::InLobby) return false;
    // The transport is only closed here; ConnectionEnded, which Update calls on a true result,
    // drops it and reports the loss.
    transport->Close();
    return true;
}

void SessionClient::OnFrame(std::span<const std::uint8_t> frame)
{
    // Any frame counts as a sign of life, before it is known whether it decodes.
    silence = 0;
    std::optional<Message> m = DecodeMessage(frame);
    if (!m) {
        Log(LogLevel::Error, "malformed frame from the session server");
        // This runs inside the transport's Poll, so the transport is closed but not destroyed;
        // Update looks at its state once the poll has returned.
        transport->Close();
        return;
    }
    HandleControl(*m);
}

void SessionClient::HandleControl(Message& m) {
    // Laid out by hand: clang-format 14 cannot lay out a constrained generic lambda in a list.
    // clang-format off
    std::visit(Overloaded{
                   [&](HelloOk&) { greeted = true; },
                   // The server's answer to a keep-alive: its arrival is all it says.
                   [&](Ping&) {},
                   [&](ErrorNotice& notice) {
                       Log(LogLevel::Warning, "the session server closed the connection: " + notice.text);
                       // Only these two codes set a reason of their own. After any other, Update
                       // goes by greeted: ConnectionLost once HelloOk has arrived,
                       // ConnectionFailed before that.
                       if (notice.code == static_cast<std::uint8_t>(CloseCode::ServerFull) ||
                           notice.code == static_cast<std::uint8_t>(CloseCode::ProtocolError))
                           serverRefusal = greeted && phase == Phase::InSession ? ShutdownReason::ConnectionLost
                                                                                : ShutdownReason::ConnectionRefused;
                   },
                   [&](session::SessionList& list) {
                       sessionList.clear();
                       for (const SessionListEntry& e : list.sessions)
                           sessionList.push_back({e.name, e.open, e.playerCount, e.maxPlayers});
                       // The session list doubles as the answer to JoinLobby: the first one to
                       // arrive completes the pending join, and that completion runs before the
                       // list callbacks.
                       if (pending.kind == Pending::Kind::Lobby) {
                           phase = Phase::InLobby;
                           Complete(true, ShutdownReason::Ok);
                       }
                       auto copy = sessionList;
                       Dispatch([&](SessionCallbacks& t) { t.OnSessionListUpdated(*this, copy); });
                   },
                   [&](StartResult& result) { HandleStartResult(result); },
                   [&]<typename M>(M&) requires SessionTraffic<M> { QueueTraffic(m); },
                   [&]<typename M>(M&) requires(ServerBound<M> && !ClientBound<M>) {
                       Log(LogLevel::Error, std::string("a ") + MessageName(M::KIND) +
                                                " frame from the session server, which only clients send");
                       transport->Close();
                   },
                   [&](std::monostate&) {},
               },
               m);
// clang-format on
}

void SessionClient::HandleStartResult(const StartResult& result) {
    // An answer that no start is waiting for changes nothing.
    if (pending.kind != Pending::Kind::Start) return;
    if (result.status != StartStatus::Ok) {
        ShutdownReason reason = ReasonFor(result.status);
        Log(LogLevel::Info, "session start failed: " + std::string(ToString(reason)));
        if (startFromLobby) {
            // The server keeps this peer in its lobby: lists go on arriving and another start may follow.
            phase = Phase::InLobby;
        } else {
            // Inside the transport's own poll: close it now, release it once the poll returns.
            transport->Close();
            releaseTransport = true;
            phase = Phase::Idle;
        }
        Complete(false, reason);
        return;
    }
    if (result.localPlayer == NO_PLAYER || result.localPlayer > MAX_PLAYER_ID) {
        // Every object this peer spawns carries its player id; without one they would collide.
        Log(LogLevel::Error, "the session server's start answer gives this peer no player id");
        // The start stays pending here; ConnectionEnded or the time-out completes it as failed.
        transport->Close();
        return;
    }
    // The phase and the session's data are set before Complete runs, so the completion already
    // finds a running session and may spawn or call.
    phase = Phase::InSession;
    sessionName = startArgs ? startArgs->sessionName : std::string();
    localPlayer = result.localPlayer;
    master = result.master;
    players = result.players;
    sceneAuthority = result.sceneAuthority;
    sceneLoadSeq = result.loadSeq;
    accumulator = 0;
    // A joiner enters the session's current scene on the same path as a later scene change. Placed
    // at the front of the queue, the load starts before any relay is applied, and relays then wait
    // until the scene's objects exist.
    if (!result.sceneName.empty())
        inbound.push_front(SceneLoadStart{result.sceneName, result.loadSeq, result.sceneAuthority});
    Complete(true, ShutdownReason::Ok);
    // Each player in the answer is announced as joined. The loop walks the answer's own list and
    // tests again before each player, because a callback may shut the session down.
    for (PlayerId p : result.players)
        if (phase == Phase::InSession && !shutdownPending)
            Dispatch([&](SessionCallbacks& t) { t.OnPlayerJoined(*this, {p}); });
}

// Session traffic waits for a tick, except calls marked to run on arrival whose object is here.
void SessionClient::QueueTraffic(Message& m) {
    // Traffic that arrives outside a session is dropped.
    if (phase != Phase::InSession) return;
    if (auto* relay = std::get_if<Relay>(&m); relay && !loading) {
        auto& calls = relay->body.calls;
        for (auto it = calls.begin(); it != calls.end();) {
            NetworkedObject* o = FindObject(it->objectId);
            // Call indices start at 1, so entry 0 belongs to call 1. A call that does not qualify,
            // such as index 3 on an object with two calls, stays in the relay and is judged by
            // RunCall at the tick.
            bool now = o && it->callIndex >= 1 && it->callIndex <= o->calls.size() &&
                       o->calls[it->callIndex - 1].options.runOnArrival;
            if (!now) {
                ++it;
                continue;
            }
            CallRecord call = std::move(*it);
            it = calls.erase(it);
            RunCall(*o, call, relay->sender, relay->body.tick);
            if (shutdownPending) return;
        }
        // A relay with nothing left in it is not queued, since any queued message makes the next
        // tick count as busy.
        if (relay->body.Empty()) return;
    }
    // Only a load stops the ticks from draining the queue, so only then is its length limited.
    if (loading && inbound.size() >= limits.maxQueuedDuringLoad) {
        Log(LogLevel::Error, "too much session traffic during a scene load; disconnecting");
        transport->Close();
        return;
    }
    inbound.push_back(std::move(m));
}

void SessionClient::RunTick()
{
    ++tick;
    // After a master change, the remaining ticks of this frame still step the objects and send,
    // but take nothing more from the queue.
    if (!haltedThisFrame)
        ApplyQueued();
    if (phase != Phase::InSession || shutdownPending)
        return;
    // A step may spawn or despawn objects, so the ids are collected first and each is looked up
    // again: an object removed by an earlier step is skipped, and one spawned meanwhile has its
    // first step in the next tick.
    for (ObjectId id : [&] { std::vector<ObjectId> ids; for (auto& [i, o] : objects) ids.push_back(i); return ids; }()) {
        NetworkedObject* o = FindObject(id);
        if (!o || !o->spawned)
            continue;
        Guarded(o->TypeName() + " tick step", [&] { o->NetworkUpdate(); });
        if (shutdownPending)
            return;
    }
    // Comes last, so what the steps wrote and called goes out in the same tick.
    SendPacket();
}

bool SessionClient::ApplyQueued()
{
    // The conditions are tested before each message because applying one can start a scene load,
    // change the master or request a shutdown. What is left stays queued in order.
    while (!inbound.empty() && !loading && !haltedThisFrame && phase == Phase::InSession && !shutdownPending) {
        Message m = std::move(inbound.front());
        inbound.pop_front();
        Apply(m);
    }
    return !inbound.empty();
}

void SessionClient::Apply(Message& m) {
    std::visit(Overloaded{
                   [&](PlayerJoined& j) {
                       // A player already known from the start answer is not entered twice.
                       if (std::find(players.begin(), players.end(), j.player) == players.end())
                           players.push_back(j.player);
                       std::sort(players.begin(), players.end());
                       Dispatch([&](SessionCallbacks& t) { t.OnPlayerJoined(*this, {j.player}); });
                   },
                   [&](PlayerLeft& l) {
                       std::erase(players, l.player);
                       Dispatch([&](SessionCallbacks& t) { t.OnPlayerLeft(*this, {l.player}); });
                   },
                   [&](MasterChanged& mc) {
                       // Nothing more is dispatched this frame, so a rendered frame sees the new master first.
                       master = mc.player;
                       haltedThisFrame = true;
                   },
                   [&](Despawned& d) {
                       if (NetworkedObject* o = FindObject(d.objectId)) DespawnLocally(*o, true);
                   },
                   [&](SceneAuthority& a) {
                       // An authority notice that belongs to another scene load is ignored; it
                       // would name the owner for objects of a different scene.
                       if (a.loadSeq != sceneLoadSeq) return;
                       sceneAuthority = a.player;
                       for (auto& [id, o] : objects) {
                           if (!IsSceneObject(id)) continue;
                           o->stateAuthority = a.player;
                           // Words this peer changed while it had no authority would otherwise go
                           // out as its own writes once it gains it.
                           o->sentBaseline = o->state;
                       }
                   },
                   [&](SceneLoadStart& s) {
                       // The callbacks run while the old scene's objects are still spawned, so
                       // they can still read their state.
                       Dispatch([&](SessionCallbacks& t) { t.OnSceneLoadStart(*this); });
                       if (phase != Phase::InSession || shutdownPending) return;
                       // Scene objects are despawned but not handed to the host for release.
                       // Objects spawned by players stay across the change.
                       for (NetworkedObject* o : Objects())
                           if (IsSceneObject(o->id)) DespawnLocally(*o, false);
                       sceneLoadSeq = s.loadSeq;
                       sceneAuthority = s.authority;
                       // From here ApplyQueued stops, so the messages after this one wait until
                       // FinishSceneLoad clears the mark.
                       loading = Loading{s.name, s.loadSeq};
                       host.BeginSceneLoad(s.name);
                   },
                   [&](Relay& r) { ApplyRelay(r); },
                   // Only session traffic is queued.
                   [&]<typename M>(M&) requires(!SessionTraffic<M> && (ClientBound<M> || ServerBound<M>)){},
                   [&](std::monostate&) {},
               },
               m);
}

void SessionClient::Attach(NetworkedObject& o, ObjectId id, PlayerId authority, PlayerId input, const std::string& prefab)
{
    o.client = this;
    o.id = id;
    o.stateAuthority = authority;
    o.inputAuthority = input;
    o.prefab = prefab;
    o.state.assign(o.stateWords, 0);
    for (PropertyBase* p : o.properties)
        p->CopyBackingTo(o.state.data() + p->offset);
    // Both baselines start equal to the state, so the initial values by themselves cause neither a
    // change callback nor a delta.
    o.renderBaseline = o.state;
    o.sentBaseline = o.state;
    o.spawned = true;
    o.announced = false;
    objects[id] = &o;
}

void SessionClient::ApplyRelay(Relay& r)
{
    // The order within a relay matters: spawns come first so that deltas and calls of the same
    // packet find their objects, and calls come last so that their bodies see the new values.
    for (SpawnRecord& s : r.body.spawns) {
        // A spawn for an id already present is ignored and the existing object stays.
        if (objects.count(s.objectId))
            continue;
        // A peer relays only objects it spawned; the server's own relay (no sender) brings a
        // joiner everyone's. Any other id would take the place of another peer's object or ours.
        PlayerId spawner = SpawnerOf(s.objectId);
        if (IsSceneObject(s.objectId) || spawner == NO_PLAYER || spawner == localPlayer ||
            (r.sender != NO_PLAYER && spawner != r.sender)) {
            Log(LogLevel::Warning, "a spawn relayed from player " + std::to_string(r.sender) + " has the id " +
                                       std::to_string(s.objectId) + " of an object it did not spawn");
            continue;
        }
        NetworkedObject* o = host.CreateReplica(s.prefab);
        if (!o) {
            Log(LogLevel::Warning, "no template \"" + s.prefab + "\" for a spawned networked object");
            continue;
        }
        // Property offsets and call indices carry over only between objects of the same shape.
        // With a state of another length, offsets could point past its end.
        if (o->stateWords != s.state.size() || o->calls.size() != s.decl.calls.size()) {
            Log(LogLevel::Warning, "template \"" + s.prefab + "\" does not match the spawned object's shape");
            host.ReleaseObject(*o);
            continue;
        }
        Attach(*o, s.objectId, SpawnerOf(s.objectId), s.inputAuthority, s.prefab);
        o->announced = true;
        // Replaces the template's values with the spawner's. The render baseline keeps the
        // template's, so the first Render runs the change callbacks of the properties that differ.
        o->state = s.state;
        o->sentBaseline = s.state;
        Guarded(o->TypeName() + " spawned step", [&] { o->Spawned(); });
        if (shutdownPending)
            return;
    }
    for (ObjectId id : r.body.despawns)
        if (NetworkedObject* o = FindObject(id))
            DespawnLocally(*o, true);
    for (const DeltaRecord& d : r.body.deltas) {
        NetworkedObject* o = FindObject(d.objectId);
        // This peer's own objects take no relayed words; the state authority's copy is the one
        // that counts.
        if (!o || o->HasStateAuthority())
            continue;
        for (auto [index, value] : d.words) {
            if (index >= o->state.size())
                continue;
            // The sent baseline follows, so a received word is not sent back if this peer later
            // gains authority. The render baseline does not, which is how Render notices the
            // change.
            o->state[index] = value;
            o->sentBaseline[index] = value;
        }
    }
    for (const CallRecord& c : r.body.calls) {
        if (phase != Phase::InSession || shutdownPending)
            return;
        // A call for an object that is not here is dropped without a log line.
        if (NetworkedObject* o = FindObject(c.objectId))
            RunCall(*o, c, r.sender, r.body.tick);
    }
}

void SessionClient::RunCall(NetworkedObject& o, const CallRecord& call, PlayerId sender, std::uint32_t sentTick)
{
    if (call.callIndex < 1 || call.callIndex > o.calls.size())
        return;
    const auto& entry = o.calls[call.callIndex - 1];
    CallDecl decl{entry.options.sources, entry.options.targets, entry.options.runOnArrival, entry.params};
    // The payload is checked against the declared parameters before anything is decoded, so a body
    // never runs on a payload of the wrong form.
    if (!PayloadMatches(decl, call.payload)) {
        Log(LogLevel::Warning, o.TypeName() + "." + entry.name + " from player " + std::to_string(sender) + " dropped: bad parameters");
        return;
    }
    // The body sees the sender's tick rather than this peer's, and isLocal is false even if the
    // sender is this player.
    Guarded(o.TypeName() + "." + entry.name, [&] { o.RunCall(call.callIndex, call.payload, {{sender}, false, sentTick}); });
}

CallOutcome SessionClient::SubmitCall(NetworkedObject& o, std::uint16_t index, std::vector<std::uint8_t> payload)
{
    // The index comes from the object's own declaration and must be at least 1. Each check below
    // refuses with a log line, and nothing is queued or run before all of them pass.
    const auto& entry = o.calls[index - 1];
    std::string name = o.TypeName() + "." + entry.name;
    if (!IsRunning() || shutdownPending) {
        Log(LogLevel::Warning, name + " refused: not connected to a session");
        return CallOutcome::Refused;
    }
    std::size_t size = CALL_HEADER_BYTES + payload.size();
    if (size > MAX_CALL_BYTES) {
        Log(LogLevel::Warning, name + " refused: " + std::to_string(size) + " bytes, over the limit of " + std::to_string(MAX_CALL_BYTES));
        return CallOutcome::Refused;
    }
    std::uint8_t sources = entry.options.sources;
    // One matching source is enough: a call open to the state authority and the master client may
    // be sent by the master on an object that another player controls.
    bool allowed = (sources & RPC_FROM_ANY_PEER) || ((sources & RPC_FROM_STATE_AUTHORITY) && o.HasStateAuthority()) ||
                   ((sources & RPC_FROM_INPUT_AUTHORITY) && o.HasInputAuthority()) ||
                   ((sources & RPC_FROM_MASTER_CLIENT) && IsMasterClient());
    if (!allowed) {
        Log(LogLevel::Warning, name + " refused: this peer is not among its senders");
        return CallOutcome::Refused;
    }
    CallDecl decl{sources, entry.options.targets, entry.options.runOnArrival, entry.params};
    if (!PayloadMatches(decl, payload)) {
        Log(LogLevel::Warning, name + " refused: a parameter is not valid text");
        return CallOutcome::Refused;
    }
    auto runHere = [&] {
        Guarded(name, [&] { o.RunCall(index, payload, {{localPlayer}, true, tick}); });
    };
    // A call to the state authority runs in one place, either here or at the peer that holds it.
    // It is not run here when it is sent.
    if (entry.options.targets == RpcTargets::StateAuthority) {
        if (o.HasStateAuthority()) {
            runHere();
            return CallOutcome::RanHere;
        }
        outboundCalls.push_back({o.id, index, std::move(payload)});
        return CallOutcome::Sent;
    }
    bool others = players.size() > 1;
    // Queued before the body runs, so calls that the body makes go out after this one. The payload
    // is copied because the local run still needs it, and alone in a session nothing is queued.
    if (others)
        outboundCalls.push_back({o.id, index, payload});
    runHere();
    return others ? CallOutcome::RanHereAndSent : CallOutcome::RanHere;
}

void SessionClient::SendPacket()
{
    Packet p;
    p.body.tick = tick;
    // A spawn record carries the whole state, including what the object wrote since Spawn. Moving
    // the baseline up to it keeps the delta loop below from sending the same words again.
    for (NetworkedObject* o : unannounced) {
        p.body.spawns.push_back({o->id, o->inputAuthority, o->prefab, o->Declaration(), o->state});
        o->sentBaseline = o->state;
        o->announced = true;
    }
    unannounced.clear();
    p.body.despawns = std::move(outboundDespawns);
    outboundDespawns.clear();
    for (auto& [id, o] : objects) {
        if (!o->spawned || !o->announced || !o->HasStateAuthority())
            continue;
        DeltaRecord d{id, {}};
        for (std::size_t w = 0; w < o->state.size(); ++w) {
            // Only the value at the time of sending counts: a word written as 5 and then 7 in one
            // tick goes out once as 7, and one that is back at its old value is not sent.
            if (o->state[w] != o->sentBaseline[w]) {
                d.words.emplace_back(static_cast<std::uint16_t>(w), o->state[w]);
                o->sentBaseline[w] = o->state[w];
            }
        }
        if (!d.words.empty())
            p.body.deltas.push_back(std::move(d));
    }
    p.body.calls = std::move(outboundCalls);
    outboundCalls.clear();
    // With nothing to send, the tick only checks whether a ping is due.
    if (p.body.Empty()) {
        KeepAlive();
        return;
    }
    // A packet over the frame limit goes out as several, calls split in order.
    std::vector<std::uint8_t> frame;
    // Sent directly rather than through SendMessage, because here a frame over the limit is a
    // reason to split and not an error.
    if (AppendFrame(frame, p)) {
        transport->Send(frame);
        lastSendTime = clock;
        return;
    }
    // Spawns, despawns and deltas go first without the calls, so the objects exist when the calls
    // arrive. The calls follow in batches of 100: 250 calls make packets of 100, 100 and 50.
    std::vector<CallRecord> calls = std::move(p.body.calls);
    p.body.calls.clear();
    SendMessage(p);
    Packet part;
    part.body.tick = tick;
    for (CallRecord& c : calls) {
        part.body.calls.push_back(std::move(c));
        if (part.body.calls.size() == 100) {
            SendMessage(part);
            part.body.calls.clear();
        }
    }
    if (!part.body.calls.empty())
        SendMessage(part);
}

void SessionClient::FinishSceneLoad()
{
    // Copied because loading is reset below, before the last use is out of the way.
    Loading l = *loading;
    std::vector<NetworkedObject*> found = host.SceneObjects();
    if (found.size() > MAX_SCENE_OBJECTS) {
        Log(LogLevel::Error, "scene \"" + l.name + "\" has more than " + std::to_string(MAX_SCENE_OBJECTS) + " networked objects");
        // Objects past the limit are cut off and stay unspawned.
        found.resize(MAX_SCENE_OBJECTS);
    }
    LoadDone done{l.loadSeq, {}};
    std::vector<NetworkedObject*> attached;
    for (std::size_t i = 0; i < found.size(); ++i) {
        NetworkedObject* o = found[i];
        if (o->client)
            continue;
        // The id is made from the load's number and the place in the host's list, counting skipped
        // entries. An object has the same id on two peers only if their hosts list the scene's
        // objects in the same order.
        Attach(*o, SceneObjectId(l.loadSeq, static_cast<std::uint32_t>(i)), sceneAuthority, NO_PLAYER, {});
        o->announced = true;
        done.objects.push_back({o->Declaration(), o->state});
        attached.push_back(o);
    }
    // Sent before any Spawned step, so it reports the values the scene set. What the steps write
    // differs from the baseline and follows as deltas from the authority.
    SendMessage(done);
    loading.reset();
    // Runs after all objects are attached, so a Spawned step can already find the others of its
    // scene.
    for (NetworkedObject* o : attached) {
        if (!FindObject(o->id))
            continue;
        Guarded(o->TypeName() + " spawned step", [&] { o->Spawned(); });
        if (shutdownPending)
            return;
    }
    Dispatch([&](SessionCallbacks& t) { t.OnSceneLoadDone(*this); });
}

bool SessionClient::Spawn(NetworkedObject& o, const std::string& prefab, PlayerRef inputAuthority)
{
    if (!IsRunning() || shutdownPending || o.client) {
        Log(LogLevel::Warning, "cannot spawn " + o.TypeName() + (o.client ? ": already spawned" : ": not in a session"));
        return false;
    }
    // The counter only goes up and a despawn gives no number back, so the limit is on spawns made,
    // not on objects alive.
    if (spawnCounter >= 0xFFFF || prefab.size() > MAX_PREFAB_NAME_BYTES) {
        Log(LogLevel::Warning, "cannot spawn " + o.TypeName() + ": spawn limit or template name length reached");
        return false;
    }
    // Input authority may be left open or given to this peer's own player, not to another.
    if (inputAuthority.IsValid() && inputAuthority.id != localPlayer) {
        Log(LogLevel::Warning, "cannot spawn " + o.TypeName() + ": player " + inputAuthority.ToString() + " is not this peer's player");
        return false;
    }
    Attach(o, SpawnedObjectId(localPlayer, ++spawnCounter), localPlayer, inputAuthority.id, prefab);
    // The other peers hear of the object at the next SendPacket, which takes in whatever the
    // Spawned step below writes. A step that throws is logged and the spawn still counts.
    unannounced.push_back(&o);
    Guarded(o.TypeName() + " spawned step", [&] { o.Spawned(); });
    return true;
}

void SessionClient::Despawn(NetworkedObject& o)
{
    if (o.client != this || IsSceneObject(o.id) || o.stateAuthority != localPlayer) {
        Log(LogLevel::Warning, "cannot despawn " + o.TypeName() + ": not spawned by this peer");
        return;
    }
    // An object spawned and despawned before a packet went out was never announced, so peers are
    // told nothing about it.
    if (o.announced)
        outboundDespawns.push_back(o.id);
    DespawnLocally(o, true);
}

void SessionClient::DespawnLocally(NetworkedObject& o, bool release)
{
    if (!o.spawned || o.client != this)
        return;
    // The step runs while the object is still spawned, so it can read its properties one last
    // time.
    Guarded(o.TypeName() + " despawned step", [&] { o.Despawned(); });
    // The last networked values become the backing values, which stay readable after the despawn.
    for (PropertyBase* p : o.properties)
        p->CopyStateToBacking(o.state.data() + p->offset);
    o.spawned = false;
    objects.erase(o.id);
    std::erase(unannounced, &o);
    o.client = nullptr;
    // Comes last because the host may destroy the object, so nothing may touch it afterwards.
    // Scene objects are left to their scene.
    if (release && !IsSceneObject(o.id))
        host.ReleaseObject(o);
}

void SessionClient::Forget(NetworkedObject& o)
{
    // The object is being destroyed while spawned: no steps run, peers are told if it was ours.
    if (o.announced && !IsSceneObject(o.id) && o.stateAuthority == localPlayer && IsRunning())
        outboundDespawns.push_back(o.id);
    // Removed from both containers, so that no later loop reaches the destroyed object.
    objects.erase(o.id);
    std::erase(unannounced, &o);
    o.client = nullptr;
    o.spawned = false;
}

bool SessionClient::LoadScene(const std::string& sceneName)
{
    if (!IsMasterClient() || shutdownPending || sceneName.empty() || sceneName.size() > MAX_SCENE_NAME_BYTES) {
        Log(LogLevel::Warning, "scene load for all peers refused: only the master client loads scenes");
        return false;
    }
    // What this peer wrote and called so far goes out ahead of the scene change. Nothing loads
    // here yet: this peer, too, begins its load when it applies a SceneLoadStart.
    SendPacket();
    SendMessage(session::LoadScene{sceneName});
    return true;
}

bool SessionClient::SetSessionFlags(bool visible, bool open)
{
    if (!IsMasterClient() || shutdownPending) {
        Log(LogLevel::Warning, "session flags refused: only the master client sets them");
        return false;
    }
    SendMessage(session::SetSessionFlags{visible, open});
    return true;
}

void SessionClient::Render()
{
    if (phase != Phase::InSession || shutdownPending)
        return;
    // Change callbacks and render steps may despawn objects, so both loops go by id and look each
    // object up again.
    std::vector<ObjectId> ids;
    for (auto& [id, o] : objects)
        ids.push_back(id);
    for (ObjectId id : ids) {
        NetworkedObject* o = FindObject(id);
        if (!o || !o->spawned)
            continue;
        for (PropertyBase* p : o->properties) {
            auto begin = o->state.begin() + p->offset;
            auto base = o->renderBaseline.begin() + p->offset;
            // Compared with the last rendered frame, not the last tick: several changes between
            // two frames give one callback, and a value that came back to where it was gives none.
            // This peer's own writes count as well.
            if (std::equal(begin, begin + p->words, base))
                continue;
            // The baseline moves before the callback, so a write to the same property inside it is
            // noticed by the next Render instead of being lost.
            std::copy(begin, begin + p->words, base);
            if (!p->onChanged)
                continue;
            Guarded(o->TypeName() + "." + p->name + " change callback", [&] { p->onChanged(); });
            // The callback may have despawned this object, and then its remaining properties must
            // not be reported.
            if (!FindObject(id) || shutdownPending)
                break;
        }
    }
    // A second pass, so that each render step runs after the change callbacks of all objects.
    for (ObjectId id : ids) {
        NetworkedObject* o = FindObject(id);
        if (!o || !o->spawned || shutdownPending)
            continue;
        Guarded(o->TypeName() + " render step", [&] { o->NetworkRender(); });
    }
}

// Returns true if a running session or lobby was lost, in which case the shutdown waits for the
// next Update. A failed pending operation is reported at once and leaves the client idle, ready
// for another attempt.
bool SessionClient::ConnectionEnded(ShutdownReason reason, const std::string& why) {
    transport.reset();
    if (pending.kind != Pending::Kind::None) {
        // Read before Complete runs, since the completion may open a new connection and that
        // resets greeted.
        bool neverConnected = !greeted;
        Log(LogLevel::Warning, "session connection failed: " + why);
        phase = Phase::Idle;
        Complete(false, reason);
        if (neverConnected)
            Dispatch([&](SessionCallbacks& t) { t.OnConnectFailed(*this, reason); });
        return false;
    }
    if (phase == Phase::InSession || phase == Phase::InLobby) {
        Log(LogLevel::Warning, "disconnected from the session server: " + why);
        Dispatch([&](SessionCallbacks& t) { t.OnDisconnectedFromServer(*this, reason); });
        // A callback may already have asked for a shutdown with a reason of its own; that one
        // stands.
        if (!shutdownPending)
            shutdownPending = ShutdownReason::ConnectionLost;
        return true;
    }
    return false;
}

void SessionClient::FinishShutdown()
{
    // Must be called only while shutdownPending is set.
    ShutdownReason reason = *shutdownPending;
    shutdownPending.reset();
    if (transport) {
        // A last poll lets the transport finish writing what is queued; whatever arrives is dropped.
        transport->Poll([](std::span<const std::uint8_t>) {});
        transport->Close();
    }
    transport.reset();
    // This phase is final: StartGame and JoinSessionLobby refuse from here on, so a new session
    // needs a new client.
    phase = Phase::ShutDown;
    inbound.clear();
    loading.reset();
    if (pending.kind != Pending::Kind::None)
        Complete(false, reason);
    Log(LogLevel::Info, std::string("session runner shut down: ") + ToString(reason));
    // The callbacks run while the objects are still spawned and can read the final state; the loop
    // after it despawns them all, other peers' replicas included.
    Dispatch([&](SessionCallbacks& t) { t.OnShutdown(*this, reason); });
    for (NetworkedObject* o : Objects())
        DespawnLocally(*o, true);
    players.clear();
}

} // namespace zuv::session
