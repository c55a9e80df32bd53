#pragma once
#include "Session/Server/SessionServerCore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zuv::session::test {

// Records what the core sends and closes, decoded per connection.
class RecordingOutput : public ServerOutput {
public:
    void Send(ConnectionId connection, std::span<const std::uint8_t> frames) override
    {
        FrameDecoder d;
        d.Feed(frames);
        std::span<const std::uint8_t> f;
        while (d.Next(f) == FrameDecoder::Result::Frame) {
            auto m = DecodeMessage(f);
            EXPECT_TRUE(m.has_value()) << "the server sent a frame it cannot decode";
            if (m)
                inbox[connection].push_back(std::move(*m));
        }
    }
    void Close(ConnectionId connection) override { closed.insert(connection); }

    std::map<ConnectionId, std::vector<Message>> inbox;
    std::set<ConnectionId> closed;
};

// A core driven by hand: each connection id stands for one client.
class ServerCoreTest : public ::testing::Test {
protected:
    explicit ServerCoreTest(ServerLimits limits = {})
        : core(out, limits, [this](LogLevel, std::string_view l) { logLines.emplace_back(l); })
    {
    }

    template <typename M>
    void Send(ConnectionId c, const M& m)
    {
        auto frame = EncodeFrame(m);
        core.Receive(c, std::span(frame).subspan(FRAME_HEADER_BYTES), now);
    }
    void Greet(ConnectionId c)
    {
        core.Connect(c, now);
        Send(c, Hello{});
    }
    // Connects, greets and starts a session; returns the player id given.
    PlayerId Join(ConnectionId c, const std::string& name, std::uint16_t maxPlayers = 4, bool listed = true)
    {
        Greet(c);
        Send(c, StartSession{name, maxPlayers, true, listed});
        auto r = Last<StartResult>(c);
        EXPECT_TRUE(r && r->status == StartStatus::Ok);
        return r ? r->localPlayer : NO_PLAYER;
    }
    template <typename M>
    std::vector<M> All(ConnectionId c) const
    {
        std::vector<M> found;
        auto it = out.inbox.find(c);
        if (it != out.inbox.end())
            for (const Message& m : it->second)
                if (auto* p = std::get_if<M>(&m))
                    found.push_back(*p);
        return found;
    }
    template <typename M>
    std::optional<M> Last(ConnectionId c) const
    {
        auto all = All<M>(c);
        if (all.empty())
            return std::nullopt;
        return all.back();
    }
    void Clear() { out.inbox.clear(); }
    bool Logged(std::string_view needle) const
    {
        for (const auto& l : logLines)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }

    double now = 0;
    RecordingOutput out;
    std::vector<std::string> logLines;
    SessionServerCore core;
};

// A small object shape: 4 state words; call 1 any peer to the authority (int), call 2 authority to
// all (string), call 3 master to all, run on arrival (no parameters).
inline TypeDecl TestDecl()
{
    return {"Probe", 4, {{RPC_FROM_ANY_PEER, RpcTargets::StateAuthority, false, {ParamType::Int}},
                         {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers, false, {ParamType::String}},
                         {RPC_FROM_MASTER_CLIENT, RpcTargets::AllPeers, true, {}}}};
}

inline std::vector<std::uint8_t> IntPayload(std::int32_t v)
{
    std::vector<std::uint8_t> out;
    WireWriter(out).I32(v);
    return out;
}

} // namespace zuv::session::test
