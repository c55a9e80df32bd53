#pragma once
// Fills any session message from fuzz input through the message's own field declaration, so the
// targets reach past the decoder: counts stay small, ids and names come mostly from a few values
// that peers share (so sessions, players and objects meet), and a record's state words match its
// declaration unless the input says otherwise. Cross-field checks are left to the receiver.
#include "FuzzInput.h"
#include "Session/Protocol/Messages.h"

#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zuv::fuzz {

class FuzzFields {
public:
    explicit FuzzFields(FuzzInput& in, const session::TypeDecl* known = nullptr) : in(in), known(known) {}

    void U8(std::uint8_t& v) { v = in.Byte(); }
    void U16(std::uint16_t& v) { v = static_cast<std::uint16_t>(Word()); }
    void U32(std::uint32_t& v) { v = Word(); }
    void I32(std::int32_t& v) { v = static_cast<std::int32_t>(Word()); }
    void Bool(bool& v) { v = in.Byte() & 1; }
    template <typename E>
    void Enum(E& v, E min, E max) {
        auto lo = static_cast<std::size_t>(min), hi = static_cast<std::size_t>(max);
        // Now and then one past either end, to be refused.
        v = static_cast<E>(lo + in.Below(hi - lo + 3) - 1);
    }
    void Text(std::string& s, std::size_t maxBytes) {
        static constexpr std::array<const char*, 4> names = {"room", "table", "", "MainMenu"};
        std::uint8_t how = in.Byte();
        if (how < 200)
            s = names[how % names.size()];
        else
            s = in.Text(std::min<std::size_t>(maxBytes + 2, 96));
    }
    // A call's payload: raw bytes, or laid out as calls' parameters are (int words, a counted
    // string, a counted int array), so that some match the parameters their call declares.
    void Blob(std::vector<std::uint8_t>& bytes, std::size_t maxBytes) {
        bytes.clear();
        session::WireWriter w(bytes);
        std::uint8_t how = in.Byte();
        if (how < 96) {
            w.Bytes(in.Take(in.Below(std::min<std::size_t>(maxBytes, 48) + 1)));
        } else if (how < 160) {
            for (std::size_t i = in.Below(3); i > 0; --i) w.U32(Word());
        } else if (how < 208) {
            std::string text = in.Text(12);
            w.I32(static_cast<std::int32_t>(text.size()));
            w.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        } else {
            std::size_t n = in.Below(5);
            w.I32(static_cast<std::int32_t>(n));
            for (std::size_t i = 0; i < n; ++i) w.U32(Word());
        }
    }
    template <typename T>
    void Record(T& t) {
        if constexpr (std::is_same_v<T, session::TypeDecl>) {
            if (known && in.Byte() < 200) {
                t = *known;
                return;
            }
        }
        T::Fields(*this, t);
        if constexpr (requires { t.state.resize(t.decl.stateWords); })
            if (in.Byte() < 230) t.state.resize(t.decl.stateWords);
    }
    template <typename T>
    void Records(std::vector<T>& v, std::size_t max, std::size_t) {
        v.resize(in.Below(std::min<std::size_t>(max, 3) + 1));
        for (T& t : v) Record(t);
    }
    template <typename T, typename F>
    void List(std::vector<T>& v, std::size_t max, std::size_t, F each) {
        v.resize(in.Below(std::min<std::size_t>(max, 6) + 1));
        for (T& t : v) each(*this, t);
    }
    template <typename T, typename F>
    void ShortList(std::vector<T>& v, std::size_t max, std::size_t minBytes, F each) {
        List(v, max, minBytes, each);
    }
    void Check(bool) {}

    // A number a peer might send: mostly a small one (a player, a count, an index), a spawned or
    // scene object's id, or an edge value; else four raw bytes.
    std::uint32_t Word() {
        std::uint8_t how = in.Byte();
        switch (how % 8) {
            case 0:
            case 1:
            case 2:
                return how / 8 % 8;
            case 3:
                return session::SpawnedObjectId(in.Below(5), in.Below(4));
            case 4:
                return session::SceneObjectId(in.Below(3), in.Below(4));
            case 5: {
                static constexpr std::array<std::uint32_t, 6> edges = {
                    0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x10000u, session::MAX_STATE_WORDS + 1};
                return edges[in.Below(edges.size())];
            }
            default:
                return in.U32();
        }
    }

private:
    FuzzInput& in;
    // The shape a receiver knows, used for most object shapes so that spawns are taken.
    const session::TypeDecl* known;
};

// Checks what one side wrote in one go: whole frames only, each decoding to a kind that travels
// that way (to the clients when `toClients`, else to the server).
inline void CheckSentFrames(std::span<const std::uint8_t> frames, bool toClients, std::string_view target) {
    session::FrameDecoder decoder;
    decoder.Feed(frames);
    std::span<const std::uint8_t> frame;
    session::FrameDecoder::Result r;
    while ((r = decoder.Next(frame)) == session::FrameDecoder::Result::Frame) {
        auto m = session::DecodeMessage(frame);
        if (!m) Fault(target, "sent a frame the other side cannot decode");
        const bool rightWay = std::visit(
            [&](const auto& v) {
                using M = std::decay_t<decltype(v)>;
                return toClients ? session::ClientBound<M> : session::ServerBound<M>;
            },
            *m);
        if (!rightWay) Fault(target, "sent a kind that travels the other way");
    }
    if (r == session::FrameDecoder::Result::BadLength || decoder.Buffered() != 0)
        Fault(target, "sent a partial or overlong frame");
}

// A message of kind M filled from the input.
template <typename M>
M FuzzMessage(FuzzInput& in, const session::TypeDecl* known = nullptr) {
    M m;
    FuzzFields io(in, known);
    M::Fields(io, m);
    return m;
}

}  // namespace zuv::fuzz
