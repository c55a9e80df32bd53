/*
 * Tests how session messages are turned into bytes and back, and which bytes the decoder must
 * refuse. SampleFrames supplies valid frames that the round-trip and truncation tests share; Body
 * strips the length header, and DecodeMessage reads the rest. Decoded messages are encoded again
 * with Reencode and compared as bytes, so no comparison of message structs is needed. The later
 * tests build input that breaks a limit or a declared layout, and the last one covers cutting a
 * byte stream into frames.
 */
#include "Session/Protocol/Messages.h"

#include <gtest/gtest.h>

#include <random>

namespace zuv::session {
namespace {

// A view into the frame, not a copy: the frame must outlive it and hold at least the header.
std::span<const std::uint8_t> Body(const std::vector<std::uint8_t>& frame) { return std::span(frame).subspan(FRAME_HEADER_BYTES); }

std::vector<std::uint8_t> Reencode(const Message& message)
{
    std::vector<std::uint8_t> out;
    std::visit([&](const auto& m) {
        // The empty alternative has no encoding, and if constexpr keeps AppendFrame from being
        // instantiated for it. Such a message gives an empty vector.
        if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>) {
            AppendFrame(out, m);
        }
    }, message);
    return out;
}

// Declares 21 state words, so each sample that carries a state for this type has to supply exactly
// 21 values.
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

TEST(Protocol, FramesRoundTripAndCarryTheirLength)
{
    for (const auto& frame : SampleFrames()) {
        // The length is little-endian and leaves out the header itself: a body of 10 bytes starts
        // with 0A 00 00 00. The byte after it, frame[4], is the message kind.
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
        for (std::size_t n = 1; n < body.size(); ++n) {
            // A frame cut short is rejected unless its remaining fields happen to be empty lists.
            auto decoded = DecodeMessage(body.first(n));
            if (decoded) {
                // A shorter body may decode only if it is a complete message by itself: encoded
                // again it must give exactly n bytes, so the decoder neither made up nor ignored
                // any.
                EXPECT_EQ(Reencode(*decoded).size() - FRAME_HEADER_BYTES, n) << MessageName(frame[4]);
            }
        }
        std::vector<std::uint8_t> longer(body.begin(), body.end());
        // One surplus zero byte must be enough for a refusal, so the decoder has to check that it
        // used up its input.
        longer.push_back(0);
        EXPECT_FALSE(DecodeMessage(longer)) << MessageName(frame[4]);
    }
}

TEST(Protocol, RandomBytesNeverDecodeIntoOverLimitFields)
{
    // The fixed seed makes each run see the same 20000 inputs, so a failure can be repeated.
    std::mt19937 rng(1234);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes(1 + rng() % 64);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        // Forces the kind byte into 1 to 21; a fully random one would often be refused before any
        // field is read.
        bytes[0] = static_cast<std::uint8_t>(1 + rng() % 21);
        if (auto m = DecodeMessage(bytes)) {
            ++decoded;
            if (auto* p = std::get_if<Packet>(&*m)) {
                for (const auto& c : p->body.calls)
                    EXPECT_LE(c.payload.size(), MAX_CALL_PAYLOAD_BYTES);
            }
        }
    }
    // Without this the test would also pass if the decoder refused everything.
    EXPECT_GT(decoded, 0);
}

// EncodeFrame writes these values without complaint, so the refusals checked here come from the
// decoder.
TEST(Protocol, FieldLimitsAreEnforced)
{
    struct Case { const char* what; std::vector<std::uint8_t> frame; };
    TypeDecl bigState = SampleDecl();
    bigState.stateWords = MAX_STATE_WORDS + 1;
    TypeDecl badSources = SampleDecl();
    badSources.calls[0].sources = 0;
    PacketBody bigCall;
    bigCall.calls.push_back({1, 1, std::vector<std::uint8_t>(MAX_CALL_PAYLOAD_BYTES + 1, 0)});
    PacketBody stateMismatch;
    stateMismatch.spawns.push_back({SpawnedObjectId(1, 1), 1, "Probe", SampleDecl(), {1, 2}});
    // In the last row 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a valid continuation
    // byte.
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

TEST(Protocol, PayloadsMustMatchTheirParameters)
{
    CallDecl decl{RPC_FROM_ANY_PEER, RpcTargets::AllPeers, false, {ParamType::Int, ParamType::String, ParamType::IntArray}};
    // Writes the first word, the text with its length in bytes, then the remaining words, which
    // stand for the array's count and elements. The count is passed by hand so that it can
    // disagree with the elements.
    auto payload = [](std::vector<std::int32_t> words, std::string text) {
        std::vector<std::uint8_t> out;
        WireWriter w(out);
        w.I32(words.at(0));
        w.I32(static_cast<std::int32_t>(text.size()));
        w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        for (std::size_t i = 1; i < words.size(); ++i)
            w.I32(words[i]);
        return out;
    };
    // "hé" takes 3 bytes in UTF-8, so this payload has 4 + 4 + 3 + 4 + 8 = 23 bytes. Below, a
    // count of 3 needs 12 array bytes where 8 are left, and a count of 1 leaves 4 over.
    EXPECT_TRUE(PayloadMatches(decl, payload({7, 2, 10, 11}, "hé")));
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
    // Feeding single bytes splits the header as well as the body, as a stream transport may do.
    for (std::uint8_t b : stream)
        d.Feed(std::span(&b, 1));
    ASSERT_EQ(d.Next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame[0], Hello::KIND);
    ASSERT_EQ(d.Next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame[0], Ping::KIND);
    EXPECT_EQ(d.Next(frame), FrameDecoder::Result::NeedMore);

    // Zero leaves no room for the kind byte, the second is one over the limit, and the last would
    // wrap around if a header size were added in 32 bits. Only the header is fed, so the refusal
    // must not wait for a body.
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
