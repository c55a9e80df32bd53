#pragma once
#include "Session/Protocol/Fields.h"
#include "Session/Protocol/Wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zuv::session {

// Limits shared by the encoders, the decoders and the checks on both sides.
constexpr std::uint32_t PROTOCOL_VERSION = 1;
constexpr std::size_t MAX_SESSION_NAME_BYTES = 64;
constexpr std::size_t MAX_SCENE_NAME_BYTES = 64;
constexpr std::size_t MAX_TYPE_NAME_BYTES = 64;
constexpr std::size_t MAX_PREFAB_NAME_BYTES = 64;
constexpr std::size_t MAX_ERROR_TEXT_BYTES = 200;
constexpr std::size_t MAX_PLAYERS_PER_SESSION = 32;
constexpr std::size_t MAX_LISTED_SESSIONS = 256;
constexpr std::size_t MAX_STATE_WORDS = 1024;
constexpr std::size_t MAX_CALLS_PER_TYPE = 64;
constexpr std::size_t MAX_CALL_PARAMS = 16;
constexpr std::size_t MAX_SCENE_OBJECTS = 256;
constexpr std::size_t MAX_RECORDS_PER_PACKET = 1024;
constexpr std::size_t CALL_HEADER_BYTES = 8;
constexpr std::size_t MAX_CALL_BYTES = 512;
constexpr std::size_t MAX_CALL_PAYLOAD_BYTES = MAX_CALL_BYTES - CALL_HEADER_BYTES;

// Liveness, the same on both ends. A client sends a Ping when it has sent nothing, or heard
// nothing, for KEEP_ALIVE_SECONDS; the server answers every Ping with a Ping. So a live link
// carries a frame each way at least every KEEP_ALIVE_SECONDS (plus a round trip).
// A client that hears nothing for CLIENT_LOST_AFTER_SECONDS declares its connection lost and
// closes it. The server keeps a silent player's seat for SEAT_GRACE_SECONDS after the player's
// last frame; bytes that a stalled link delivers within the grace carry on where they were.
// The grace outlasts the client's own bound plus one keep-alive, so the server never counts a
// player gone whose client still waits for its link.
constexpr double KEEP_ALIVE_SECONDS = 2;
constexpr double CLIENT_LOST_AFTER_SECONDS = 20;
constexpr double SEAT_GRACE_SECONDS = 30;
static_assert(SEAT_GRACE_SECONDS > CLIENT_LOST_AFTER_SECONDS + KEEP_ALIVE_SECONDS);

using PlayerId = std::uint32_t;
using ObjectId = std::uint32_t;
constexpr PlayerId NO_PLAYER = 0;

// Object ids: a spawned object carries its spawner's player id in the high half; a scene object has
// the top bit set, the scene load's sequence number and its index in the scene.
constexpr std::uint32_t SCENE_OBJECT_BIT = 0x80000000u;
constexpr PlayerId MAX_PLAYER_ID = 0x7FFF;
inline ObjectId SpawnedObjectId(PlayerId spawner, std::uint32_t counter) { return (spawner << 16) | (counter & 0xFFFF); }
inline ObjectId SceneObjectId(std::uint32_t loadSeq, std::uint32_t index) { return SCENE_OBJECT_BIT | ((loadSeq & 0x7FFF) << 16) | (index & 0xFFFF); }
inline bool IsSceneObject(ObjectId id) { return (id & SCENE_OBJECT_BIT) != 0; }
inline PlayerId SpawnerOf(ObjectId id) { return IsSceneObject(id) ? NO_PLAYER : id >> 16; }
inline std::uint32_t SceneLoadOf(ObjectId id) { return (id >> 16) & 0x7FFF; }
inline std::uint32_t SceneIndexOf(ObjectId id) { return id & 0xFFFF; }

// Who may send a remote call (a set) and where it runs (one of two).
enum RpcSources : std::uint8_t {
    RPC_FROM_ANY_PEER = 1,
    RPC_FROM_STATE_AUTHORITY = 2,
    RPC_FROM_INPUT_AUTHORITY = 4,
    RPC_FROM_MASTER_CLIENT = 8,
};
enum class RpcTargets : std::uint8_t { StateAuthority = 1, AllPeers = 2 };
enum class ParamType : std::uint8_t { Int = 1, String = 2, IntArray = 3 };

// A u32 word list (a state or its initial values).
template <typename IO, typename Words>
void StateWords(IO& io, Words& words) {
    io.List(words, MAX_STATE_WORDS, 4, [](auto& f, auto& v) { f.I32(v); });
}

struct CallDecl {
    std::uint8_t sources = RPC_FROM_ANY_PEER;
    RpcTargets targets = RpcTargets::AllPeers;
    bool runOnArrival = false;
    std::vector<ParamType> params;
    bool operator==(const CallDecl&) const = default;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.U8(m.sources);
        io.Check(m.sources != 0 && (m.sources & ~0x0F) == 0);
        io.Enum(m.targets, RpcTargets::StateAuthority, RpcTargets::AllPeers);
        io.Bool(m.runOnArrival);
        io.ShortList(m.params, MAX_CALL_PARAMS, 1,
                     [](auto& f, auto& p) { f.Enum(p, ParamType::Int, ParamType::IntArray); });
    }
};

// The shape of a networked object: its state words and its remote calls (index = position + 1).
struct TypeDecl {
    std::string typeName;
    std::uint16_t stateWords = 0;
    std::vector<CallDecl> calls;
    bool operator==(const TypeDecl&) const = default;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.Text(m.typeName, MAX_TYPE_NAME_BYTES);
        io.U16(m.stateWords);
        io.Check(m.stateWords <= MAX_STATE_WORDS);
        io.Records(m.calls, MAX_CALLS_PER_TYPE, 4);
    }
};

// True when the payload holds exactly the declared parameters (strings valid UTF-8).
bool PayloadMatches(const CallDecl& decl, std::span<const std::uint8_t> payload);

struct SpawnRecord {
    ObjectId objectId = 0;
    PlayerId inputAuthority = NO_PLAYER;
    // The name under which every peer registered the object's template.
    std::string prefab;
    TypeDecl decl;
    std::vector<std::int32_t> state;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.U32(m.objectId);
        io.U32(m.inputAuthority);
        io.Text(m.prefab, MAX_PREFAB_NAME_BYTES);
        io.Record(m.decl);
        StateWords(io, m.state);
        io.Check(m.state.size() == m.decl.stateWords);
    }
};

struct DeltaRecord {
    ObjectId objectId = 0;
    std::vector<std::pair<std::uint16_t, std::int32_t>> words;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.U32(m.objectId);
        io.List(m.words, MAX_STATE_WORDS, 6, [](auto& f, auto& w) {
            f.U16(w.first);
            f.I32(w.second);
        });
    }
};

// A call on the wire: the 8-byte header (object id, call index, payload length) and the payload.
struct CallRecord {
    ObjectId objectId = 0;
    std::uint16_t callIndex = 0;
    std::vector<std::uint8_t> payload;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.U32(m.objectId);
        io.U16(m.callIndex);
        io.Blob(m.payload, MAX_CALL_PAYLOAD_BYTES);
    }
};

// One tick's traffic of one peer, applied by receivers in this order.
struct PacketBody {
    std::uint32_t tick = 0;
    std::vector<SpawnRecord> spawns;
    std::vector<ObjectId> despawns;
    std::vector<DeltaRecord> deltas;
    std::vector<CallRecord> calls;
    bool Empty() const { return spawns.empty() && despawns.empty() && deltas.empty() && calls.empty(); }

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.U32(m.tick);
        io.Records(m.spawns, MAX_RECORDS_PER_PACKET, 16);
        io.List(m.despawns, MAX_RECORDS_PER_PACKET, 4, [](auto& f, auto& id) { f.U32(id); });
        io.Records(m.deltas, MAX_RECORDS_PER_PACKET, 6);
        io.Records(m.calls, MAX_RECORDS_PER_PACKET, CALL_HEADER_BYTES);
    }
};

struct SessionListEntry {
    std::string name;
    std::uint16_t playerCount = 0;
    std::uint16_t maxPlayers = 0;
    bool open = true;
    bool operator==(const SessionListEntry&) const = default;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.Text(m.name, MAX_SESSION_NAME_BYTES);
        io.U16(m.playerCount);
        io.U16(m.maxPlayers);
        io.Bool(m.open);
    }
};

// Why the server closes a connection; sent in the closing ErrorNotice.
enum class CloseCode : std::uint8_t { ProtocolError = 1, Flooding = 2, TimedOut = 3, SlowReader = 4, ServerFull = 5 };

enum class StartStatus : std::uint8_t { Ok = 0, NotFound = 1, Closed = 2, Full = 3, InvalidRequest = 4 };

// The scene objects' shapes and, from the state authority, their initial state.
struct SceneObjectRecord {
    TypeDecl decl;
    std::vector<std::int32_t> state;

    template <typename IO, typename Self>
    static void Fields(IO& io, Self& m) {
        io.Record(m.decl);
        StateWords(io, m.state);
        io.Check(m.state.size() == m.decl.stateWords);
    }
};

// Every message kind, declared once: its number and its fields with their limits, which drive
// both its encoder and its decoder. A kind without fields declares none.
#define ZUV_SESSION_FIELDS(...)                                             \
    template <typename IO, typename Self>                                   \
    static void Fields([[maybe_unused]] IO& io, [[maybe_unused]] Self& m) { \
        __VA_ARGS__                                                         \
    }

struct Hello {
    static constexpr std::uint8_t KIND = 1;
    std::uint32_t version = PROTOCOL_VERSION;
    ZUV_SESSION_FIELDS(io.U32(m.version);)
};
struct HelloOk {
    static constexpr std::uint8_t KIND = 2;
    std::uint32_t version = PROTOCOL_VERSION;
    ZUV_SESSION_FIELDS(io.U32(m.version);)
};
struct JoinLobby {
    static constexpr std::uint8_t KIND = 3;
    ZUV_SESSION_FIELDS()
};
struct SessionList {
    static constexpr std::uint8_t KIND = 4;
    std::vector<SessionListEntry> sessions;
    ZUV_SESSION_FIELDS(io.Records(m.sessions, MAX_LISTED_SESSIONS, 7);)
};
struct StartSession {
    static constexpr std::uint8_t KIND = 5;
    std::string name;
    std::uint16_t maxPlayers = 4;
    bool allowCreate = true;
    bool listed = true;
    // An overlong name decodes (bounded by the frame) so that the server answers "not found".
    ZUV_SESSION_FIELDS(io.Text(m.name, MAX_FRAME_BYTES); io.U16(m.maxPlayers); io.Bool(m.allowCreate);
                       io.Bool(m.listed);)
};
struct StartResult {
    static constexpr std::uint8_t KIND = 6;
    StartStatus status = StartStatus::Ok;
    PlayerId localPlayer = NO_PLAYER;
    PlayerId master = NO_PLAYER;
    std::uint16_t maxPlayers = 0;
    std::vector<PlayerId> players;
    std::string sceneName;
    std::uint32_t loadSeq = 0;
    PlayerId sceneAuthority = NO_PLAYER;
    ZUV_SESSION_FIELDS(io.Enum(m.status, StartStatus::Ok, StartStatus::InvalidRequest); io.U32(m.localPlayer);
                       io.U32(m.master); io.U16(m.maxPlayers);
                       io.List(m.players, MAX_PLAYERS_PER_SESSION, 4, [](auto& f, auto& p) { f.U32(p); });
                       io.Text(m.sceneName, MAX_SCENE_NAME_BYTES); io.U32(m.loadSeq); io.U32(m.sceneAuthority);)
};
struct Leave {
    static constexpr std::uint8_t KIND = 7;
    ZUV_SESSION_FIELDS()
};
struct Packet {
    static constexpr std::uint8_t KIND = 8;
    PacketBody body;
    ZUV_SESSION_FIELDS(io.Record(m.body);)
};
struct Relay {
    static constexpr std::uint8_t KIND = 9;
    PlayerId sender = NO_PLAYER;
    PacketBody body;
    ZUV_SESSION_FIELDS(io.U32(m.sender); io.Record(m.body);)
};
// The three kinds that name one player: who joined, who left, who is master now.
template <std::uint8_t K>
struct PlayerNotice {
    static constexpr std::uint8_t KIND = K;
    PlayerId player = NO_PLAYER;
    ZUV_SESSION_FIELDS(io.U32(m.player);)
};
using PlayerJoined = PlayerNotice<10>;
using PlayerLeft = PlayerNotice<11>;
using MasterChanged = PlayerNotice<12>;
struct Despawned {
    static constexpr std::uint8_t KIND = 13;
    ObjectId objectId = 0;
    ZUV_SESSION_FIELDS(io.U32(m.objectId);)
};
struct SceneAuthority {
    static constexpr std::uint8_t KIND = 14;
    std::uint32_t loadSeq = 0;
    PlayerId player = NO_PLAYER;
    ZUV_SESSION_FIELDS(io.U32(m.loadSeq); io.U32(m.player);)
};
struct LoadScene {
    static constexpr std::uint8_t KIND = 15;
    std::string name;
    ZUV_SESSION_FIELDS(io.Text(m.name, MAX_SCENE_NAME_BYTES);)
};
struct SceneLoadStart {
    static constexpr std::uint8_t KIND = 16;
    std::string name;
    std::uint32_t loadSeq = 0;
    PlayerId authority = NO_PLAYER;
    ZUV_SESSION_FIELDS(io.Text(m.name, MAX_SCENE_NAME_BYTES); io.U32(m.loadSeq); io.U32(m.authority);)
};
struct LoadDone {
    static constexpr std::uint8_t KIND = 17;
    std::uint32_t loadSeq = 0;
    std::vector<SceneObjectRecord> objects;
    ZUV_SESSION_FIELDS(io.U32(m.loadSeq); io.Records(m.objects, MAX_SCENE_OBJECTS, 7);)
};
struct SetSessionFlags {
    static constexpr std::uint8_t KIND = 18;
    bool visible = true;
    bool open = true;
    ZUV_SESSION_FIELDS(io.Bool(m.visible); io.Bool(m.open);)
};
// Both ways: a client's keep-alive, and the server's answer to it.
struct Ping {
    static constexpr std::uint8_t KIND = 19;
    ZUV_SESSION_FIELDS()
};
struct ErrorNotice {
    static constexpr std::uint8_t KIND = 20;
    std::uint8_t code = 0;
    std::string text;
    ZUV_SESSION_FIELDS(io.U8(m.code); io.Text(m.text, MAX_ERROR_TEXT_BYTES);)
};
#undef ZUV_SESSION_FIELDS

#define ZUV_SESSION_MESSAGES(X) \
    X(Hello) X(HelloOk) X(JoinLobby) X(SessionList) X(StartSession) X(StartResult) X(Leave) X(Packet) \
    X(Relay) X(PlayerJoined) X(PlayerLeft) X(MasterChanged) X(Despawned) X(SceneAuthority) X(LoadScene) \
    X(SceneLoadStart) X(LoadDone) X(SetSessionFlags) X(Ping) X(ErrorNotice)

template <typename M>
void EncodeBody(WireWriter& w, const M& m) {
    FieldWriter io(w);
    M::Fields(io, m);
}

template <typename M>
bool DecodeBody(WireReader& r, M& m) {
    FieldReader io(r);
    M::Fields(io, m);
    return r.Ok();
}

#define ZUV_SESSION_VARIANT_ENTRY(M) M,
using Message = std::variant<ZUV_SESSION_MESSAGES(ZUV_SESSION_VARIANT_ENTRY) std::monostate>;
#undef ZUV_SESSION_VARIANT_ENTRY

// Which way each kind travels (a Ping goes both ways). A handler visits a Message with one case
// per kind it takes and one for the group it refuses, so a kind it forgot does not compile.
template <typename M, typename... Ms>
concept OneOf = (std::is_same_v<M, Ms> || ...);
template <typename M>
concept ServerBound =
    OneOf<M, Hello, JoinLobby, StartSession, Leave, Packet, LoadScene, LoadDone, SetSessionFlags, Ping>;
template <typename M>
concept ClientBound = OneOf<M, HelloOk, SessionList, StartResult, Relay, PlayerJoined, PlayerLeft, MasterChanged,
                            Despawned, SceneAuthority, SceneLoadStart, Ping, ErrorNotice>;

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Appends one complete frame (length, kind, body); false when it would exceed the frame limit.
template <typename M>
bool AppendFrame(std::vector<std::uint8_t>& out, const M& m)
{
    WireWriter w(out);
    std::size_t start = w.BeginFrame(M::KIND);
    EncodeBody(w, m);
    return w.EndFrame(start);
}

template <typename M>
std::vector<std::uint8_t> EncodeFrame(const M& m)
{
    std::vector<std::uint8_t> out;
    AppendFrame(out, m);
    return out;
}

// Decodes a frame's kind and body; nullopt for an unknown kind, a short or overlong body or a
// field over its limit.
std::optional<Message> DecodeMessage(std::span<const std::uint8_t> frame);

const char* MessageName(std::uint8_t kind);

} // namespace zuv::session
