// The string table: the English texts as the screens expect them, and a Sinhala text for
// every key that keeps the English one's placeholders and draws with the Sinhala font.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Gfx/FontAsset.h"
#include "Engine/Core/Utf8.h"
#include "Scripts/UI/LocalizationTables.h"

using namespace zuv;

namespace {

// Every key with its English text, written out independently of the table.
const std::vector<std::pair<std::string_view, std::string_view>> kEnglish = {
    {"menu_play", "PLAY"},
    {"menu_multiplayer", "MULTIPLAYER"},
    {"menu_friendsmp", "Play with Friends"},
    {"menu_settings", "SETTINGS"},
    {"menu_quit", "QUIT"},
    {"menu_resume", "Resume"},
    {"menu_restart", "Restart"},
    {"menu_lb", "Leaderboard"},
    {"menu_wallet", "Wallet"},
    {"menu_shop", "Shop"},
    {"ldrboard", "Leaderboard"},
    {"settings_change", "Change"},
    {"btn_save", "SAVE"},
    {"game_won", "You Won!"},
    {"game_won_msg", "Victory is ours"},
    {"game_lost", "You Lost!"},
    {"game_lost_msg", "We're defeated"},
    {"game_draw", "DRAW"},
    {"game_play_again", "Play Again"},
    {"game_home", "Home"},
    {"game_our", "Our"},
    {"game_their", "Their"},
    {"game_trump", "Trump"},
    {"game_last_round", "Last Round"},
    {"round_won", "Round Won!"},
    {"round_lost", "Round Lost"},
    {"round_draw", "Round Draw"},
    {"round_won_msg", "You won {0} tokens."},
    {"round_lost_msg", "You lost {0} tokens."},
    {"round_draw_msg", "No tokens changed."},
    {"roundwon", "We won this Round!"},
    {"roundwon1", "Give us one card because we choose the trump"},
    {"roundwon2", "Give us two cards because you choose the trump"},
    {"roundlost", "We lost this Round!"},
    {"roundlost1", "We Lost one cards because they choose the trump"},
    {"roundlost2", "We Lost two cards because we choose the trump"},
    {"KapothiWon", "Kapothi !"},
    {"KapothiWonMsg", "Hooray! We won all 8 tricks. Give us 3 cards from them !"},
    {"KapothiLost", "Oh ! Kapothi !"},
    {"KapothiLostMsg", "oh oh ! They won all 8 tricks. We have to give them 3 cards !"},
    {"round_Draw", "This round is a Draw!"},
    {"roundDraw_msg", "No one wins this round."},
    {"round_okay", "Okay"},
    {"lr_none", "No rounds played yet."},
    {"lr_won", "We won the last round!"},
    {"lr_lost", "We lost the last round!"},
    {"trumpselectTitle", "Select a Trump"},
    {"trumpselectInfo", "Look Carefully and select a trump"},
    {"trumpselectPlay", "Play"},
    {"pop_logout", "Do you want to\nlogout?"},
    {"pop_quit", "Do you want quit the game?"},
    {"pop_restart", "Do you want to restart ?"},
    {"lbl_music", "Music"},
    {"lbl_sound", "Sound"},
    {"lbl_language", "Language"},
    {"lbl_province", "Province"},
    {"lbl_logout", "Logout"},
    {"details_Title", "Enter your Details"},
    {"details_nameinfo", "Type you name here"},
    {"details_numinfo", "Mobile Number"},
    {"details_changenum", "Change Number"},
    {"details_continue", "CONTINUE"},
    {"qp_title", "Quickplay"},
    {"qp_select", "Select Cards"},
    {"qp_info", "Select how many cards for each team"},
    {"wallet_title", "Wallet"},
    {"wallet_card_des", "Card Designs"},
    {"wallet_board_des", "Board Designs"},
    {"wallet_select", "Select"},
    {"wallet_selected", "Selected"},
    {"wallet_buy_popup", "Want to buy?"},
    {"shop_title", "Shop"},
    {"shop_buy", "Buy"},
    {"shop_confirm_title", "Want to buy?"},
    {"sys_update_title", "Update Available!"},
    {"sys_update_msg", "New update of ZUV game is now available"},
    {"sys_update_btn", "Update"},
    {"sys_no_net_title", "Lost Connection"},
    {"sys_no_net_msg", "Couldn't connect to the internet. Please check."},
    {"sys_no_net_retry", "Try again"},
    {"err_match_failed", "Matchmaking Failed"},
    {"err_match_desc", "Something went wrong while trying to find a match. Please try again."},
    {"err_try_again", "Try Again"},
    {"err_lost_conn", "Lost Connection"},
    {"err_net_desc", "Couldn't connect to the internet. Please check your connection."},
    {"err_reconnect", "Reconnect"},
    {"mp_prvtitle", "Which province do you live in?"},
    {"mp_prvinfo", "You change your province later in settings"},
    {"mp_prvstart", "Start"},
    {"mp_mmtitle", "Multiplayer"},
    {"mp_mminfo", "Pick an opponent’s province and start the challenge"},
    {"mp_mmteamA", "Team A"},
    {"mp_mmteamB", "Team B"},
    {"mp_mmstart", "Find Players"},
    {"mp_mmwaiting", "Waiting"},
    {"mp_mmsearching", "Searching"},
    {"mp_you", "You"},
    {"mp_waiting", "Waiting for more players joining ..."},
    {"mp_timeout", "Timeout for waiting."},
    {"mp_tryagain", "Try Again"},
    {"mp_play_friends_title", "Play with your Friends !"},
    {"mp_room_desc", "You can create a room or you can join into other room"},
    {"mp_create_room", "Create Room"},
    {"mp_join_room", "Join Room"},
    {"mp_share_id", "Please share room id with your friends"},
    {"mp_add_friends", "You can add up to 3 of your friends and enjoy !"},
    {"mp_owner", "Owner"},
    {"mp_partner", "Partner"},
    {"mp_set_partner", "Set Partner"},
    {"mp_opponent", "Opponent"},
    {"mp_start", "Start"},
    {"mp_warns", "Don't want to full filled the 4 people to start"},
    {"mp_are_you_ready", "Are you ready ?"},
    {"mp_lets_start", "Start"},
    {"mp_join_friends_title", "Join Friends Room !"},
    {"mp_join_code_desc", "Please enter the code of your friends room."},
    {"mp_join_action_btn", "Join Room"},
    {"mp_joined_welcome", "Welcome to {0}'s Room !"},
    {"mp_friends_list_header", "Friends list"},
    {"mp_wait_host_msg", "Please wait until your friend start the game"},
    {"mp_force_start_confirm", "Don't want to full filled the 4 people to start"},
    {"mp_unable_join_title", "Unable to Join Room"},
    {"mp_unable_join_desc", "An error occurred while attempting to join your friend’s room"},
    {"mp_unable_retry_btn", "Try Again"},
    {"mp_invalid_id_title", "Invalid Room ID"},
    {"mp_invalid_id_desc", "The room ID you entered is incorrect or does not exist. Please check again."},
    {"mp_reenter_btn", "Re-Enter"},
};

// Indexes the rows by key. emplace keeps the first row of a repeated key and drops the later ones,
// so a duplicate makes the map smaller than the table, which the first test relies on.
std::map<std::string_view, TranslationRow> RowsByKey() {
    std::map<std::string_view, TranslationRow> byKey;
    for (const TranslationRow& row : TranslationRows()) byKey.emplace(row.key, row);
    return byKey;
}

// Counts occurrences that do not overlap, going on after the end of each match: "{0} {0}" gives 2.
// The part must not be empty, since the search would then find the same position for ever.
size_t CountOf(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The code points of the conjunct rule: al-lakuna, then a zero-width joiner, then rayanna or
// yayanna gives the joined form of that letter.
constexpr char32_t kAlLakuna = 0x0DCA;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kRayanna = 0x0DBB;
constexpr char32_t kYayanna = 0x0DBA;

}  // namespace

TEST(LocalizationTable, EveryKeyOnceWithItsEnglishText) {
    const auto byKey = RowsByKey();
    // The checks work together. Equal sizes here rule out repeated keys, the next line ties the
    // row count to the list above, and the loop finds each listed key, so a row added to the table
    // must be added to the list too.
    EXPECT_EQ(byKey.size(), TranslationRows().size()) << "a key appears twice";
    EXPECT_EQ(TranslationRows().size(), kEnglish.size());
    // Keys are compared exactly, including case: "round_draw" and "round_Draw" are two entries
    // with different texts.
    for (const auto& [key, english] : kEnglish) {
        auto it = byKey.find(key);
        // Stops the test on a missing key, because the lines below read through the iterator.
        ASSERT_NE(it, byKey.end()) << key;
        EXPECT_EQ(it->second.english, english) << key;
        EXPECT_FALSE(it->second.sinhala.empty()) << key;
    }
}

TEST(LocalizationTable, SinhalaKeepsPlaceholdersAndSharedTexts) {
    const auto byKey = RowsByKey();
    for (const TranslationRow& row : TranslationRows()) {
        EXPECT_EQ(CountOf(row.sinhala, "{0}"), CountOf(row.english, "{0}")) << row.key;
        // Each brace has to belong to a "{0}". A text with "{0} {1}" would have two opening braces
        // but one placeholder and fail here, as would a placeholder with a space inside it.
        EXPECT_EQ(CountOf(row.sinhala, "{"), CountOf(row.sinhala, "{0}")) << row.key;
        EXPECT_EQ(CountOf(row.sinhala, "}"), CountOf(row.sinhala, "{0}")) << row.key;
    }
    // The comparison above also passes when both languages lack the placeholder, so the three
    // texts that need a value are checked for exactly one.
    for (std::string_view key : {"round_won_msg", "round_lost_msg", "mp_joined_welcome"})
        EXPECT_EQ(CountOf(byKey.at(key).sinhala, "{0}"), 1u) << key;
    // Two keys carry the same message, so a change to one has to be made to the other in both
    // languages.
    EXPECT_EQ(byKey.at("mp_warns").sinhala, byKey.at("mp_force_start_confirm").sinhala);
    EXPECT_EQ(byKey.at("mp_warns").english, byKey.at("mp_force_start_confirm").english);
    // The line break belongs to the English text alone; the Sinhala one has none.
    EXPECT_EQ(CountOf(byKey.at("pop_logout").english, "\n"), 1u);
    EXPECT_EQ(CountOf(byKey.at("pop_logout").sinhala, "\n"), 0u);
    EXPECT_NE(byKey.at("sys_update_msg").sinhala.find("ZUV"), std::string_view::npos);
}

// The Sinhala font has no Latin letters: anything but Sinhala, digits, punctuation, the
// game's name and the teams' letters would fall back to another font mid-word. Conjuncts need a joiner after the
// al-lakuna, or they show a bare sign instead of the joined letter.
TEST(LocalizationTable, SinhalaTextsAreWrittenInSinhala) {
    // The complete set of marks allowed besides Sinhala letters and digits. A text that needs
    // another one, such as a colon, fails until it is added here.
    const std::u32string_view punctuation = U" !?.,'-";
    for (const TranslationRow& row : TranslationRows()) {
        std::string text(row.sinhala);
        const bool teamName = row.key == "mp_mmteamA" || row.key == "mp_mmteamB";
        // The team's letter is the last character of its key, so "mp_mmteamA" allows an A but not
        // a B. Other rows get "ZUV" a second time, which finds nothing more to remove.
        const std::string_view team = teamName ? row.key.substr(row.key.size() - 1) : std::string_view("ZUV");
        for (std::string_view allowed : std::initializer_list<std::string_view>{"{0}", "ZUV", team}) {
            // Allowed parts become a space instead of vanishing, so the characters on either side
            // do not become neighbours and form a pair that the conjunct check would misread. A
            // space contains none of the parts, so the loop ends.
            for (size_t at; (at = text.find(allowed)) != std::string::npos;) text.replace(at, allowed.size(), " ");
        }
        std::u32string cps;
        ASSERT_TRUE(utf8::Decode(text, cps)) << row.key << " is not valid UTF-8";
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            // The whole Sinhala block of Unicode, including positions with no character assigned;
            // whether a glyph exists is left to the font test.
            const bool sinhala = c >= 0x0D80 && c <= 0x0DFF;
            const bool digit = c >= U'0' && c <= U'9';
            // A joiner is accepted only straight after an al-lakuna; anywhere else it is reported
            // like a foreign character. The test on i keeps the look back inside the string.
            const bool joiner = c == kZeroWidthJoiner && i > 0 && cps[i - 1] == kAlLakuna;
            EXPECT_TRUE(sinhala || digit || joiner || punctuation.find(c) != std::u32string_view::npos)
                << row.key << ": U+" << std::hex << static_cast<uint32_t>(c) << " at " << std::dec << i;
            // An al-lakuna may end a text or stand before other consonants, as in ල්ව. Only
            // rayanna and yayanna need the joiner: with it in between, the next code point is the
            // joiner and the check passes.
            if (c == kAlLakuna && i + 1 < cps.size()) {
                EXPECT_TRUE(cps[i + 1] != kRayanna && cps[i + 1] != kYayanna) << row.key << ": conjunct without a joiner at " << i;
            }
        }
    }
}

// Every letter and sign beyond ASCII must come from the Sinhala font itself; ASCII marks may
// fall back to the English font.
TEST(LocalizationTable, TheSinhalaFontHasEveryLetterUsed) {
    FontAsset font("NotoSansSinhala", "/usr/share/fonts/truetype/noto/NotoSansSinhala-Regular.ttf", "", "Sinh");
    // Probes one Sinhala letter first. The font is read from a system path, and without this stop
    // a machine that lacks it would report the letters as missing one by one.
    ASSERT_TRUE(font.HasGlyph(U'\u0D9A')) << "font not found";
    std::set<char32_t> missing;
    for (const TranslationRow& row : TranslationRows()) {
        std::u32string cps;
        utf8::Decode(row.sinhala, cps);
        // The bound leaves out ASCII only, so the zero-width joiner has to be in the font as well
        // as the letters. The set keeps each missing code point once, however many rows use it.
        for (char32_t c : cps)
            if (c >= 0x80 && !font.HasGlyph(c)) missing.insert(c);
    }
    // The message is built only when the check fails, so begin() is read only when the set has an
    // element. The set is sorted, so that is the lowest missing code point.
    EXPECT_TRUE(missing.empty()) << "first missing: U+" << std::hex << static_cast<uint32_t>(*missing.begin());
    FontAsset::CloseAll();
}

// A space before "!", "?" or "..." lets the line break strand the mark at the start of a line;
// Sinhala sets them against the word (the English texts keep theirs as they are).
TEST(LocalizationTable, SinhalaMarksFollowTheirWordWithoutASpace) {
    // Each mark is searched together with the space before it, so "word!" passes and "word !"
    // fails. English texts such as "Kapothi !" would fail, which is why only the Sinhala column is
    // examined.
    for (const TranslationRow& row : TranslationRows())
        for (std::string_view mark : {" !", " ?", " ..."})
            EXPECT_EQ(CountOf(row.sinhala, mark), 0u) << row.key << " has \"" << mark << "\"";
}

// One word for each thing across the texts: a trick is අත (the last-trick popup and its
// lines), a round is වටය; the six-digit code is the room number, කාමර අංකය; the loser is
// the subject of පැරදුණා ("lost from the round"); ඔබ is always the player, so the texts
// about the other team choosing trump say ඔවුන්.
TEST(LocalizationTable, SinhalaKeepsOneWordForEachThing) {
    // A row of the word check: each part in has must occur at least once in the key's Sinhala
    // text, and no part in hasNot may occur.
    struct Case {
        std::string_view key;
        std::vector<std::string_view> has;
        std::vector<std::string_view> hasNot;
    };
    // Parts match as plain substrings, so a stem also catches its inflected forms: forbidding වටය
    // rejects වටයෙන් too. That is why the rows about a lost round forbid the longer වටය පැරදුණා,
    // with its space, which වටයෙන් පැරදුණා does not contain.
    const Case cases[] = {
        {"game_last_round", {"අත"}, {"වටය"}},
        {"lr_none", {"අතක්"}, {"වටය"}},
        {"lr_won", {"අත දිනුවා"}, {"වටය"}},
        {"lr_lost", {"අතෙන් පැරදුණා"}, {"වටය"}},
        {"round_lost", {"වටයෙන් පැරදුණා"}, {"වටය පැරදුණා"}},
        {"roundlost", {"වටයෙන් පැරදුණා"}, {"වටය පැරදුණා"}},
        {"roundwon", {"වටය"}, {"අත"}},
        {"mp_join_code_desc", {"කාමර අංකය"}, {"කේතය"}},
        {"mp_share_id", {"කාමර අංකය"}, {"කේතය"}},
        {"mp_invalid_id_title", {"කාමර අංකය"}, {"කේතය"}},
        {"mp_invalid_id_desc", {"කාමර අංකය"}, {"කේතය"}},
        {"roundwon2", {"ඔවුන් තුරුම්පුව"}, {"ඔබ"}},
        {"KapothiWonMsg", {"ඔවුන් අපිට"}, {"ඔබ"}},
        {"roundlost1", {"ඔවුන් තුරුම්පුව"}, {"ඔබ"}},
        {"roundwon1", {"අපි තුරුම්පුව"}, {"ඔබ"}},
    };
    const auto byKey = RowsByKey();
    for (const Case& c : cases) {
        // at() throws for an unknown key, so a row whose key was renamed in the table fails the
        // test instead of being skipped.
        const std::string_view text = byKey.at(c.key).sinhala;
        for (std::string_view part : c.has) EXPECT_GT(CountOf(text, part), 0u) << c.key << " lacks " << part;
        for (std::string_view part : c.hasNot) EXPECT_EQ(CountOf(text, part), 0u) << c.key << " has " << part;
    }
}
