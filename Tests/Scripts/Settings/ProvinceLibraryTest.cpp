// The shared province list: names in order, lookups that ignore letter case and find the
// first of equal names, the list read from its data (broken data logged, never fatal), and
// the shipped list of the nine provinces with their pictures and badges.
#include <gtest/gtest.h>

#include "Scenes/Prefabs/ProvinceList.h"
#include "Scripts/Core/ProvinceLibrary.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// Checks the province list on three kinds of input: lists built by hand, short JSON texts, and the
// shipped data. This helper builds the first kind with null for both sprites, because the tests
// that use it look at names alone and so need no TestWorld. The parsing and shipped-list tests
// create a TestWorld before they touch the library, and the parsing test reads its messages from
// that world's log.
ProvinceLibrary Named(std::initializer_list<const char*> names) {
    ProvinceLibrary library;
    for (const char* n : names) library.allProvinces.push_back({n, nullptr, nullptr});
    return library;
}

TEST(ProvinceLibraryTest, NamesComeInListOrderAsANewListEachCall) {
    const ProvinceLibrary library = Named({"Uva", "Central", "Uva"});
    std::vector<std::string> names = library.GetProvinceNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Uva", "Central", "Uva"}));
    // Emptying the returned vector must not reach the library: the next call still gives three
    // names.
    names.clear();
    EXPECT_EQ(library.GetProvinceNames().size(), 3u);
    EXPECT_TRUE(Named({}).GetProvinceNames().empty());
}

TEST(ProvinceLibraryTest, LookupsIgnoreLetterCaseAndFindTheFirstOfEqualNames) {
    const ProvinceLibrary library = Named({"Western", "North Central", "north central", "Uva"});
    struct Case {
        const char* name;
        int index;
    };
    // "north CENTRAL" fits entries 1 and 2 and must give 1, while "uva" gives 3 because the
    // repeated name still takes up a place. Spaces count, so a trailing or a missing one ends in
    // -1.
    for (const Case c : {Case{"Western", 0}, Case{"WESTERN", 0}, Case{"north CENTRAL", 1}, Case{"uva", 3},
                         Case{"", -1}, Case{"Uva ", -1}, Case{"NorthCentral", -1}}) {
        EXPECT_EQ(library.FindProvinceIndex(c.name), c.index) << c.name;
    }
    EXPECT_EQ(Named({}).FindProvinceIndex("Uva"), -1);
    EXPECT_TRUE(ProvinceLibrary::NamesMatch("Sabaragamuwa", "sabaragamuwa"));
    EXPECT_FALSE(ProvinceLibrary::NamesMatch("\xC3\xA9", "\xC3\x89"));  // only ASCII letters fold
}

TEST(ProvinceLibraryTest, BrokenDataGivesAnEmptyListOrSkipsTheEntryWithALogLine) {
    TestWorld w;
    struct Case {
        const char* json;
        size_t count;
        const char* logged;
    };
    // A wrong type inside one entry, such as the name 7, makes the whole list unreadable, but an
    // empty name drops just that entry and keeps the "Uva" after it. An unknown sprite path keeps
    // its province.
    for (const Case c : {Case{"not json", 0, "Province list unreadable"},
                         Case{"[1,2]", 0, "Province list unreadable"},
                         Case{"{}", 0, "Province list unreadable"},
                         Case{R"({"allProvinces":[]})", 0, "Province list is empty."},
                         Case{R"({"allProvinces":[{"provinceName":""},{"provinceName":"Uva"}]})", 1, "without a name"},
                         Case{R"({"allProvinces":[{"provinceName":7}]})", 0, "Province list unreadable"},
                         Case{R"({"allProvinces":[{"provinceName":"Uva","provinceImage":"no/such/sprite"}]})", 1, ""}}) {
        SCOPED_TRACE(c.json);
        // Several cases expect the same message, so a line left over from the case before would
        // satisfy the check.
        w.log.Clear();
        const ProvinceLibrary library = ParseProvinceList(c.json);
        EXPECT_EQ(library.allProvinces.size(), c.count);
        // An empty text here means that the log is not checked, not that it must be silent.
        if (*c.logged) {
            EXPECT_TRUE(w.log.Contains(c.logged));
        }
    }
}

TEST(ProvinceLibraryTest, TheShippedListIsTheNineProvincesWithTheirArt) {
    TestWorld w;
    const ProvinceLibrary* library = ProvinceDB();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetProvinceNames(),
              (std::vector<std::string>{"Western", "Central", "Southern", "Northern", "Eastern", "North Western",
                                        "North Central", "Uva", "Sabaragamuwa"}));
    for (const ProvinceData& p : library->allProvinces) {
        EXPECT_NE(p.provinceImage, nullptr) << p.provinceName;
        EXPECT_NE(p.provinceBadge, nullptr) << p.provinceName;
        EXPECT_NE(p.provinceImage, p.provinceBadge) << p.provinceName;
    }
    EXPECT_EQ(ProvinceDB(), library);  // one list for every screen
}

}  // namespace
}  // namespace zuv::test
