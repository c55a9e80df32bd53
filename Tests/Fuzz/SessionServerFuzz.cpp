// The session server core against up to six clients that send anything: well-formed messages in
// any order and with any values, raw bytes, reconnects, silence. The server must answer only with
// frames a client can decode, close only connections it has, and log one line per entry.
#include "FuzzInput.h"
#include "Session/Server/SessionServerCore.h"
#include "SessionFuzzFields.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace zuv::session;
using zuv::fuzz::FuzzInput;
using zuv::fuzz::FuzzMessage;

namespace {

[[noreturn]] void Fault(const char* what) { zuv::fuzz::Fault("session server", what); }

class CheckedOutput : public ServerOutput {
public:
    void Send(ConnectionId connection, std::span<const std::uint8_t> frames) override {
        if (!open.contains(connection)) Fault("sent to a connection that is not open");
        zuv::fuzz::CheckSentFrames(frames, true, "session server");
    }
    void Close(ConnectionId connection) override {
        if (open.erase(connection) == 0) Fault("closed a connection that is not open");
    }
    std::set<ConnectionId> open;
};

// Lines reach the daemon's log through OneLine.
void CheckLine(LogLevel, std::string_view line) {
    for (char c : OneLine(line))
        if (c == '\n' || c == '\r' || c == '\x1b') Fault("a log line holds a line break or an escape");
}

// The shape most spawns and scene objects declare: a few words and a call for each kind of
// sender and target, so that calls and writes reach the server's checks of who may send them.
const TypeDecl& KnownShape() {
    static const TypeDecl shape{"Probe",
                                4,
                                {{RPC_FROM_ANY_PEER, RpcTargets::StateAuthority, false, {ParamType::Int}},
                                 {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers, false, {}},
                                 {RPC_FROM_INPUT_AUTHORITY, RpcTargets::StateAuthority, false, {ParamType::Int}},
                                 {RPC_FROM_MASTER_CLIENT, RpcTargets::AllPeers, true, {ParamType::String}},
                                 {RPC_FROM_ANY_PEER, RpcTargets::AllPeers, false, {ParamType::IntArray}}}};
    return shape;
}

template <typename M>
void SendMessage(SessionServerCore& core, ConnectionId c, FuzzInput& in, double now) {
    auto frame = EncodeFrame(FuzzMessage<M>(in, &KnownShape()));
    if (frame.size() > FRAME_HEADER_BYTES) core.Receive(c, std::span(frame).subspan(FRAME_HEADER_BYTES), now);
}

// Each kind a client may send, filled from the input.
using Sender = void (*)(SessionServerCore&, ConnectionId, FuzzInput&, double);
constexpr std::array<Sender, 9> SENDERS = {
    &SendMessage<Hello>,           &SendMessage<JoinLobby>, &SendMessage<StartSession>,
    &SendMessage<Leave>,           &SendMessage<LoadScene>, &SendMessage<LoadDone>,
    &SendMessage<SetSessionFlags>, &SendMessage<Ping>,      &SendMessage<Packet>};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    CheckedOutput out;
    ServerLimits limits;
    limits.maxConnections = 5;
    limits.maxSessions = 3;
    limits.maxSpawnsPerPlayer = 4;
    limits.maxPendingPackets = 8;
    SessionServerCore core(out, limits, CheckLine);
    std::array<ConnectionId, 6> slots{};
    ConnectionId nextId = 1;
    double now = 0;

    for (int step = 0; step < 400 && !in.Empty(); ++step) {
        std::uint8_t op = in.Byte();
        ConnectionId& c = slots[op % slots.size()];
        if (c != 0 && !out.open.contains(c)) c = 0;  // the server closed it
        switch (op / slots.size() % 8) {
            case 0:
                if (c == 0) {
                    c = nextId++;
                    out.open.insert(c);
                    core.Connect(c, now);
                    SendMessage<Hello>(core, c, in, now);
                }
                break;
            case 1:
                if (c != 0) {
                    out.open.erase(c);
                    core.Disconnect(c, now);
                    c = 0;
                }
                break;
            case 2:
                now += in.Byte() * 0.25;
                core.Tick(now);
                break;
            case 3:
                if (c != 0) {
                    auto raw = in.Take(in.Below(40));
                    if (!raw.empty()) core.Receive(c, raw, now);
                }
                break;
            default:
                if (c == 0) break;
                SENDERS[in.Below(SENDERS.size())](core, c, in, now);
                break;
        }
        if (core.ConnectionCount() != out.open.size()) Fault("the server's connections and the open ones differ");
        if (core.SessionCount() > limits.maxSessions) Fault("more sessions than the limit");
    }
    return 0;
}
