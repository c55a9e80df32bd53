// Session server figures: the round trip of a remote call between two peers through zuv-sessiond
// on 127.0.0.1, alone and beside busy sessions, and how many four-player sessions with match-like
// traffic (each player one packet a second: a state write and a call to every peer, so a session
// relays four plays a second where a table plays about one card a second) the server carries on one
// core, pinned there, while the round trip of a remote call beside them stays under 1 ms at p99:
// first with every packet's receiving end on the server's core too, as 127.0.0.1 does by default,
// then, where this process may steer the loopback's receive work, with it on the load's CPUs.
#include "Session/Protocol/Messages.h"
#include "Tools/zuv-sessiond/DaemonProcess.h"

#include <asio.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace zuv::session;
using Clock = std::chrono::steady_clock;

// Stamps come from a steady clock and are compared only within this process, so a receiver on any
// thread can subtract a sender's stamp directly.
std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Describes the object every simulated player spawns. Its one remote call takes two Ints, which
// are the two halves of the time stamp made by StampPayload, so the two must change together.
TypeDecl BenchDecl()
{
    return {"BenchToken", 2, {{RPC_FROM_ANY_PEER, RpcTargets::AllPeers, false, {ParamType::Int, ParamType::Int}}}};
}

// Splits the 64-bit stamp into two 32-bit Ints, low half first. For 5,000,000,000 ns the low half
// is 705,032,704 and the high half is 1.
std::vector<std::uint8_t> StampPayload(std::int64_t ns)
{
    std::vector<std::uint8_t> out;
    WireWriter w(out);
    w.I32(static_cast<std::int32_t>(ns & 0xFFFFFFFF));
    w.I32(static_cast<std::int32_t>(ns >> 32));
    return out;
}

// Reads the halves in the order StampPayload wrote them. They are read as unsigned because a low
// half with its top bit set would otherwise spread its sign over the high half when the two are
// joined.
std::int64_t ReadStamp(const std::vector<std::uint8_t>& payload)
{
    WireReader r(payload);
    std::uint64_t lo = r.U32();
    std::uint64_t hi = r.U32();
    return static_cast<std::int64_t>((hi << 32) | lo);
}

// One simulated player: joins its session, spawns one object, then sends match-like traffic.
struct BenchClient {
    explicit BenchClient(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    std::array<std::uint8_t, 8192> buffer{};
    FrameDecoder decoder;
    // New bytes gather in pending while writing belongs to the running async_write, whose buffer
    // must not change until its handler runs.
    std::vector<std::uint8_t> pending, writing;
    bool writeActive = false;
    PlayerId player = NO_PLAYER;
    // True once the session is joined and the spawn is queued, until the connection fails. The
    // tick skips clients that are not ready.
    bool ready = false;
    int index = 0;
};

// What the simulated players send once in their session: match-like traffic (every player a packet
// a second), a card table's (the player on turn plays a card a second: a state write and a call to
// every peer; the others send nothing, since hearing the plays keeps their link alive), only the
// keep-alive of a quiet session (a ping every KEEP_ALIVE_SECONDS, answered by the server), or nothing.
enum class Traffic { Match, CardTable, KeepAliveOnly, Silent };

// A share of the load on its own thread and io_context.
class LoadShard {
public:
    explicit LoadShard(std::uint16_t port, Traffic traffic = Traffic::Match)
        : port(port), traffic(traffic), timer(io) {}

    void AddSessions(int first, int count)
    {
        asio::post(io, [this, first, count] {
            for (int s = first; s < first + count; ++s)
                for (int p = 0; p < 4; ++p)
                    Connect(s, p);
        });
    }
    void Run()
    {
        thread = std::thread([this] {
            auto guard = asio::make_work_guard(io);
            ScheduleTick();
            io.run();
        });
    }
    void Stop()
    {
        io.stop();
        if (thread.joinable())
            thread.join();
    }
    // Delays (ns) seen since the last call, and how many clients are in their session.
    std::vector<std::int64_t> TakeDelays()
    {
        std::lock_guard lock(mutex);
        return std::exchange(delays, {});
    }
    void SetMeasuring(bool on) { measuring = on; }
    // Match traffic only: this many players in a thousand send twice a second instead of once.
    void SetExtraPermille(int permille) { extraPermille = permille; }
    int Ready() const { return readyCount.load(); }
    int Failed() const { return failedCount.load(); }
    // Ping answers received and their bytes, since the start.
    long PingsReceived() const { return pingsReceived.load(); }

private:
    void Connect(int session, int seat)
    {
        auto c = std::make_shared<BenchClient>(io);
        c->index = session * 4 + seat;
        // Each player's sends fall at its own phase of the second, as real players' do.
        buckets[static_cast<std::size_t>(c->index) * 7919 % buckets.size()].push_back(c);
        c->socket.async_connect({asio::ip::make_address("127.0.0.1"), port}, [this, c, session](asio::error_code ec) {
            if (ec) {
                ++failedCount;
                return;
            }
            c->socket.set_option(asio::ip::tcp::no_delay(true));
            std::vector<std::uint8_t> out;
            AppendFrame(out, Hello{});
            AppendFrame(out, StartSession{"bench-" + std::to_string(session), 4, true, false});
            Send(c, out);
            Read(c);
        });
    }
    void Send(const std::shared_ptr<BenchClient>& c, const std::vector<std::uint8_t>& bytes)
    {
        c->pending.insert(c->pending.end(), bytes.begin(), bytes.end());
        Flush(c);
    }
    void Flush(const std::shared_ptr<BenchClient>& c)
    {
        if (c->writeActive || c->pending.empty())
            return;
        c->writing.swap(c->pending);
        c->pending.clear();
        c->writeActive = true;
        asio::async_write(c->socket, asio::buffer(c->writing), [this, c](asio::error_code ec, std::size_t) {
            c->writeActive = false;
            c->writing.clear();
            if (!ec)
                Flush(c);
        });
    }
    void Read(const std::shared_ptr<BenchClient>& c)
    {
        c->socket.async_read_some(asio::buffer(c->buffer), [this, c](asio::error_code ec, std::size_t n) {
            if (ec) {
                if (c->ready)
                    --readyCount;
                c->ready = false;
                ++failedCount;
                return;
            }
            c->decoder.Feed(std::span(c->buffer.data(), n));
            std::span<const std::uint8_t> frame;
            std::int64_t now = NowNs();
            while (c->decoder.Next(frame) == FrameDecoder::Result::Frame) {
                if (frame[0] == Ping::KIND) {
                    ++pingsReceived;
                } else if (frame[0] == Relay::KIND) {
                    auto m = DecodeMessage(frame);
                    if (!m || !measuring)
                        continue;
                    std::lock_guard lock(mutex);
                    for (const CallRecord& call : std::get<Relay>(*m).body.calls)
                        delays.push_back(now - ReadStamp(call.payload));
                } else if (frame[0] == StartResult::KIND) {
                    auto m = DecodeMessage(frame);
                    if (!m || std::get<StartResult>(*m).status != StartStatus::Ok) {
                        ++failedCount;
                        continue;
                    }
                    c->player = std::get<StartResult>(*m).localPlayer;
                    Packet spawn;
                    spawn.body.spawns.push_back({SpawnedObjectId(c->player, 1), c->player, "BenchToken", BenchDecl(), {0, 0}});
                    std::vector<std::uint8_t> out;
                    AppendFrame(out, spawn);
                    Send(c, out);
                    c->ready = true;
                    ++readyCount;
                }
            }
            Read(c);
        });
    }
    void ScheduleTick()
    {
        next += std::chrono::milliseconds(1);
        timer.expires_at(next);
        timer.async_wait([this](asio::error_code ec) {
            if (ec)
                return;
            ++tick;
            // Match-like: each player sends once a second a write and a call to every peer.
            std::vector<std::uint8_t> out;
            const auto keepAliveTicks = static_cast<std::uint32_t>(KEEP_ALIVE_SECONDS * 1000);
            // Players picked for a heavier load send a second packet half a second after their first.
            const int extra = extraPermille.load();
            if (traffic == Traffic::Match && extra > 0)
                for (auto& c : buckets[(tick + buckets.size() / 2) % buckets.size()])
                    if (c->ready && static_cast<int>(static_cast<std::uint32_t>(c->index) * 7u % 1000u) < extra)
                        SendPlay(c, out);
            for (auto& c : buckets[tick % buckets.size()]) {
                if (!c->ready || traffic == Traffic::Silent) continue;
                if (traffic == Traffic::KeepAliveOnly) {
                    if ((tick / buckets.size()) % (keepAliveTicks / buckets.size()) == 0) {
                        out.clear();
                        AppendFrame(out, Ping{});
                        Send(c, out);
                    }
                    continue;
                }
                // Seats take turns, a turn a second, each table at its own point in the round.
                const auto table = static_cast<std::uint32_t>(c->index / 4), seat = static_cast<std::uint32_t>(c->index % 4);
                if (traffic == Traffic::CardTable && (tick / buckets.size() + table) % 4 != seat)
                    continue;
                SendPlay(c, out);
            }
            ScheduleTick();
        });
    }
    // A state write and a call to every peer, stamped with the time it is sent.
    void SendPlay(const std::shared_ptr<BenchClient>& c, std::vector<std::uint8_t>& out) {
        Packet p;
        p.body.tick = tick;
        ObjectId id = SpawnedObjectId(c->player, 1);
        p.body.deltas.push_back({id, {{0, static_cast<std::int32_t>(tick)}}});
        p.body.calls.push_back({id, 1, StampPayload(NowNs())});
        out.clear();
        AppendFrame(out, p);
        Send(c, out);
    }

    std::uint16_t port;
    Traffic traffic;
    asio::io_context io{1};
    asio::steady_timer timer;
    std::thread thread;
    std::array<std::vector<std::shared_ptr<BenchClient>>, 1000> buckets;
    std::uint32_t tick = 0;
    Clock::time_point next = Clock::now();
    std::mutex mutex;
    std::vector<std::int64_t> delays;
    std::atomic<bool> measuring{false};
    std::atomic<int> extraPermille{0};
    std::atomic<int> readyCount{0};
    std::atomic<int> failedCount{0};
    std::atomic<long> pingsReceived{0};
};

// Sorts v in place and converts nanoseconds to milliseconds; an empty list gives 0. With 3000
// samples the median is index 1500 and p99 is index 2970. The min keeps a q of 1 on the last
// element.
double Percentile(std::vector<std::int64_t>& v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    return static_cast<double>(v[i]) / 1e6;
}

// Two peers in a session of their own play ping-pong with a remote call; blocking sockets on this thread.
struct RttPair {
    // Sets up a completely before b connects, both under the same session name. Each socket waits
    // for its StartResult because the id of the object it spawns depends on the player number in
    // it.
    explicit RttPair(std::uint16_t port, const std::string& name) : a(io), b(io)
    {
        for (auto* s : {&a, &b}) {
            s->connect({asio::ip::make_address("127.0.0.1"), port});
            s->set_option(asio::ip::tcp::no_delay(true));
            std::vector<std::uint8_t> out;
            AppendFrame(out, Hello{});
            AppendFrame(out, StartSession{name, 2, true, false});
            asio::write(*s, asio::buffer(out));
            auto r = Await(*s, StartResult::KIND);
            PlayerId player = r ? std::get<StartResult>(*r).localPlayer : 0;
            (s == &a ? idA : idB) = SpawnedObjectId(player, 1);
            Packet spawn;
            spawn.body.spawns.push_back({SpawnedObjectId(player, 1), player, "BenchToken", BenchDecl(), {0, 0}});
            out.clear();
            AppendFrame(out, spawn);
            asio::write(*s, asio::buffer(out));
        }
        // Takes b's spawn out of a's stream; otherwise the first round trip would accept that
        // relay as its answer.
        Await(a, Relay::KIND);  // b's spawn
    }
    std::optional<Message> Await(asio::ip::tcp::socket& s, std::uint8_t kind)
    {
        // s must be this pair's own a or b, since its address selects the decoder. Frames of other
        // kinds are dropped, while frames behind the matching one stay in the decoder for the next
        // call.
        FrameDecoder& d = &s == &a ? da : db;
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            std::span<const std::uint8_t> frame;
            while (d.Next(frame) == FrameDecoder::Result::Frame)
                if (frame[0] == kind)
                    return DecodeMessage(frame);
            std::uint8_t buf[4096];
            pollfd p{s.native_handle(), POLLIN, 0};
            // Waits in slices of 100 ms, so the 5 second deadline is still checked when nothing
            // arrives.
            if (poll(&p, 1, 100) <= 0)
                continue;
            asio::error_code ec;
            std::size_t n = s.read_some(asio::buffer(buf), ec);
            if (ec)
                return std::nullopt;
            d.Feed(std::span(buf, n));
        }
        return std::nullopt;
    }
    void Call(asio::ip::tcp::socket& s, ObjectId id)
    {
        Packet p;
        p.body.calls.push_back({id, 1, StampPayload(NowNs())});
        std::vector<std::uint8_t> out;
        AppendFrame(out, p);
        asio::write(s, asio::buffer(out));
    }
    // Median and p99 in milliseconds of n round trips a -> b -> a.
    std::pair<double, double> Measure(int n)
    {
        std::vector<std::int64_t> rtts;
        for (int i = 0; i < n; ++i) {
            // Only one call is under way at a time, and b answers after it has received a's, so a
            // sample covers two passes through the server.
            std::int64_t start = NowNs();
            Call(a, idA);
            // A timeout or closed connection ends the series early, and the figures then come from
            // the rounds completed so far.
            if (!Await(b, Relay::KIND))
                break;
            Call(b, idB);
            if (!Await(a, Relay::KIND))
                break;
            rtts.push_back(NowNs() - start);
        }
        return {Percentile(rtts, 0.5), Percentile(rtts, 0.99)};
    }
    // Needed to construct the sockets; it is never run, because this pair uses blocking calls
    // only.
    asio::io_context io;
    asio::ip::tcp::socket a, b;
    FrameDecoder da, db;
    ObjectId idA = 0, idB = 0;
};

double OwnCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Raises this process's descriptor limit (its children inherit it) to want where allowed, the hard
// limit too when privileged; returns the soft limit now in force.
long RaiseDescriptors(long want)
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return 0;
    auto wanted = static_cast<rlim_t>(want);
    if (r.rlim_max < wanted) {
        rlimit raised{wanted, wanted};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return want;
    }
    if (r.rlim_cur < wanted) {
        rlimit raised{std::min(r.rlim_max, wanted), r.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            r = raised;
    }
    return static_cast<long>(std::min<rlim_t>(r.rlim_cur, 1u << 30));
}

// The server gets a core of its own (the last CPU this process may use, its hyperthread siblings
// left idle) and everything here the other CPUs, so its figures are one core's and the load does
// not queue behind it. That takes room for the load's threads and the timed pair beside it; with
// less, or with ZUV_BENCH_PIN=0 (a machine busy with other work), nothing is pinned.
struct CpuPlan {
    int serverCpu = -1;
    cpu_set_t others{};
};

// The CPUs sharing a core with `cpu`, itself among them, as the kernel lists them ("2,18", "4-5").
std::vector<int> CoreSiblings(int cpu) {
    std::vector<int> out{cpu};
    std::ifstream in("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list");
    std::string list;
    if (!std::getline(in, list)) return out;
    std::stringstream ranges(list);
    for (std::string range; std::getline(ranges, range, ',');) {
        const auto dash = range.find('-');
        const int first = std::atoi(range.c_str());
        const int last = dash == std::string::npos ? first : std::atoi(range.c_str() + dash + 1);
        for (int c = first; c <= last && c >= 0 && c < CPU_SETSIZE; ++c) out.push_back(c);
    }
    return out;
}

CpuPlan PlanCpus(int loadThreads) {
    CpuPlan plan;
    if (const char* pin = std::getenv("ZUV_BENCH_PIN"); pin && std::string(pin) == "0") return plan;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return plan;
    int server = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) server = cpu;
    cpu_set_t others = allowed;
    for (int sibling : CoreSiblings(server)) CPU_CLR(sibling, &others);
    if (server < 0 || CPU_COUNT(&others) < loadThreads + 1) return plan;
    plan.serverCpu = server;
    plan.others = others;
    sched_setaffinity(0, sizeof plan.others, &plan.others);  // threads started later inherit it
    return plan;
}

void PinServer(const CpuPlan& plan, const DaemonProcess& daemon)
{
    if (plan.serverCpu < 0 || !daemon.Ready())
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(plan.serverCpu, &one);
    sched_setaffinity(daemon.Pid(), sizeof one, &one);
}

bool WaitReady(std::vector<std::unique_ptr<LoadShard>>& shards, int clients, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        int ready = 0, failed = 0;
        for (auto& s : shards)
            ready += s->Ready(), failed += s->Failed();
        // Readiness is tested before failure, so enough joined clients count as success even if
        // others failed. Otherwise a single failure ends the wait at once, and since failures are
        // never reset it also affects later calls.
        if (ready >= clients)
            return true;
        if (failed > 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// What liveness costs: a fresh server holds 1,000 four-player sessions whose players either only
// keep their quiet session alive or have gone silent (a dead link, its seat kept for the grace).
void Liveness(const CpuPlan& plan) {
    const int SESSIONS = 1000, SHARDS = 3;
    std::printf(
        "\nliveness: %d four-player sessions (%d connections) on a fresh server; seat grace %.0f s, keep-alive %.0f "
        "s\n",
        SESSIONS, SESSIONS * 4, SEAT_GRACE_SECONDS, KEEP_ALIVE_SECONDS);
    std::printf("%-34s %12s %14s %22s\n", "players", "server CPU", "RSS / conn", "liveness bytes / session");
    for (Traffic traffic : {Traffic::KeepAliveOnly, Traffic::Silent}) {
        DaemonProcess daemon;
        if (!daemon.Ready()) return;
        PinServer(plan, daemon);
        long baseRss = daemon.RssKb();
        std::vector<std::unique_ptr<LoadShard>> shards;
        for (int i = 0; i < SHARDS; ++i) {
            shards.push_back(std::make_unique<LoadShard>(daemon.Port(), traffic));
            shards.back()->Run();
        }
        for (int s = 0; s < SESSIONS; ++s) shards[static_cast<std::size_t>(s % SHARDS)]->AddSessions(s, 1);
        if (!WaitReady(shards, SESSIONS * 4, 20)) {
            std::printf("could not bring up %d sessions\n", SESSIONS);
            for (auto& s : shards) s->Stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto pings = [&] {
            long n = 0;
            for (auto& s : shards) n += s->PingsReceived();
            return n;
        };
        long pings0 = pings();
        double cpu0 = daemon.CpuSeconds();
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(6));
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        double cpu = (daemon.CpuSeconds() - cpu0) / seconds;
        // Every answer is a 5-byte frame down for a 5-byte ping up.
        double bytes = static_cast<double>(pings() - pings0) * 10 / seconds / SESSIONS;
        long rss = daemon.RssKb();
        std::printf(
            "%-34s %11.1f%% %10.2f KiB %15.1f B/s\n",
            traffic == Traffic::Silent ? "silent (link dead, seat held)" : "quiet (keep-alive and answers only)",
            cpu * 100, static_cast<double>(rss - baseRss) / (SESSIONS * 4), bytes);
        for (auto& s : shards) s->Stop();
        daemon.Stop();
    }
    std::printf(
        "(a peer pings only after %.0f s in which it sent or heard nothing, so a session's liveness traffic is at most "
        "the\n"
        " quiet figure, %.0f B/s, and less while its players send)\n",
        KEEP_ALIVE_SECONDS, 4 * 10 / KEEP_ALIVE_SECONDS);
}

// Receive packet steering of the loopback device: which CPUs take in what arrives on 127.0.0.1. By
// default the sending CPU does, so each packet the server sends is also received, and its reader
// woken, on the server's own core: work a network card's receive queues give to other CPUs (and
// that, for a real player, is done on the player's machine). Set for the rows that ask for it where
// this process may write the setting, and put back as it was, on a signal too.
class LoopbackSteering {
public:
    explicit LoopbackSteering(const cpu_set_t& cpus) {
        const std::string old = Read();
        if (old.empty() || old.size() >= sizeof saved) {
            why = std::string("cannot read ") + PATH;
            return;
        }
        const std::string mask = Mask(cpus);
        if (!Write(mask.c_str(), mask.size()) || Bare(Read()) != Bare(mask)) {
            Write(old.c_str(), old.size());
            why = std::string("cannot write ") + PATH + " (needs root, and /sys mounted writable)";
            return;
        }
        savedLength = old.size();
        old.copy(saved, savedLength);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, RestoreAndDie);
        active = true;
    }
    ~LoopbackSteering() {
        if (!active) return;
        Write(saved, savedLength);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    }
    LoopbackSteering(const LoopbackSteering&) = delete;
    LoopbackSteering& operator=(const LoopbackSteering&) = delete;

    bool Active() const { return active; }
    const std::string& WhyNot() const { return why; }
    // The kernel's form: hexadecimal words of 32 CPUs, highest first, comma-separated.
    static std::string Mask(const cpu_set_t& cpus) {
        int highest = 0;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &cpus)) highest = c;
        std::string out;
        for (int word = highest / 32; word >= 0; --word) {
            std::uint32_t bits = 0;
            for (int b = 0; b < 32; ++b)
                if (CPU_ISSET(word * 32 + b, &cpus)) bits |= 1u << b;
            char text[10];
            std::snprintf(text, sizeof text, "%08x", bits);
            out += text;
            if (word > 0) out += ',';
        }
        return out;
    }

private:
    static constexpr const char* PATH = "/sys/class/net/lo/queues/rx-0/rps_cpus";
    // Only calls a signal handler may make.
    static bool Write(const char* text, std::size_t length) {
        int fd = open(PATH, O_WRONLY);
        if (fd < 0) return false;
        bool ok = write(fd, text, length) == static_cast<ssize_t>(length);
        close(fd);
        return ok;
    }
    // The mask without its commas and leading zeros, as the kernel reads back a shorter form.
    static std::string Bare(std::string mask) {
        std::erase(mask, ',');
        mask.erase(0, std::min(mask.find_first_not_of('0'), mask.size()));
        return mask;
    }
    static std::string Read() {
        std::ifstream in(PATH);
        std::string now;
        std::getline(in, now);
        return now;
    }
    static void RestoreAndDie(int sig) {
        Write(saved, savedLength);
        signal(sig, SIG_DFL);
        raise(sig);
    }
    static inline char saved[256]{};
    static inline std::size_t savedLength = 0;
    bool active = false;
    std::string why;
};

} // namespace

struct Row {
    double relayP50 = 0, relayP99 = 0, callP50 = 0, callP99 = 0, serverCpu = 0, loadCpu = 0;
    long rss = 0;
};

// Two seconds of the load's relay delays and both processes' CPU, then the round trip of a remote
// call between two more peers beside it.
Row MeasureRow(const DaemonProcess& daemon, std::vector<std::unique_ptr<LoadShard>>& shards, const std::string& pairName)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    for (auto& s : shards) {
        s->TakeDelays();
        s->SetMeasuring(true);
    }
    Row row;
    double cpu0 = daemon.CpuSeconds(), loadCpu0 = OwnCpuSeconds();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double window = std::chrono::duration<double>(Clock::now() - t0).count();
    row.serverCpu = (daemon.CpuSeconds() - cpu0) / window;
    row.loadCpu = (OwnCpuSeconds() - loadCpu0) / window;
    std::vector<std::int64_t> all;
    for (auto& s : shards) {
        s->SetMeasuring(false);
        auto d = s->TakeDelays();
        all.insert(all.end(), d.begin(), d.end());
    }
    row.rss = daemon.RssKb();
    RttPair pair(daemon.Port(), pairName);
    pair.Measure(200);
    std::tie(row.callP50, row.callP99) = pair.Measure(3000);
    row.relayP50 = Percentile(all, 0.5);
    row.relayP99 = Percentile(all, 0.99);
    return row;
}

void PrintHeader()
{
    std::printf("%9s %12s %10s %10s %10s %10s %11s %9s %11s %14s\n", "sessions", "connections", "relay p50", "relay p99",
                "call p50", "call p99", "server CPU", "load CPU", "server RSS", "RSS / session");
}

// The first column is the sessions whose traffic the row carries, marked where fewer sessions carry it.
void PrintRow(int sessions, const Row& row, long baseRss, int trafficOf = 0) {
    std::string label = std::to_string(trafficOf > 0 ? trafficOf : sessions) + (trafficOf > 0 ? "*" : "");
    std::printf("%9s %12d %7.3f ms %7.3f ms %7.3f ms %7.3f ms %10.0f%% %8.0f%% %7ld KiB %10.1f KiB\n", label.c_str(),
                sessions * 4, row.relayP50, row.relayP99, row.callP50, row.callP99, row.serverCpu * 100,
                row.loadCpu * 100, row.rss, static_cast<double>(row.rss - baseRss) / sessions);
}

std::vector<std::unique_ptr<LoadShard>> StartShards(std::uint16_t port, Traffic traffic, int count)
{
    std::vector<std::unique_ptr<LoadShard>> shards;
    for (int i = 0; i < count; ++i) {
        shards.push_back(std::make_unique<LoadShard>(port, traffic));
        shards.back()->Run();
    }
    return shards;
}

void AddSessions(std::vector<std::unique_ptr<LoadShard>>& shards, int first, int count)
{
    for (int s = first; s < first + count; ++s)
        shards[static_cast<std::size_t>(s) % shards.size()]->AddSessions(s, 1);
}

void StopShards(std::vector<std::unique_ptr<LoadShard>>& shards)
{
    for (auto& s : shards)
        s->Stop();
    shards.clear();  // their sockets too
}

int main()
{
    signal(SIGPIPE, SIG_IGN);
    const int MAX_SESSIONS = 6000;
    // Every player is a socket here and a connection there, which keeps a tenth of its limit spare.
    auto descriptorsFor = [](int sessions) { return static_cast<long>(sessions) * 4 * 10 / 9 + 256; };
    long descriptors = RaiseDescriptors(descriptorsFor(MAX_SESSIONS));
    const int SHARDS = 4;  // load threads
    CpuPlan plan = PlanCpus(SHARDS);
    DaemonProcess daemon(std::vector<std::string>{"--max-connections", std::to_string(MAX_SESSIONS * 4 + 64)});
    if (!daemon.Ready()) {
        std::printf("zuv-sessiond did not start\n");
        return 1;
    }
    PinServer(plan, daemon);
    if (plan.serverCpu >= 0)
        std::printf("server: zuv-sessiond on 127.0.0.1:%u, one event loop pinned to CPU %d, the load on the other %d\n",
                    daemon.Port(), plan.serverCpu, CPU_COUNT(&plan.others));
    else
        std::printf("server: zuv-sessiond on 127.0.0.1:%u, one event loop (one core), not pinned\n",
                    daemon.Port());
    long baseRss = daemon.RssKb();

    {
        RttPair pair(daemon.Port(), "rtt-alone");
        pair.Measure(200);
        auto [median, p99] = pair.Measure(3000);
        std::printf("remote call round trip, 2 peers, 1 session:            median %.3f ms  p99 %.3f ms\n", median, p99);
    }

    auto shards = StartShards(daemon.Port(), Traffic::Match, SHARDS);
    std::printf("\nfour-player sessions, each player sending a state write and a call to every peer once a second;\n"
                "call round trip: two more peers in a session of their own, as above, beside them:\n");
    PrintHeader();
    int sessions = 0, previous = 0;
    int best = 0, underOneMs = 0, skipped = 0;
    bool callUnderOneMs = true;
    // Where the descriptor limit stops short of a step, the most sessions it allows are measured first.
    int mostSessions = 0;
    while (mostSessions < MAX_SESSIONS && descriptorsFor(mostSessions + 100) <= descriptors)
        mostSessions += 100;
    std::vector<int> targets;
    for (int step : {500, 1000, 2000, 3000, 4000, 5000, 6000}) {
        if (step > mostSessions && (targets.empty() || targets.back() < mostSessions))
            targets.push_back(mostSessions);
        targets.push_back(step);
    }
    for (int target : targets) {
        if (descriptorsFor(target) > descriptors) {
            std::printf("%9d  skipped: the server needs %ld descriptors (a tenth of them spare), the hard limit is %ld "
                        "and raising it takes CAP_SYS_RESOURCE\n",
                        target, descriptorsFor(target), descriptors);
            skipped = target;
            break;
        }
        AddSessions(shards, sessions, target - sessions);
        previous = sessions;
        sessions = target;
        if (!WaitReady(shards, sessions * 4, 30)) {
            std::printf("%9d  could not connect every player (file descriptors, ports or server refused)\n", sessions);
            sessions = previous;
            break;
        }
        Row row = MeasureRow(daemon, shards, "rtt-" + std::to_string(sessions));
        PrintRow(sessions, row, baseRss);
        if (row.relayP99 < 5.0 && best == previous)
            best = sessions;
        callUnderOneMs = callUnderOneMs && row.callP99 < 1.0;
        if (callUnderOneMs)
            underOneMs = sessions;
    }
    // The server's work grows with the packets it relays, its memory with the sessions it holds (the
    // last column). Where descriptors stop a step, the sessions already up carry that step's packets:
    // a player sends at most one more packet a second, so up to twice the sessions up.
    auto carry = [&](int target) -> std::optional<Row> {
        if (target <= sessions || sessions == 0) return std::nullopt;
        if (target > 2 * sessions) {
            std::printf("%9d  too few sessions up (%d) to carry its packets\n", target, sessions);
            return std::nullopt;
        }
        const int extra = (target - sessions) * 1000 / sessions;
        for (auto& s : shards) s->SetExtraPermille(extra);
        std::printf(
            "%9s  the packets of %d sessions on the %d sessions up (%d players in 1000 sending twice a "
            "second):\n",
            "", target, sessions, extra);
        Row row = MeasureRow(daemon, shards, "rtt-load-" + std::to_string(target));
        PrintRow(sessions, row, baseRss, target);
        for (auto& s : shards) s->SetExtraPermille(0);
        return row;
    };
    auto reportCarried = [](int target) {
        std::printf("the packets of %d sessions carried with call round trip p99 under 1 ms (* above)\n", target);
    };
    std::optional<Row> carried = carry(skipped);
    std::printf("sessions held with relay p99 under 5 ms: %d (%d connections); with call round trip p99 under 1 ms: %d\n",
                best, best * 4, underOneMs);
    if (callUnderOneMs && carried && carried->callP99 < 1.0) reportCarried(skipped);
    std::printf("(relay delay: sender's write to a receiver's read, both in this process on %d load threads)\n", SHARDS);

    // The top rows again, with the receiving end of each packet taken in where a network would take it.
    if (sessions > 0 && plan.serverCpu >= 0) {
        std::printf(
            "\nthe same, what arrives on 127.0.0.1 taken in by the load's CPUs (receive packet steering of lo), as a\n"
            "network card's queues hand it to other CPUs: the server's core does its own reads and sends only:\n");
        // Steered until the end of this block.
        LoopbackSteering steering(plan.others);
        if (!steering.Active()) {
            std::printf("skipped: %s\n", steering.WhyNot().c_str());
        } else {
            PrintHeader();
            Row row = MeasureRow(daemon, shards, "rtt-steered");
            PrintRow(sessions, row, baseRss);
            // Then more packets, a thousand sessions' worth a row, while the call stays under 1 ms.
            int most = 0;
            for (int target = skipped > sessions ? skipped : sessions + 1000;
                 row.callP99 < 1.0 && target <= 2 * sessions; target += 1000) {
                std::optional<Row> more = carry(target);
                if (!more || more->callP99 >= 1.0) break;
                most = target;
            }
            if (most > 0) reportCarried(most);
            std::printf("(lo's rps_cpus set to %s for these rows, then put back)\n",
                        LoopbackSteering::Mask(plan.others).c_str());
        }
    }
    StopShards(shards);

    // The same number of sessions as card tables, on the same server once the match load is gone.
    if (sessions > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("\nfour-player card tables, the player on turn playing a card a second (a state write and a call to\n"
                    "every peer), the others sending nothing:\n");
        PrintHeader();
        shards = StartShards(daemon.Port(), Traffic::CardTable, SHARDS);
        const int FIRST = 1000000;  // session names of their own
        AddSessions(shards, FIRST, sessions);
        if (WaitReady(shards, sessions * 4, 30))
            PrintRow(sessions, MeasureRow(daemon, shards, "rtt-tables"), baseRss);
        else
            std::printf("%9d  could not connect every player\n", sessions);
        StopShards(shards);
    }
    daemon.Stop();
    Liveness(plan);
    return 0;
}
