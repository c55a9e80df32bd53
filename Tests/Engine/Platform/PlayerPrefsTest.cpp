// The preferences store: values by kind, the file it saves, atomic replacement, private
// modes and recovery from a corrupt file.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Tests/Engine/Platform/TempDir.h"
#include "Tests/Support/NestedJson.h"

using namespace zuv;
using zuv::testing::ModeOf;
using zuv::testing::ReadFile;
using zuv::testing::TempDir;
using zuv::testing::WriteFile;

namespace {

// Runs the preferences store against a real directory and checks what it returns, what it writes
// and what it logs. The store is reached through static calls, so the fixture opens it before each
// test and closes it afterwards. Tests either set values and save them, or write the file by hand
// and then call Restart, since file contents are taken up on opening. The temporary directory is a
// member of the fixture, so it outlives the Close in TearDown.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Open(dataDir()); }
    void TearDown() override { PlayerPrefs::Close(); }
    std::filesystem::path dataDir() const { return tmp.path() / "data"; }
    std::filesystem::path file() const { return dataDir() / "prefs.json"; }
    // Reopens the store as a new run of the program would.
    void Restart() {
        // Close does not save. Changes made since the last Save are dropped, and a file that a
        // test wrote by hand is not overwritten before Open reads it.
        PlayerPrefs::Close();
        PlayerPrefs::Open(dataDir());
    }

    TempDir tmp;
};

}  // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndRestart) {
    PlayerPrefs::SetInt("UserId", 42);
    PlayerPrefs::SetInt("PlayerGems", -5);
    PlayerPrefs::SetString("Username", "Nimal \xE0\xB6\xB1");
    PlayerPrefs::SetString("Empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("UserId", 0), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerGems", 0), -5);
    EXPECT_EQ(PlayerPrefs::GetString("Username", "You"), "Nimal \xE0\xB6\xB1");
    // HasKey is what tells a stored empty string from a missing key, since GetString could return
    // "" for either when the default is empty.
    EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
    EXPECT_EQ(PlayerPrefs::GetString("Empty", "x"), "");
    // Keys are written in the order they were first set, not sorted, and text stays as raw UTF-8.
    EXPECT_EQ(ReadFile(file()), "{\"UserId\":42,\"PlayerGems\":-5,\"Username\":\"Nimal \xE0\xB6\xB1\",\"Empty\":\"\"}");
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreLostAndMissingKeysReadAsTheDefault) {
    PlayerPrefs::SetInt("CurrentWager", 30);
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentWager"));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager", 10), 10);
    EXPECT_EQ(PlayerPrefs::GetString("Username", "Player"), "Player");
}

TEST_F(PlayerPrefsTest, AValueOfTheOtherKindReadsAsTheDefault) {
    // None of these values is converted. The text "7" is not read as a number, and 4294967296 is 2
    // to the power 32, which would turn into 0 if cut to 32 bits. The values under i and j lie
    // outside the signed 64-bit range, j by just one.
    WriteFile(file(), R"({"a":"7","b":7,"c":1.5,"d":true,"e":4294967296,"f":null,"g":{"x":1},)"
                      R"("h":1e300,"i":123456789012345678901234567890,"j":-9223372036854775809,"k":[[1]]})");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("b", "def"), "def");
    for (const char* key : {"c", "d", "e", "f", "g", "h", "i", "j", "k"}) {
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), -1) << key;
        EXPECT_EQ(PlayerPrefs::GetString(key, "def"), "def") << key;
    }
    // Setting a key replaces its kind along with its value, so the former int 7 is gone and GetInt
    // falls back to its default.
    PlayerPrefs::SetString("b", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("b", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("b"), "now text");
    PlayerPrefs::SetInt("g", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("g"), 3) << "a value of any kind can be replaced";
    // Odd values are written back as they read and the file reads again.
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("g"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("b"), "now text");
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    // A numbered corrupt file would appear here if the store could not read back what it had saved
    // itself.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "prefs.json.corrupt-1"));
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAll) {
    PlayerPrefs::SetInt("MusicMuted", 1);
    PlayerPrefs::SetString("AccessToken", "abc");
    PlayerPrefs::SetInt("SfxMuted", 1);
    PlayerPrefs::DeleteKey("MusicMuted");
    PlayerPrefs::DeleteKey("NeverThere");
    EXPECT_FALSE(PlayerPrefs::HasKey("MusicMuted"));
    EXPECT_TRUE(PlayerPrefs::HasKey("SfxMuted"));
    ASSERT_TRUE(PlayerPrefs::Save());
    // DeleteAll clears the store in memory; the file needs the Save that follows to become {}.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("AccessToken"));
    EXPECT_FALSE(PlayerPrefs::HasKey("SfxMuted"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("AccessToken"));
    EXPECT_EQ(ReadFile(file()), "{}");
}

TEST_F(PlayerPrefsTest, DirectoryAndFileArePrivate) {
    std::filesystem::permissions(dataDir(), std::filesystem::perms::all);
    Restart();
    PlayerPrefs::SetInt("x", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ModeOf(dataDir()), 0700u);
    EXPECT_EQ(ModeOf(file()), 0600u);
    // Nothing has changed since the previous Save, yet the next one must still write the file
    // anew, or the widened mode would remain.
    std::filesystem::permissions(file(), std::filesystem::perms::all);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ModeOf(file()), 0600u) << "a replaced file is private again";
}

TEST_F(PlayerPrefsTest, AFailedSaveLeavesTheOldFileIntact) {
    PlayerPrefs::SetInt("UserTotalScore", 120);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string before = ReadFile(file());
    // The temporary file cannot be written when a directory stands in its place.
    std::filesystem::create_directory(dataDir() / "prefs.json.tmp");
    PlayerPrefs::SetInt("UserTotalScore", 999);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains("Could not save preferences"));
    EXPECT_EQ(ReadFile(file()), before);
    std::filesystem::remove(dataDir() / "prefs.json.tmp");
    // Memory still holds the unsaved 999, so the store is reopened to show that 120 is what the
    // file kept.
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalScore"), 120);
}

TEST_F(PlayerPrefsTest, ALeftoverTemporaryFileIsIgnoredAndReplaced) {
    PlayerPrefs::SetString("EquippedCard", "royal_card");
    ASSERT_TRUE(PlayerPrefs::Save());
    WriteFile(dataDir() / "prefs.json.tmp", "{\"EquippedCard\":\"half-writ");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("EquippedCard"), "royal_card");
    PlayerPrefs::SetString("EquippedBoard", "green_board");
    ASSERT_TRUE(PlayerPrefs::Save());
    // The temporary file must be gone after a successful save: its half-written content was
    // overwritten and it then took the place of prefs.json.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "prefs.json.tmp"));
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("EquippedBoard"), "green_board");
}

TEST_F(PlayerPrefsTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The last body is well-formed, but 1e400 is beyond the range of a double. That one number
    // makes the whole file unreadable, and the good UserId is lost with it.
    const char* bodies[] = {"{\"UserId\":4", "[1,2,3]", "\xff\xfe garbage", "42", "{\"UserId\":4,\"h\":1e400}"};
    int n = 0;
    for (const char* body : bodies) {
        ++n;
        WriteFile(file(), body);
        LogCapture log;
        Restart();
        // Files set aside earlier stay in the directory, so the number rises by one with each
        // body, from corrupt-1 to corrupt-5.
        const std::string aside = "prefs.json.corrupt-" + std::to_string(n);
        EXPECT_EQ(log.Count(aside), 1) << body;
        EXPECT_FALSE(PlayerPrefs::HasKey("UserId")) << body;
        EXPECT_EQ(ReadFile(dataDir() / aside), body) << "first free number, content kept";
        EXPECT_FALSE(std::filesystem::exists(file()));
    }
    PlayerPrefs::SetInt("UserId", 7);
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("UserId"), 7);
}

TEST_F(PlayerPrefsTest, AFileNestedTooDeepOrTooWideIsMovedAsideKeepingWhatReads) {
    using zuv::test::ManyMembers;
    using zuv::test::NestedArrays;
    using zuv::test::ObjectWithNested;
    const std::string kept = R"("SelectedLanguage":1,"AccessToken":"tok-0123456789")";
    struct Case {
        const char* name;
        std::string body;
        int selectedLanguage;  // -1: not kept
        std::string why;       // how the reason in the log line begins
        std::string outcome;   // how the log line ends
    };
    // Values are salvaged only when the text is a complete JSON object that breaks a limit. In the
    // first case SelectedLanguage, AccessToken, UserId and Nested make the 4 kept, and the deep
    // member is the 1 left out. A list has no keys to keep, so its kind is the reason logged and
    // not its depth. Text cut off at 150 characters is a syntax error, and nothing is kept from
    // it.
    const Case cases[] = {
        {"values around a member a million deep", ObjectWithNested(1000000, kept, R"("UserId":9,"Nested":{"a":[1]})"),
         1, "JSON nested deeper than 64 levels)",
         "; moved it to prefs.json.corrupt-1 and kept the 4 values it could read, leaving out 1"},
        {"a list a million deep", "[" + NestedArrays(1000000) + "]", -1, "expected an object, found array)",
         "; moved it to prefs.json.corrupt-2 and starting with empty preferences"},
        {"deep and then broken", ObjectWithNested(100, kept, "").substr(0, 150), -1, "[json.exception.parse_error",
         "; moved it to prefs.json.corrupt-3 and starting with empty preferences"},
        {"a member holding an object of 100,000 members", "{" + kept + R"(,"Wide":{)" + ManyMembers(100000) + "}}", 1,
         "JSON object with more than 1000 members)",
         "; moved it to prefs.json.corrupt-4 and kept the 2 values it could read, leaving out 1"},
    };
    // The key is marked before any file supplies its value, so the token must be registered as a
    // secret when a later Restart loads it.
    PlayerPrefs::MarkSecret("AccessToken");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file(), c.body);
        LogCapture log;
        Restart();
        // Setting a file aside logs a single line that holds both the reason and the outcome. The
        // assertion also guards the access to the first line below.
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_TRUE(line.starts_with("Preferences file " + file().string() + " is unreadable (" + c.why)) << line;
        EXPECT_TRUE(line.ends_with(c.outcome)) << line;
        EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), c.selectedLanguage);
        // The file is gone even when values were kept. Until the next Save those values exist only
        // in memory and in the copy set aside.
        EXPECT_FALSE(std::filesystem::exists(file()));
    }
    // The store itself may hold any number of keys.
    WriteFile(file(), "{" + ManyMembers(5000) + "}");
    Restart();
    // This key lies far beyond the 1000 members allowed to a nested object, so the top level was
    // not cut short at that limit.
    EXPECT_EQ(PlayerPrefs::GetInt("k4999"), 1);
    EXPECT_TRUE(std::filesystem::exists(file()));
    Restart();
    // Later files were set aside under other numbers, and the first copy was not overwritten.
    ASSERT_EQ(ReadFile(dataDir() / "prefs.json.corrupt-1"), cases[0].body) << "the original is kept aside";
    WriteFile(file(), cases[0].body);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("AccessToken"), "tok-0123456789");
    EXPECT_EQ(PlayerPrefs::GetInt("UserId"), 9);
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    ASSERT_TRUE(PlayerPrefs::Save());
    // Saving makes the salvage permanent: the four kept values in their original order, without
    // the deep member x.
    EXPECT_EQ(ReadFile(file()),
              R"({"SelectedLanguage":1,"AccessToken":"tok-0123456789","UserId":9,"Nested":{"a":[1]}})");
    LogCapture log;
    Log::Info("tok-0123456789");
    EXPECT_TRUE(log.ContainsExact("***")) << "a kept secret is still redacted";
    // Registered secrets belong to the log and not to the store, so closing the store would not
    // clear them for later tests.
    Log::ClearSecrets();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage"), 1) << "the next start reads the saved file";
}

TEST_F(PlayerPrefsTest, SecretValuesAreRedactedFromTheLog) {
    PlayerPrefs::SetString("AccessToken", "tok-0123456789");
    PlayerPrefs::MarkSecret("AccessToken");
    // Replacing a marked value adds the new one to the secrets without dropping the old one, as
    // the old token may still turn up in messages.
    PlayerPrefs::SetString("AccessToken", "tok-abcdefghij");
    LogCapture log;
    Log::Info("first tok-0123456789 then tok-abcdefghij");
    // Redaction happened when the message was logged, so the captured line keeps its *** after the
    // secrets are cleared.
    Log::ClearSecrets();
    EXPECT_TRUE(log.ContainsExact("first *** then ***"));
}
