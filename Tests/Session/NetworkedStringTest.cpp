// What a replica reads of a networked string that its owner wrote.
#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {
namespace {

TEST_F(PeersTest, AStringReachesReplicasAsValidUtf8OfAtMostSixteenCharacters)
{
    struct Case {
        const char* name;
        std::string written;
        std::string read;
    };
    std::string sixteenLetters;
    // These three bytes encode the single character U+0D9A, so sixteen of them are 48 bytes and a
    // limit counted in bytes would cut too early.
    for (int i = 0; i < 16; ++i)
        sixteenLetters += "\xE0\xB6\x9A";
    // Literals are split where a letter such as 'e' would be read as part of the hex escape. Each
    // invalid byte becomes one U+FFFD: two for C0 AF, three for the surrogate.
    const Case cases[] = {
        {"Plain", "Kamal", "Kamal"},
        {"SinhalaCutAtSixteenCharacters", sixteenLetters + "\xE0\xB6\x9A\xE0\xB6\x9A", sixteenLetters},
        {"OverlongSlash", "\xC0\xAF" "etc", "\xEF\xBF\xBD\xEF\xBF\xBD" "etc"},
        {"BrokenSequenceKeepsTheNextLetter", "\xC3" "A", "\xEF\xBF\xBD" "A"},
        {"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    StartFour();
    Probe& p = SpawnProbe(*peers[0]);
    Frames(2);
    for (const Case& c : cases) {
        // All cases reuse one probe, so each read must show that the previous text was replaced
        // completely.
        p.Name = c.written;
        Frames(2);
        Probe* replica = Replica(*peers[2], p.Id());
        ASSERT_TRUE(replica);
        EXPECT_EQ(replica->Name.Get(), c.read) << c.name;
        EXPECT_EQ(p.Name.Get(), c.read) << c.name << " reads the same on its owner";
        EXPECT_TRUE(IsValidUtf8(replica->Name.Get())) << c.name;
    }
}

}  // namespace
}  // namespace zuv::session::test
