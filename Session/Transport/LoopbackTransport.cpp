/*
 * Joins clients to a session server core in the same process, with function calls in place of
 * sockets. A client's Send runs through Deliver, which cuts the bytes into frames and hands them
 * to the core at once, while the core's output collects in the receiver's inbox until its Poll.
 * The open map and each connection's server pointer refer to each other, so a close from either
 * side clears both.
 */
#include "Session/Transport/LoopbackTransport.h"

#include "Session/Protocol/Wire.h"

namespace zuv::session {

class LoopbackServer::Connection : public ClientTransport {
public:
    Connection(LoopbackServer& server, ConnectionId id) : server(&server), id(id) {}
    ~Connection() override { Close(); }

    void Send(std::span<const std::uint8_t> frames) override
    {
        if (state == State::Open && server)
            server->Deliver(*this, frames);
    }

    void Poll(const FrameHandler& onFrame) override
    {
        if (server)
            server->DropOverflowed();
        inboxDecoder.Feed(inbox);
        // Emptied before the handlers run: a handler that sends can make the core append its reply
        // to inbox, and that reply then waits for the next poll.
        inbox.clear();
        std::span<const std::uint8_t> frame;
        FrameDecoder::Result r;
        while ((r = inboxDecoder.Next(frame)) == FrameDecoder::Result::Frame)
            onFrame(frame);
        if (r == FrameDecoder::Result::BadLength)
            Fail("bad frame length from the server");
        // Tested after the frames are handed over, so what was sent before the close still
        // arrives; a failure set just above is kept.
        if (closedByServer && state == State::Open) {
            state = State::Closed;
            error = "closed by the server";
        }
    }

    void Close() override
    {
        if (server) {
            // Once the id is forgotten, anything the core sends to it during Disconnect finds no
            // entry and is dropped.
            server->Forget(id);
            server->core.Disconnect(id, server->now);
            server = nullptr;
        }
        if (state == State::Open || state == State::Connecting)
            state = State::Closed;
    }

    State GetState() const override { return state; }
    std::string Error() const override { return error; }
    // Frames move at once: the next poll has work exactly when something is waiting in memory.
    double SecondsUntilDue() const override {
        return inbox.empty() && state == State::Open && !closedByServer ? NO_DEADLINE : 0;
    }

    void Fail(const std::string& why)
    {
        Close();
        // Set after Close, which leaves an open connection Closed.
        state = State::Failed;
        error = why;
    }

    LoopbackServer* server;
    ConnectionId id;
    State state = State::Open;
    std::string error;
    std::vector<std::uint8_t> inbox;
    FrameDecoder inboxDecoder;
    FrameDecoder outboxDecoder;
    bool closedByServer = false;
};

LoopbackServer::LoopbackServer(ServerLimits limits, LogSink log, std::size_t outputCapBytes)
    : core(*this, limits, std::move(log)), outputCapBytes(outputCapBytes)
{
}

LoopbackServer::~LoopbackServer()
{
    for (auto& [id, c] : open)
        c->server = nullptr;
}

std::unique_ptr<ClientTransport> LoopbackServer::Connect()
{
    ConnectionId id = nextId++;
    auto c = std::make_unique<Connection>(*this, id);
    // Registered before the core hears of it, so output produced inside core.Connect reaches the
    // inbox.
    open[id] = c.get();
    core.Connect(id, now);
    return c;
}

void LoopbackServer::SetTime(double t)
{
    now = t;
    DropOverflowed();
    core.Tick(now);
}

void LoopbackServer::Deliver(Connection& from, std::span<const std::uint8_t> frames)
{
    from.outboxDecoder.Feed(frames);
    std::span<const std::uint8_t> frame;
    ConnectionId id = from.id;
    FrameDecoder::Result r;
    // A frame can make the core close this connection, so the id is looked up again before each
    // one. If it is still open after the loop, r holds the result that ended it.
    while (open.count(id) && (r = from.outboxDecoder.Next(frame)) == FrameDecoder::Result::Frame)
        core.Receive(id, frame, now);
    if (open.count(id) && r == FrameDecoder::Result::BadLength)
        core.Drop(id, CloseCode::ProtocolError, "frame length out of range", now);
    DropOverflowed();
}

void LoopbackServer::Send(ConnectionId id, std::span<const std::uint8_t> frames)
{
    auto it = open.find(id);
    if (it == open.end())
        return;
    Connection& c = *it->second;
    c.inbox.insert(c.inbox.end(), frames.begin(), frames.end());
    // Only noted here, because the core is in the middle of a call; DropOverflowed does the drop
    // later. An id noted twice is skipped once it has left the map.
    if (c.inbox.size() > outputCapBytes)
        overflowed.push_back(id);
}

void LoopbackServer::Close(ConnectionId id)
{
    auto it = open.find(id);
    if (it == open.end())
        return;
    it->second->closedByServer = true;
    it->second->server = nullptr;
    open.erase(it);
}

void LoopbackServer::DropOverflowed()
{
    while (!overflowed.empty()) {
        ConnectionId id = overflowed.back();
        overflowed.pop_back();
        auto it = open.find(id);
        if (it == open.end())
            continue;
        // A reader that never reads loses what is queued for it and is disconnected.
        it->second->inbox.clear();
        core.Drop(id, CloseCode::SlowReader, "output buffer over its cap", now);
    }
}

void LoopbackServer::Forget(ConnectionId id) { open.erase(id); }

} // namespace zuv::session
