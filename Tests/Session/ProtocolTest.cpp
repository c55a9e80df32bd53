/*
 * Checks the session wire format, the stream decoder, call payloads and log-line escaping from the
 * bytes up. Sample messages are encoded into frames, the frame header is stripped, the rest is
 * decoded, and the result is encoded again so that whole messages can be compared as bytes.
 * Hand-written hex fixes the format itself, which a round trip alone would not: an encoder and
 * decoder changed in step would still agree with each other. The other tests feed cut, extended,
 * random and over-limit input and expect rejection. The tests share no mutable state, so they can
 * run in any order.
 */
#include "Session/Protocol/Messages.h"
#include "Session/Protocol/SessionLog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string_view>

namespace zuv::session {
namespace {

// Drops the length prefix, so the result starts at the kind byte, as DecodeMessage expects. It is
// a view into `frame`, which must outlive it.
std::span<const std::uint8_t> Body(const std::vector<std::uint8_t>& frame) { return std::span(frame).subspan(FRAME_HEADER_BYTES); }

// Messages are compared through their encoding, which covers every encoded field without needing
// an equality operator on each type. An empty variant gives an empty vector, which equals no real
// frame.
std::vector<std::uint8_t> Reencode(const Message& message)
{
    std::vector<std::uint8_t> out;
    std::visit([&](const auto& m) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>) {
            AppendFrame(out, m);
        }
    }, message);
    return out;
}

// Declares 21 state words, so whoever pairs it with a state must pass exactly 21 values for the
// frame to decode. The test of field limits copies it and spoils one field at a time.
TypeDecl SampleDecl()
{
    return {"LobbyPlayer", 21, {{RPC_FROM_ANY_PEER, RpcTargets::StateAuthority, false, {ParamType::Int}},
                                {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers, true, {ParamType::String, ParamType::IntArray}}}};
}

std::vector<std::vector<std::uint8_t>> SampleFrames()
{
    PacketBody body;
    body.tick = 77;
    body.spawns.push_back({SpawnedObjectId(3, 1), 3, "Probe", SampleDecl(), std::vector<std::int32_t>(21, 5)});
    body.despawns = {SpawnedObjectId(3, 2)};
    body.deltas.push_back({SceneObjectId(2, 0), {{0, -1}, {11, 1}}});
    body.calls.push_back({SceneObjectId(2, 0), 5, {1, 0, 0, 0, 2, 0, 0, 0}});
    return {
        EncodeFrame(Hello{}),
        EncodeFrame(SessionList{{{"room-1", 2, 4, true}, {"123456", 4, 4, false}}}),
        EncodeFrame(StartSession{"123456", 4, false, false}),
        EncodeFrame(StartResult{StartStatus::Ok, 7, 2, 4, {2, 7}, "MultiplayerGameScene", 3, 2}),
        EncodeFrame(Packet{body}),
        EncodeFrame(Relay{9, body}),
        EncodeFrame(SceneLoadStart{"MultiplayerGameScene", 4, 2}),
        EncodeFrame(LoadDone{4, {{SampleDecl(), std::vector<std::int32_t>(21, 0)}}}),
        EncodeFrame(ErrorNotice{3, "slow reader"}),
    };
}

// The wire format, fixed: each kind's sample encodes to exactly these bytes (length, kind, fields in
// order; spaces and bars only for reading) and decodes back to them.
// One sample per kind, every field a value of its own so that two fields swapped show.
template <typename M>
struct Golden;  // a kind without a sample here does not compile

// Its bytes: tick | spawn: id, input authority, template, type (name, words, call: sources, targets,
// on arrival, parameters), state | despawn | delta: id, (index, value) x2 | call: id, index, payload.
#define PACKET_BODY                                                                                             \
    "0d0c0b0a | 0100 01000300 03000000 0200 5072 0200 5479 0200 0100 04 01 01 02 02 03 0200 11000000 22000000 " \
    "| 0100 02000300 | 0100 00000180 0200 0100 33000000 0000 44000000 | 0100 01000180 0500 0200 aabb"

// Must stay in step with PACKET_BODY, field by field. The body takes 80 bytes: tick 4, spawns 38,
// despawns 6, deltas 20, calls 12. With the kind byte that makes 81, the 0x51 that opens the
// Packet sample; Relay adds a four-byte player id and gets 85, or 0x55.
PacketBody GoldenBody() {
    PacketBody b;
    b.tick = 0x0A0B0C0D;
    b.spawns.push_back(
        {0x00030001,
         3,
         "Pr",
         {"Ty",
          2,
          {{RPC_FROM_INPUT_AUTHORITY, RpcTargets::StateAuthority, true, {ParamType::String, ParamType::IntArray}}}},
         {0x11, 0x22}});
    b.despawns = {0x00030002};
    // Index 1 comes before index 0 on purpose to the check: the bytes list the pairs in this same
    // order, so an encoder that sorted them would fail.
    b.deltas.push_back({0x80010000, {{1, 0x33}, {0, 0x44}}});
    b.calls.push_back({0x80010001, 5, {0xAA, 0xBB}});
    return b;
}

// Numbers are little-endian, so 0x01020304 is written 04030201. The leading length counts the kind
// byte and the fields but not itself: 1 + 4 = 5 here.
template <>
struct Golden<Hello> {
    static Hello Sample() { return {0x01020304}; }
    static constexpr const char* BYTES = "05000000 01 04030201";
};
template <>
struct Golden<HelloOk> {
    static HelloOk Sample() { return {0x05060708}; }
    static constexpr const char* BYTES = "05000000 02 08070605";
};
template <>
struct Golden<JoinLobby> {
    static JoinLobby Sample() { return {}; }
    static constexpr const char* BYTES = "01000000 03";
};
template <>
struct Golden<SessionList> {
    // The two sessions take 9 and 8 bytes, as their names differ in length; with the kind and the
    // two-byte count that is 1 + 2 + 9 + 8 = 20, or 0x14. The flags differ too, so one read from
    // the wrong entry shows.
    static SessionList Sample() { return {{{"ab", 2, 4, false}, {"c", 3, 5, true}}}; }
    static constexpr const char* BYTES = "14000000 04 0200 | 0200 6162 0200 0400 00 | 0100 63 0300 0500 01";
};
template <>
struct Golden<StartSession> {
    static StartSession Sample() { return {"room", 6, true, false}; }
    static constexpr const char* BYTES = "0b000000 05 0400 726f6f6d 0600 01 00";
};
template <>
struct Golden<StartResult> {
    static StartResult Sample() { return {StartStatus::Closed, 0x11, 0x22, 0x33, {0x44, 0x55}, "Sc", 0x66, 0x77}; }
    static constexpr const char* BYTES =
        "22000000 06 02 11000000 22000000 3300 0200 44000000 55000000 0200 5363 66000000 77000000";
};
template <>
struct Golden<Leave> {
    static Leave Sample() { return {}; }
    static constexpr const char* BYTES = "01000000 07";
};
template <>
struct Golden<Packet> {
    static Packet Sample() { return {GoldenBody()}; }
    static constexpr const char* BYTES = "51000000 08 " PACKET_BODY;
};
template <>
struct Golden<Relay> {
    static Relay Sample() { return {0x99, GoldenBody()}; }
    static constexpr const char* BYTES = "55000000 09 99000000 " PACKET_BODY;
};
template <>
struct Golden<PlayerJoined> {
    static PlayerJoined Sample() { return {0x12}; }
    static constexpr const char* BYTES = "05000000 0a 12000000";
};
template <>
struct Golden<PlayerLeft> {
    static PlayerLeft Sample() { return {0x13}; }
    static constexpr const char* BYTES = "05000000 0b 13000000";
};
template <>
struct Golden<MasterChanged> {
    static MasterChanged Sample() { return {0x14}; }
    static constexpr const char* BYTES = "05000000 0c 14000000";
};
template <>
struct Golden<Despawned> {
    static Despawned Sample() { return {0x00050006}; }
    static constexpr const char* BYTES = "05000000 0d 06000500";
};
template <>
struct Golden<SceneAuthority> {
    static SceneAuthority Sample() { return {0x21, 0x22}; }
    static constexpr const char* BYTES = "09000000 0e 21000000 22000000";
};
template <>
struct Golden<LoadScene> {
    static LoadScene Sample() { return {"Ma"}; }
    static constexpr const char* BYTES = "05000000 0f 0200 4d61";
};
template <>
struct Golden<SceneLoadStart> {
    static SceneLoadStart Sample() { return {"Ma", 0x31, 0x32}; }
    static constexpr const char* BYTES = "0d000000 10 0200 4d61 31000000 32000000";
};
template <>
struct Golden<LoadDone> {
    // The state holds one value because the type declares one word; the decoder refuses a state
    // whose size differs from its declaration.
    static LoadDone Sample() {
        return {0x41, {{{"Ob", 1, {{RPC_FROM_MASTER_CLIENT, RpcTargets::AllPeers, false, {ParamType::Int}}}}, {0x42}}}};
    }
    static constexpr const char* BYTES =
        "1a000000 11 41000000 0100 | 0200 4f62 0100 0100 08 02 00 01 01 | 0100 42000000";
};
template <>
struct Golden<SetSessionFlags> {
    static SetSessionFlags Sample() { return {false, true}; }
    static constexpr const char* BYTES = "03000000 12 00 01";
};
template <>
struct Golden<Ping> {
    static Ping Sample() { return {}; }
    static constexpr const char* BYTES = "01000000 13";
};
template <>
struct Golden<ErrorNotice> {
    static ErrorNotice Sample() { return {4, "no"}; }
    static constexpr const char* BYTES = "06000000 14 04 0200 6e6f";
};

// Skips every character that is not a hex digit, then reads the digits in pairs: "0a | 01" gives
// 0x0a, 0x01. Letters a to f count as digits wherever they stand, so the samples can hold no
// words, and an odd last digit is dropped.
std::vector<std::uint8_t> FromHex(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Tests each direction against the fixed bytes: encoding the sample must give them, and decoding
// them must give type M with every field in its place, which the second encoding shows.
template <typename M>
void ExpectFixedBytes() {
    const std::vector<std::uint8_t> expected = FromHex(Golden<M>::BYTES);
    EXPECT_EQ(EncodeFrame(Golden<M>::Sample()), expected) << MessageName(M::KIND);
    auto decoded = DecodeMessage(Body(expected));
    // Guards the dereference below. A failed ASSERT returns from this function alone, so the test
    // goes on to the remaining kinds.
    ASSERT_TRUE(decoded && std::holds_alternative<M>(*decoded)) << MessageName(M::KIND);
    EXPECT_EQ(Reencode(*decoded), expected) << MessageName(M::KIND);
}

TEST(Protocol, EveryKindHasItsFixedBytes) {
#define ZUV_EXPECT_FIXED_BYTES(M) ExpectFixedBytes<M>();
    ZUV_SESSION_MESSAGES(ZUV_EXPECT_FIXED_BYTES)
#undef ZUV_EXPECT_FIXED_BYTES
}

TEST(Protocol, FramesRoundTripAndCarryTheirLength)
{
    for (const auto& frame : SampleFrames()) {
        // Put together by hand rather than with the protocol's own reader, so that a mistake in
        // byte order there cannot hide itself.
        std::uint32_t length = frame[0] | frame[1] << 8 | frame[2] << 16 | frame[3] << 24;
        EXPECT_EQ(length, frame.size() - FRAME_HEADER_BYTES);
        auto decoded = DecodeMessage(Body(frame));
        ASSERT_TRUE(decoded.has_value()) << MessageName(frame[4]);
        EXPECT_EQ(Reencode(*decoded), frame) << MessageName(frame[4]);
    }
}

TEST(Protocol, EveryTruncationAndEveryTrailingByteIsRejected)
{
    for (const auto& frame : SampleFrames()) {
        auto body = Body(frame);
        // Starts at one byte so that the kind is present, and stops before the full size, which is
        // a valid message.
        for (std::size_t n = 1; n < body.size(); ++n) {
            // A frame cut short is rejected unless its remaining fields happen to be empty lists.
            auto decoded = DecodeMessage(body.first(n));
            if (decoded) {
                // An accepted prefix must encode back to exactly n bytes, which shows that the
                // decoder neither made up missing fields nor left bytes unread. The header is
                // subtracted because n counts the body alone.
                EXPECT_EQ(Reencode(*decoded).size() - FRAME_HEADER_BYTES, n) << MessageName(frame[4]);
            }
        }
        std::vector<std::uint8_t> longer(body.begin(), body.end());
        longer.push_back(0);
        EXPECT_FALSE(DecodeMessage(longer)) << MessageName(frame[4]);
    }
}

TEST(Protocol, RandomBytesNeverDecodeIntoOverLimitFields)
{
    // The fixed seed gives the same byte sequences on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes(1 + rng() % 64);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        // Overwrites the first random byte with a kind from 1 to 21, so that most inputs get past
        // the kind check and reach the field readers. The samples' kinds end at 0x14, which is 20.
        bytes[0] = static_cast<std::uint8_t>(1 + rng() % 21);
        if (auto m = DecodeMessage(bytes)) {
            ++decoded;
            if (auto* p = std::get_if<Packet>(&*m)) {
                for (const auto& c : p->body.calls)
                    EXPECT_LE(c.payload.size(), MAX_CALL_PAYLOAD_BYTES);
            }
        }
    }
    // Without this the test would also pass if the decoder rejected everything and the check in
    // the loop never ran.
    EXPECT_GT(decoded, 0);
}

TEST(Protocol, FieldLimitsAreEnforced)
{
    struct Case { const char* what; std::vector<std::uint8_t> frame; };
    TypeDecl bigState = SampleDecl();
    bigState.stateWords = MAX_STATE_WORDS + 1;
    // Its frame carries the full 21 state words, so the state matches and the empty source mask is
    // what gets it rejected.
    TypeDecl badSources = SampleDecl();
    badSources.calls[0].sources = 0;
    PacketBody bigCall;
    bigCall.calls.push_back({1, 1, std::vector<std::uint8_t>(MAX_CALL_PAYLOAD_BYTES + 1, 0)});
    PacketBody stateMismatch;
    // Two values against the 21 words that the type declares.
    stateMismatch.spawns.push_back({SpawnedObjectId(1, 1), 1, "Probe", SampleDecl(), {1, 2}});
    // In the last case 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte.
    const Case cases[] = {
        {"state over the word limit", EncodeFrame(LoadDone{1, {{bigState, {}}}})},
        {"call without sources", EncodeFrame(LoadDone{1, {{badSources, std::vector<std::int32_t>(21)}}})},
        {"call payload over 504 bytes", EncodeFrame(Packet{bigCall})},
        {"spawn state not matching its declaration", EncodeFrame(Packet{stateMismatch})},
        {"scene name over its limit", EncodeFrame(LoadScene{std::string(MAX_SCENE_NAME_BYTES + 1, 'a')})},
        {"invalid UTF-8 text", EncodeFrame(LoadScene{"\xC3\x28"})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeMessage(Body(c.frame))) << c.what;
    EXPECT_FALSE(DecodeMessage(std::vector<std::uint8_t>{99})) << "unknown kind";
}

// Escaping has to follow characters, not bytes. U+009B, a control character, is C2 9B in UTF-8 and
// is escaped, while C2 A0 has the same lead byte and stays. The Sinhala text holds bytes such as
// 0x81 and 0x8D that are harmless as continuation bytes. A lead byte cut off at the end passes
// through unchanged.
TEST(SessionLog, OneLineEscapesWhatCouldEndALineOrDriveATerminalAndKeepsTheRest) {
    struct Case {
        // Views carry their length, so the case with a NUL inside keeps all five of its
        // characters; a plain C string would end at the NUL.
        std::string_view in, out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {std::string_view("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"c1 \xc2\x9b end", "c1 \\u009b end"},
        {"\xc2\xa0 no-break space, \xe0\xb7\x81\xe0\xb7\x8a\xe2\x80\x8d\xe0\xb6\xbb\xe0\xb7\x93",
         "\xc2\xa0 no-break space, \xe0\xb7\x81\xe0\xb7\x8a\xe2\x80\x8d\xe0\xb6\xbb\xe0\xb7\x93"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const Case& c : cases) EXPECT_EQ(OneLine(c.in), c.out) << c.in;
}

TEST(Protocol, PayloadsMustMatchTheirParameters)
{
    CallDecl decl{RPC_FROM_ANY_PEER, RpcTargets::AllPeers, false, {ParamType::Int, ParamType::String, ParamType::IntArray}};
    // Lays out the first word, the text's length and bytes, then the other words, of which
    // words[1] is the array count. For {7, 2, 10, 11} and "hé" that is 4 + 4 + 3 + 4 + 8 = 23
    // bytes, with no padding after the text. `words` must not be empty, or at(0) throws.
    auto payload = [](std::vector<std::int32_t> words, std::string text) {
        std::vector<std::uint8_t> out;
        WireWriter w(out);
        w.I32(words.at(0));
        // The length is in bytes, not characters: "hé" counts 3 in UTF-8.
        w.I32(static_cast<std::int32_t>(text.size()));
        w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        for (std::size_t i = 1; i < words.size(); ++i)
            w.I32(words[i]);
        return out;
    };
    EXPECT_TRUE(PayloadMatches(decl, payload({7, 2, 10, 11}, "hé")));
    // Three elements need 12 bytes and 8 are left; in the next case a count of one uses 4 and
    // leaves 4 over.
    EXPECT_FALSE(PayloadMatches(decl, payload({7, 3, 10, 11}, "hé"))) << "array count past the end";
    EXPECT_FALSE(PayloadMatches(decl, payload({7, 1, 10, 11}, "hé"))) << "trailing bytes";
    EXPECT_FALSE(PayloadMatches(decl, payload({7, -1}, ""))) << "negative count";
    EXPECT_FALSE(PayloadMatches(decl, payload({7, 0}, "\xFF"))) << "invalid UTF-8";
}

TEST(Protocol, FrameDecoderSplitsStreamsAndRejectsBadLengths)
{
    std::vector<std::uint8_t> stream;
    AppendFrame(stream, Hello{});
    AppendFrame(stream, Ping{});
    FrameDecoder d;
    std::span<const std::uint8_t> frame;
    // Feeding single bytes splits even the length prefix across calls, so the decoder must hold
    // partial input between them.
    for (std::uint8_t b : stream)
        d.Feed(std::span(&b, 1));
    ASSERT_EQ(d.Next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame[0], Hello::KIND);
    ASSERT_EQ(d.Next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame[0], Ping::KIND);
    EXPECT_EQ(d.Next(frame), FrameDecoder::Result::NeedMore);

    // Zero leaves no room for the kind byte, the second is one past the limit, and the last would
    // wrap to 3 if a four-byte header were added in 32 bits. Only the header is fed, so the length
    // must be refused before any body arrives.
    for (std::uint32_t bad : {0u, static_cast<std::uint32_t>(MAX_FRAME_BYTES + 1), 0xFFFFFFFFu}) {
        FrameDecoder e;
        std::vector<std::uint8_t> header;
        WireWriter(header).U32(bad);
        e.Feed(header);
        EXPECT_EQ(e.Next(frame), FrameDecoder::Result::BadLength) << bad;
    }
}

} // namespace
} // namespace zuv::session
