// JSON records: member order on output, lenient reading by name, absent versus empty, and
// the integer reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Platform/JsonRecord.h"
#include "Tests/Support/NestedJson.h"

using namespace zuv;

namespace {

// Turns small record structs into JSON text and back with ToJson and ReadJson, and checks how each
// body is sorted into a record, an error, or neither. The structs list their members through a
// macro, and that list fixes the output order and the names looked up on reading. Bodies pass
// through ParseJson, which enforces the depth and member limits, before their values are matched
// to a record. ReadJsonList takes another route to the same items, so one test runs both over the
// same bodies and compares the outcomes. ParseInt32, which reads a bare number from text, is
// tested on its own.
struct Purchase {
    std::string type;
    std::string name;
    std::string id;
    int coin = 0;
    std::string gametype;
};
ZUV_JSON_RECORD(Purchase, type, name, id, coin, gametype)

struct Item {
    int id = 0;
    std::string assetId;
};
ZUV_JSON_RECORD(Item, id, assetId)

struct Settings {
    int app_id = 0;
    std::string android_version;
    bool update_required = false;
};
ZUV_JSON_RECORD(Settings, app_id, android_version, update_required)

struct Answer {
    // The total member defaults to -1 rather than 0, so a test can tell a member that was never
    // read from one that was read as zero.
    bool success = false;
    std::optional<Settings> data;
    std::optional<std::vector<Item>> assets;
    int total = -1;
};
ZUV_JSON_RECORD(Answer, success, data, assets, total)

struct ItemList {
    std::optional<std::vector<Item>> assets;
};
ZUV_JSON_RECORD(ItemList, assets)

struct Inside {
    // The names run b then a, so output sorted by name would differ from output in declaration
    // order. The macro is used here inside the struct, where the other records use the form that
    // follows it.
    int b = 0;
    int a = 0;
    ZUV_JSON_RECORD_FIELDS(Inside, b, a)
};

}  // namespace

TEST(JsonRecord, WritesCompactUtf8InDeclarationOrder) {
    const Purchase p{"card", "Royal \xE0\xB7\x83", "royal_card", 250, "zuv"};
    EXPECT_EQ(ToJson(p), "{\"type\":\"card\",\"name\":\"Royal \xE0\xB7\x83\",\"id\":\"royal_card\",\"coin\":250,"
                         "\"gametype\":\"zuv\"}");
    EXPECT_EQ(ToJson(Inside{2, 1}), "{\"b\":2,\"a\":1}") << "not sorted by name";
    Answer a;
    a.success = true;
    EXPECT_EQ(ToJson(a), "{\"success\":true,\"total\":-1}") << "an absent optional is left out";
}

TEST(JsonRecord, ReadsByExactNameIgnoringUnknownAndKeepingDefaults) {
    // The data object gives one of the three Settings members, so the other two show that defaults
    // hold inside a nested record too.
    const auto r = ReadJson<Answer>(R"({"extra":{"x":[1,2]},"Success":false,"success":true,"data":{"android_version":"2.0","more":1}})");
    ASSERT_FALSE(r.failed()) << r.error;
    ASSERT_TRUE(r.record);
    EXPECT_TRUE(r.record->success);
    ASSERT_TRUE(r.record->data);
    EXPECT_EQ(r.record->data->android_version, "2.0");
    EXPECT_EQ(r.record->data->app_id, 0);
    EXPECT_FALSE(r.record->data->update_required);
    EXPECT_EQ(r.record->total, -1) << "a missing member keeps its default";
    EXPECT_FALSE(r.record->assets);
}

TEST(JsonRecord, TellsAbsentFromEmptyNestedValues) {
    struct Case {
        const char* body;
        bool hasData, hasAssets;
        size_t assetCount;
    };
    // A null member counts as absent, while {} and [] engage the optional: data becomes a Settings
    // full of defaults and assets a list of size 0.
    const Case cases[] = {
        {R"({})", false, false, 0},
        {R"({"data":null,"assets":null})", false, false, 0},
        {R"({"data":{},"assets":[]})", true, true, 0},
        {R"({"assets":[{"assetId":"a"},{"id":3},{"assetId":null}]})", false, true, 3},
    };
    for (const Case& c : cases) {
        const auto r = ReadJson<Answer>(c.body);
        ASSERT_TRUE(r.record) << c.body << ": " << r.error;
        EXPECT_EQ(r.record->data.has_value(), c.hasData) << c.body;
        EXPECT_EQ(r.record->assets.has_value(), c.hasAssets) << c.body;
        if (r.record->assets) {
            EXPECT_EQ(r.record->assets->size(), c.assetCount) << c.body;
        }
    }
    const auto items = ReadJson<Answer>(R"({"assets":[{"assetId":"a"},{"id":3},{"assetId":null}]})");
    EXPECT_EQ((*items.record->assets)[0].assetId, "a");
    EXPECT_EQ((*items.record->assets)[1].id, 3);
    EXPECT_EQ((*items.record->assets)[2].assetId, "") << "null reads as the default";
}

TEST(JsonRecord, EmptyBodyIsNoRecordWithoutAnError) {
    // A blank body is a third outcome beside record and error. Code that checks only failed() must
    // still test record before using it.
    for (const char* body : {"", "  \r\n"}) {
        const auto r = ReadJson<Answer>(body);
        EXPECT_FALSE(r.record);
        EXPECT_FALSE(r.failed());
    }
}

TEST(JsonRecord, BodiesThatAreNotRecordsAreErrors) {
    // A bare null is an error as a whole body, although a null member merely reads as absent. The
    // number 2147483648 is one more than the largest 32-bit int and must be refused, not wrapped.
    const char* bodies[] = {
        "42", "[1,2]", "\"text\"", "null", "{\"success\":", "<html>",
        R"({"total":"12"})",          // wrong kind
        R"({"total":2147483648})",    // beyond 32 bits
        R"({"total":1.5})",
        R"({"data":[]})",             // a list where a record belongs
        R"({"assets":[{"id":"x"}]})", // wrong kind deep inside
    };
    for (const char* body : bodies) {
        const auto r = ReadJson<Answer>(body);
        EXPECT_TRUE(r.failed()) << body;
        EXPECT_FALSE(r.record) << body;
    }
    EXPECT_NE(ReadJson<Answer>(R"({"assets":[{"id":"x"}]})").error.find("'assets'"), std::string::npos)
        << "the error names the member";
}

TEST(JsonRecord, NestingBeyondTheLimitIsRefusedWhileParsing) {
    using zuv::test::NestedArrays;
    // The enclosing object counts as a level: with the limit of 64, one object and 63 arrays are
    // just allowed. The member "a" is unknown to Answer, yet its depth counts all the same.
    const std::string deepest = std::string("{\"a\":") + NestedArrays(MAX_JSON_DEPTH - 1) + "}";
    EXPECT_NO_THROW(ParseJson(deepest)) << "an object holding arrays to the limit";
    EXPECT_FALSE(ReadJson<Answer>(deepest).failed());
    EXPECT_NO_THROW(ParseJson(NestedArrays(MAX_JSON_DEPTH)));
    // The smaller cases go one level over: 65 arrays, an object around 64 arrays, and 64 arrays
    // around an object.
    const std::string refused[] = {
        NestedArrays(MAX_JSON_DEPTH + 1),
        std::string("{\"a\":") + NestedArrays(MAX_JSON_DEPTH) + "}",
        std::string(MAX_JSON_DEPTH, '[') + "{}" + std::string(MAX_JSON_DEPTH, ']'),
        NestedArrays(1000000),
        NestedArrays(1000000).substr(0, 1000000),  // never closed: refused before the end is seen
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.size());
        // ParseJson reports by throwing, whereas ReadJson turns the same failure into error text
        // and returns no record.
        EXPECT_THROW(ParseJson(text), JsonReadError);
        const auto r = ReadJson<Answer>(text);
        EXPECT_FALSE(r.record);
        EXPECT_EQ(r.error, "JSON nested deeper than 64 levels");
    }
}

TEST(JsonRecord, ObjectsWithTooManyMembersAreRefused) {
    using zuv::test::ManyMembers;
    EXPECT_EQ(ParseJson("{" + ManyMembers(MAX_JSON_MEMBERS) + "}").size(), size_t(MAX_JSON_MEMBERS));
    EXPECT_FALSE(ReadJson<Answer>(R"({"data":{)" + ManyMembers(MAX_JSON_MEMBERS - 3) + "}}").failed());
    // The limit holds for an object at any level. The last body is a list, which could not be an
    // Answer anyway, but the member count is reported because it is checked while parsing, before
    // the kind of the body matters.
    const std::string refused[] = {
        "{" + ManyMembers(MAX_JSON_MEMBERS + 1) + "}",
        R"({"total":1,"data":{)" + ManyMembers(100000) + "}}",
        "[[{" + ManyMembers(MAX_JSON_MEMBERS + 1) + "}]]",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto r = ReadJson<Answer>(text);
        EXPECT_FALSE(r.record);
        EXPECT_EQ(r.error, "JSON object with more than 1000 members");
    }
}

TEST(JsonRecord, AStreamedListReadsAsTheWholeRecordDoes) {
    using zuv::test::ManyMembers;
    using zuv::test::NestedArrays;
    // Several bodies sit right at a limit. An object, its list and 62 arrays make 64 levels, so
    // that body fails for its kind and not its depth. An item with assetId and 1000 more members
    // has 1001 and is refused, while 999 more make exactly 1000 and pass.
    const std::string bodies[] = {
        "",
        " \n",
        "{}",
        R"({"assets":null})",
        R"({"assets":[]})",
        R"({"assets":[{"id":1,"assetId":"a"},{"assetId":"b","id":null},{}]})",
        R"({"other":[[1],{"x":2}],"assets":[{"id":2,"assetId":"c","extra":{"k":[1,2]}}],"tail":{"a":[1]}})",
        "[1]",
        "\"text\"",
        "42",
        "null",
        R"({"assets":{}})",
        R"({"assets":"x"})",
        R"({"assets":3})",
        R"({"assets":[null]})",
        R"({"assets":[1]})",
        R"({"assets":[[]]})",
        R"({"assets":[{"id":"x"}]})",
        R"({"assets":[{"id":2147483648}]})",
        R"({"assets":[{"id":1}])",
        R"({"assets":[{"id":1}]} x)",
        R"({"assets":[{"assetId":"a"},)",
        std::string(R"({"assets":[{"assetId":"a","x":)") + NestedArrays(70) + "}]}",
        std::string(R"({"other":)") + NestedArrays(70) + R"(,"assets":[]})",
        std::string(R"({"assets":[)") + NestedArrays(MAX_JSON_DEPTH - 2) + "]}",
        R"({"assets":[{"assetId":"a",)" + ManyMembers(MAX_JSON_MEMBERS) + "}]}",
        R"({"assets":[{"assetId":"a",)" + ManyMembers(MAX_JSON_MEMBERS - 1) + "}]}",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 80));
        const JsonRead<ItemList> whole = ReadJson<ItemList>(body);
        std::vector<std::string> streamed;
        const std::string error =
            ReadJsonList<Item>(body, "assets", [&](Item&& item) { streamed.push_back(std::move(item.assetId)); });
        EXPECT_EQ(!error.empty(), whole.failed()) << error << " / " << whole.error;
        if (whole.failed()) {
            // Only depth errors and those starting with "member" must match word for word. For
            // other failures it is enough that both readers fail.
            if (whole.error.starts_with("JSON nested") || whole.error.starts_with("member")) {
                EXPECT_EQ(error, whole.error);
            }
            // Items may have reached the callback before the error was found, so what was streamed
            // from a failing body is not compared.
            continue;
        }
        std::vector<std::string> expected;
        // A blank body gives no record and a null list gives no assets; both leave the expected
        // list empty, so the callback must not have run.
        if (whole.record && whole.record->assets)
            for (const Item& item : *whole.record->assets) expected.push_back(item.assetId);
        EXPECT_EQ(streamed, expected);
    }
}

TEST(JsonRecord, ParsesInt32WithSpaceAndSign) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // negating that literal would give a wider type. The twenty-digit number overflows 64 bits as
    // well, so a reader that parses wide and then narrows must also notice that.
    const Case cases[] = {
        {"42", 42},          {"  -17\n", -17},    {"\t+8 ", 8},
        {"-2147483648", -2147483647 - 1},         {"2147483647", 2147483647},
        {"2147483648", std::nullopt},             {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},   {"", std::nullopt},
        {"  ", std::nullopt}, {"+", std::nullopt}, {"--1", std::nullopt},
        {"1 2", std::nullopt}, {"12a", std::nullopt}, {"0x10", std::nullopt},
        {"1.0", std::nullopt}, {"{\"totalPoints\":3}", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << "'" << c.text << "'";
}
