/*
 * Converts session messages to bytes and back. A received frame starts with a kind byte, which
 * DecodeMessage uses to pick the DecodeBody overload for the rest. Each EncodeBody has a
 * DecodeBody that must read the same fields in the same order and widths, because the bytes carry
 * no field tags. Decoders mark bad values with Fail and mostly read on, leaving the verdict to the
 * final Ok. Encoders narrow list sizes to the width of the count without checking them, so callers
 * must stay within the decoders' limits. PayloadMatches separately checks a call's argument bytes
 * against its declared parameters.
 */
#include "Session/Protocol/Messages.h"

namespace zuv::session {

namespace {

// Writes the type's name and state size, then its calls in order. Call records refer to a call by
// index alone, so this order is part of the protocol.
void EncodeDecl(WireWriter& w, const TypeDecl& d)
{
    w.String(d.typeName);
    w.U16(d.stateWords);
    w.U16(static_cast<std::uint16_t>(d.calls.size()));
    for (const CallDecl& c : d.calls) {
        w.U8(c.sources);
        w.U8(static_cast<std::uint8_t>(c.targets));
        w.U8(c.runOnArrival ? 1 : 0);
        w.U8(static_cast<std::uint8_t>(c.params.size()));
        for (ParamType p : c.params)
            w.U8(static_cast<std::uint8_t>(p));
    }
}

bool DecodeDecl(WireReader& r, TypeDecl& d)
{
    d.typeName = r.String(MAX_TYPE_NAME_BYTES);
    d.stateWords = r.U16();
    if (d.stateWords > MAX_STATE_WORDS)
        r.Fail();
    // The 4 is the size of a call without parameters: sources, targets, the arrival flag and the
    // parameter count, one byte each.
    d.calls.resize(r.Count(MAX_CALLS_PER_TYPE, 4));
    for (CallDecl& c : d.calls) {
        c.sources = r.U8();
        // Sources is a set of flags in the low four bits with at least one set: 0x05 passes, while
        // 0 and 0x10 fail.
        if (c.sources == 0 || (c.sources & ~0x0F) != 0)
            r.Fail();
        std::uint8_t targets = r.U8();
        // The raw byte is checked because the cast below would accept any value.
        if (targets != 1 && targets != 2)
            r.Fail();
        c.targets = static_cast<RpcTargets>(targets);
        c.runOnArrival = r.Bool();
        std::size_t n = r.U8();
        // A parameter takes one byte, so a count above the bytes left cannot be genuine.
        if (n > MAX_CALL_PARAMS || r.Remaining() < n)
            r.Fail();
        // After a failure the list is emptied, so a bad count is not used as a size.
        c.params.resize(r.Ok() ? n : 0);
        for (ParamType& p : c.params) {
            std::uint8_t t = r.U8();
            if (t < 1 || t > 3)
                r.Fail();
            p = static_cast<ParamType>(t);
        }
    }
    return r.Ok();
}

void EncodeWords(WireWriter& w, const std::vector<std::int32_t>& words)
{
    w.U16(static_cast<std::uint16_t>(words.size()));
    for (std::int32_t v : words)
        w.I32(v);
}

void DecodeWords(WireReader& r, std::vector<std::int32_t>& words)
{
    words.resize(r.Count(MAX_STATE_WORDS, 4));
    for (std::int32_t& v : words)
        v = r.I32();
}

// The sections run tick, spawns, despawns, deltas, calls, and DecodePacketBody depends on that
// order. Packet and Relay share this layout, so a change here alters both.
void EncodePacketBody(WireWriter& w, const PacketBody& p)
{
    w.U32(p.tick);
    w.U16(static_cast<std::uint16_t>(p.spawns.size()));
    for (const SpawnRecord& s : p.spawns) {
        w.U32(s.objectId);
        w.U32(s.inputAuthority);
        w.String(s.prefab);
        EncodeDecl(w, s.decl);
        EncodeWords(w, s.state);
    }
    w.U16(static_cast<std::uint16_t>(p.despawns.size()));
    for (ObjectId id : p.despawns)
        w.U32(id);
    w.U16(static_cast<std::uint16_t>(p.deltas.size()));
    for (const DeltaRecord& d : p.deltas) {
        w.U32(d.objectId);
        // Words go as index and value pairs, so a delta need not carry the whole state: with two
        // words it takes 4 + 2 + 2 × 6 = 18 bytes.
        w.U16(static_cast<std::uint16_t>(d.words.size()));
        for (auto [index, value] : d.words) {
            w.U16(index);
            w.I32(value);
        }
    }
    w.U16(static_cast<std::uint16_t>(p.calls.size()));
    for (const CallRecord& c : p.calls) {
        w.U32(c.objectId);
        w.U16(c.callIndex);
        w.U16(static_cast<std::uint16_t>(c.payload.size()));
        w.Bytes(c.payload);
    }
}

bool DecodePacketBody(WireReader& r, PacketBody& p)
{
    p.tick = r.U32();
    p.spawns.resize(r.Count(MAX_RECORDS_PER_PACKET, 16));
    for (SpawnRecord& s : p.spawns) {
        s.objectId = r.U32();
        s.inputAuthority = r.U32();
        s.prefab = r.String(MAX_PREFAB_NAME_BYTES);
        // The result can be ignored because a failure is recorded in the reader, which is tested
        // below and again at the end.
        DecodeDecl(r, s.decl);
        DecodeWords(r, s.state);
        // A spawn must bring its complete state: a type declaring four words but sent with three
        // is refused. Sizes are compared only while the reader is still good, since they mean
        // nothing after a failure.
        if (r.Ok() && s.state.size() != s.decl.stateWords)
            r.Fail();
    }
    p.despawns.resize(r.Count(MAX_RECORDS_PER_PACKET, 4));
    for (ObjectId& id : p.despawns)
        id = r.U32();
    // Six bytes is a delta with no words: a four-byte id and a two-byte count. The six used for
    // its words is a two-byte index and a four-byte value.
    p.deltas.resize(r.Count(MAX_RECORDS_PER_PACKET, 6));
    for (DeltaRecord& d : p.deltas) {
        d.objectId = r.U32();
        d.words.resize(r.Count(MAX_STATE_WORDS, 6));
        for (auto& [index, value] : d.words) {
            index = r.U16();
            value = r.I32();
        }
    }
    p.calls.resize(r.Count(MAX_RECORDS_PER_PACKET, CALL_HEADER_BYTES));
    for (CallRecord& c : p.calls) {
        c.objectId = r.U32();
        c.callIndex = r.U16();
        std::size_t n = r.U16();
        if (n > MAX_CALL_PAYLOAD_BYTES)
            r.Fail();
        // An oversized length turns into a read of zero bytes. The bytes are then copied, so the
        // record owns its payload.
        auto bytes = r.Bytes(r.Ok() ? n : 0);
        c.payload.assign(bytes.begin(), bytes.end());
    }
    return r.Ok();
}

} // namespace

// Walks the payload in the order of the declared parameters, since the bytes carry no types of
// their own. It must be used up exactly: an Int followed by the String "ok" takes 4 + 4 + 2 = 10
// bytes, so 9 or 11 are refused. A call without parameters matches only an empty payload.
bool PayloadMatches(const CallDecl& decl, std::span<const std::uint8_t> payload)
{
    if (payload.size() > MAX_CALL_PAYLOAD_BYTES)
        return false;
    WireReader r(payload);
    for (ParamType p : decl.params) {
        switch (p) {
        case ParamType::Int:
            r.I32();
            break;
        case ParamType::String: {
            std::int32_t n = r.I32();
            // The length is signed on the wire, so negatives are refused before the cast, which
            // would turn -1 into a huge size.
            if (n < 0 || static_cast<std::size_t>(n) > r.Remaining())
                return false;
            auto bytes = r.Bytes(static_cast<std::size_t>(n));
            if (!IsValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
                return false;
            break;
        }
        case ParamType::IntArray: {
            std::int32_t n = r.I32();
            // Dividing the bytes left avoids overflow from multiplying the count. With 10 bytes
            // left, 10 / 4 = 2, so a count of 3 is refused.
            if (n < 0 || static_cast<std::size_t>(n) > r.Remaining() / 4)
                return false;
            // Any four bytes form a valid integer, so the elements only need to be present and are
            // skipped.
            r.Bytes(static_cast<std::size_t>(n) * 4);
            break;
        }
        }
        // Catches a value cut short, such as an Int with three bytes left, before the next
        // parameter is read.
        if (!r.Ok())
            return false;
    }
    return r.Ok() && r.AtEnd();
}

void EncodeBody(WireWriter& w, const Hello& m) { w.U32(m.version); }
bool DecodeBody(WireReader& r, Hello& m) { m.version = r.U32(); return r.Ok(); }
void EncodeBody(WireWriter& w, const HelloOk& m) { w.U32(m.version); }
bool DecodeBody(WireReader& r, HelloOk& m) { m.version = r.U32(); return r.Ok(); }
// Messages without fields write no body. Their decoders accept at once, and the AtEnd test in
// DecodeMessage refuses a frame with extra bytes.
void EncodeBody(WireWriter&, const JoinLobby&) {}
bool DecodeBody(WireReader& r, JoinLobby&) { return r.Ok(); }
void EncodeBody(WireWriter&, const Leave&) {}
bool DecodeBody(WireReader& r, Leave&) { return r.Ok(); }
void EncodeBody(WireWriter&, const Ping&) {}
bool DecodeBody(WireReader& r, Ping&) { return r.Ok(); }

void EncodeBody(WireWriter& w, const SessionList& m)
{
    w.U16(static_cast<std::uint16_t>(m.sessions.size()));
    for (const SessionListEntry& e : m.sessions) {
        w.String(e.name);
        w.U16(e.playerCount);
        w.U16(e.maxPlayers);
        w.U8(e.open ? 1 : 0);
    }
}

bool DecodeBody(WireReader& r, SessionList& m)
{
    m.sessions.resize(r.Count(MAX_LISTED_SESSIONS, 7));
    for (SessionListEntry& e : m.sessions) {
        e.name = r.String(MAX_SESSION_NAME_BYTES);
        e.playerCount = r.U16();
        e.maxPlayers = r.U16();
        e.open = r.Bool();
    }
    return r.Ok();
}

void EncodeBody(WireWriter& w, const StartSession& m)
{
    w.String(m.name);
    w.U16(m.maxPlayers);
    w.U8(m.allowCreate ? 1 : 0);
    w.U8(m.listed ? 1 : 0);
}

bool DecodeBody(WireReader& r, StartSession& m)
{
    // An overlong name decodes (bounded by the frame) so that the server answers "not found".
    m.name = r.String(MAX_FRAME_BYTES);
    m.maxPlayers = r.U16();
    m.allowCreate = r.Bool();
    m.listed = r.Bool();
    return r.Ok();
}

void EncodeBody(WireWriter& w, const StartResult& m)
{
    w.U8(static_cast<std::uint8_t>(m.status));
    w.U32(m.localPlayer);
    w.U32(m.master);
    w.U16(m.maxPlayers);
    w.U16(static_cast<std::uint16_t>(m.players.size()));
    for (PlayerId p : m.players)
        w.U32(p);
    w.String(m.sceneName);
    w.U32(m.loadSeq);
    w.U32(m.sceneAuthority);
}

bool DecodeBody(WireReader& r, StartResult& m)
{
    std::uint8_t status = r.U8();
    // InvalidRequest is the upper bound, so a status added after it is refused until this test is
    // changed.
    if (status > static_cast<std::uint8_t>(StartStatus::InvalidRequest))
        r.Fail();
    m.status = static_cast<StartStatus>(status);
    m.localPlayer = r.U32();
    m.master = r.U32();
    m.maxPlayers = r.U16();
    m.players.resize(r.Count(MAX_PLAYERS_PER_SESSION, 4));
    for (PlayerId& p : m.players)
        p = r.U32();
    m.sceneName = r.String(MAX_SCENE_NAME_BYTES);
    m.loadSeq = r.U32();
    m.sceneAuthority = r.U32();
    return r.Ok();
}

void EncodeBody(WireWriter& w, const Packet& m) { EncodePacketBody(w, m.body); }
bool DecodeBody(WireReader& r, Packet& m) { return DecodePacketBody(r, m.body); }

// The sender's id goes in front of the same body a Packet has, so a relay of an identical body is
// four bytes longer.
void EncodeBody(WireWriter& w, const Relay& m)
{
    w.U32(m.sender);
    EncodePacketBody(w, m.body);
}

bool DecodeBody(WireReader& r, Relay& m)
{
    m.sender = r.U32();
    return DecodePacketBody(r, m.body);
}

void EncodeBody(WireWriter& w, const PlayerJoined& m) { w.U32(m.player); }
bool DecodeBody(WireReader& r, PlayerJoined& m) { m.player = r.U32(); return r.Ok(); }
void EncodeBody(WireWriter& w, const PlayerLeft& m) { w.U32(m.player); }
bool DecodeBody(WireReader& r, PlayerLeft& m) { m.player = r.U32(); return r.Ok(); }
void EncodeBody(WireWriter& w, const MasterChanged& m) { w.U32(m.player); }
bool DecodeBody(WireReader& r, MasterChanged& m) { m.player = r.U32(); return r.Ok(); }
void EncodeBody(WireWriter& w, const Despawned& m) { w.U32(m.objectId); }
bool DecodeBody(WireReader& r, Despawned& m) { m.objectId = r.U32(); return r.Ok(); }

void EncodeBody(WireWriter& w, const SceneAuthority& m)
{
    w.U32(m.loadSeq);
    w.U32(m.player);
}

bool DecodeBody(WireReader& r, SceneAuthority& m)
{
    m.loadSeq = r.U32();
    m.player = r.U32();
    return r.Ok();
}

void EncodeBody(WireWriter& w, const LoadScene& m) { w.String(m.name); }
bool DecodeBody(WireReader& r, LoadScene& m) { m.name = r.String(MAX_SCENE_NAME_BYTES); return r.Ok(); }

void EncodeBody(WireWriter& w, const SceneLoadStart& m)
{
    w.String(m.name);
    w.U32(m.loadSeq);
    w.U32(m.authority);
}

bool DecodeBody(WireReader& r, SceneLoadStart& m)
{
    m.name = r.String(MAX_SCENE_NAME_BYTES);
    m.loadSeq = r.U32();
    m.authority = r.U32();
    return r.Ok();
}

// Scene objects are written without ids, so their position in the list is all that tells them
// apart here. The sender must keep them in a stable order.
void EncodeBody(WireWriter& w, const LoadDone& m)
{
    w.U32(m.loadSeq);
    w.U16(static_cast<std::uint16_t>(m.objects.size()));
    for (const SceneObjectRecord& o : m.objects) {
        EncodeDecl(w, o.decl);
        EncodeWords(w, o.state);
    }
}

bool DecodeBody(WireReader& r, LoadDone& m)
{
    m.loadSeq = r.U32();
    m.objects.resize(r.Count(MAX_SCENE_OBJECTS, 7));
    for (SceneObjectRecord& o : m.objects) {
        DecodeDecl(r, o.decl);
        DecodeWords(r, o.state);
        // The same rule as for spawns: the state must have exactly the number of words its
        // declaration gives.
        if (r.Ok() && o.state.size() != o.decl.stateWords)
            r.Fail();
    }
    return r.Ok();
}

// Both flags are single bytes, so swapping them on one side would still decode, with the two
// meanings exchanged.
void EncodeBody(WireWriter& w, const SetSessionFlags& m)
{
    w.U8(m.visible ? 1 : 0);
    w.U8(m.open ? 1 : 0);
}

bool DecodeBody(WireReader& r, SetSessionFlags& m)
{
    m.visible = r.Bool();
    m.open = r.Bool();
    return r.Ok();
}

void EncodeBody(WireWriter& w, const ErrorNotice& m)
{
    w.U8(m.code);
    w.String(m.text);
}

bool DecodeBody(WireReader& r, ErrorNotice& m)
{
    m.code = r.U8();
    m.text = r.String(MAX_ERROR_TEXT_BYTES);
    return r.Ok();
}

std::optional<Message> DecodeMessage(std::span<const std::uint8_t> frame)
{
    // An empty frame has no kind byte, and both subspan(1) and frame[0] below need one.
    if (frame.empty())
        return std::nullopt;
    WireReader r(frame.subspan(1));
    switch (frame[0]) {
// Expands to one case per message in ZUV_SESSION_MESSAGES. A new message needs an entry there, a
// KIND of its own, since duplicate case labels do not compile, and a DecodeBody overload. Bytes
// left over after the body reject the frame, so adding a field to one side only makes the message
// undecodable rather than misread.
#define ZUV_SESSION_DECODE_CASE(M) \
    case M::KIND: { \
        M m; \
        if (!DecodeBody(r, m) || !r.AtEnd()) \
            return std::nullopt; \
        return Message(std::move(m)); \
    }
        ZUV_SESSION_MESSAGES(ZUV_SESSION_DECODE_CASE)
#undef ZUV_SESSION_DECODE_CASE
    default:
        return std::nullopt;
    }
}

// Builds the names from the same message list, so a newly listed message gets its name without a
// change here. The results are string literals, which callers may keep and must not free; an
// unlisted kind gives "unknown" rather than null.
const char* MessageName(std::uint8_t kind)
{
    switch (kind) {
#define ZUV_SESSION_NAME_CASE(M) \
    case M::KIND: \
        return #M;
        ZUV_SESSION_MESSAGES(ZUV_SESSION_NAME_CASE)
#undef ZUV_SESSION_NAME_CASE
    default:
        return "unknown";
    }
}

} // namespace zuv::session
