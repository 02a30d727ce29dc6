/*
 * Exercises writing a tree of replace groups and nested rules as XML and reading it back, through
 * strings and through files. Whole trees are compared with ==, so a field lost on the way shows up
 * if the sample gives it a value other than the default. Loading replaces what the object held,
 * which lets one TMultiReplace serve several loads. Failures arrive as EMultiReplaceFile, and some
 * tests then look at what the object or the disk still holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editors/textproc/MultiReplace.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// The first group carries the hard cases: a non-ASCII name, a line break, quotes and markup
// characters in the notes, and rules three levels deep. The second is nearly bare, so empty
// strings and an empty rule list make the trip too.
TMultiReplace Sample() {
    TMultiReplace mr;
    TReplaceGroup g;
    g.displayName = L"Tidy \x00FC names";
    g.category = L"Clean-up";
    g.target = rtSelectedLines;
    g.shortcut = 0x4000 | 'T';
    g.notes = L"first line\r\nsecond \"line\" <&>";
    g.groupIndex = 4;
    g.condition = L"^select"; // not stored
    TReplaceItem outer{L"\\s+$", L"", rfRegularExpr | rfKeepPosition, 1, {}};
    outer.subRules.push_back({L"a", L"b", rfCaseSensitive, 2, {{L"deep", L"er", rfNoReplace, 0, {}}}});
    g.rules.push_back(outer);
    g.rules.push_back({L"'x'", L"N'x'", 0, 0, {}});
    mr.groups.push_back(g);
    mr.groups.push_back({L"Second", L"", rtWholeText, 0, L"", 0, L"", {}});
    return mr;
}

std::filesystem::path TempFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

} // namespace

TEST(MultiReplaceFile, RoundTripKeepsGroupsRulesAndNestingButNotConditions) {
    const TMultiReplace mr = Sample();
    const auto path = TempFile("qv_mrt_roundtrip.mrt");
    SaveMultiReplaceFile(mr, path.wstring());
    TMultiReplace back;
    back.groups.resize(3); // replaced, not added to
    LoadMultiReplaceFile(back, path.wstring());
    TMultiReplace expected = mr;
    expected.groups[0].condition.clear();
    EXPECT_EQ(back, expected);
    const std::string text = MultiReplaceText(mr);
    // rfind with start 0 can only match at the beginning, so this tests a prefix and not mere
    // presence.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("\n  <group"), std::string::npos); // indented
    std::filesystem::remove(path);
}

// A foreign root gives no groups but is not an error, and the root's name matches in any case.
// Flags are kept up to 63, all six low bits; 64 and the unreadable x1 both become 0 instead of
// failing the load.
TEST(MultiReplaceFile, ReadsAttributesAsTheFormatSays) {
    struct TCase {
        const char* xml;
        std::size_t groups;
        int flags; // of the first rule of the first group; -1 for none
    } cases[] = {
        {"<other><group target='0' shortcut='0'/></other>", 0, -1},
        {"<AdvTextProcessor><group target='1' shortcut='0'><rule flags='63'/></group></AdvTextProcessor>", 1, 63},
        {"<advtextprocessor><group target='1' shortcut='0'><rule flags='64'/></group></advtextprocessor>", 1, 0},
        {"<advtextprocessor><group target='1' shortcut='0'><rule flags='x1'/></group></advtextprocessor>", 1, 0},
    };
    for (const TCase& c : cases) {
        TMultiReplace mr;
        mr.groups.resize(2);
        LoadMultiReplaceText(mr, c.xml);
        ASSERT_EQ(mr.groups.size(), c.groups) << c.xml;
        if (c.flags >= 0) EXPECT_EQ(mr.groups[0].rules.at(0).flags, c.flags) << c.xml;
    }
    TMultiReplace mr;
    LoadMultiReplaceText(mr, "<advtextprocessor><group target='2' shortcut='5'/></advtextprocessor>");
    EXPECT_EQ(mr.groups[0].displayName, L"");
    EXPECT_EQ(mr.groups[0].groupIndex, 0);
    EXPECT_EQ(mr.groups[0].shortcut, 5);
}

TEST(MultiReplaceFile, AGroupWithoutTargetStopsTheReadingThere) {
    TMultiReplace mr;
    EXPECT_THROW(LoadMultiReplaceText(mr,
                                      "<advtextprocessor><group displayname='one' target='0' shortcut='0'/>"
                                      "<group displayname='two' shortcut='0'/><group displayname='three' "
                                      "target='0' shortcut='0'/></advtextprocessor>"),
                 EMultiReplaceFile);
    // Groups read before the error stay, and so does the faulty one with the name it already had;
    // the third is never reached. Malformed XML, tried next, leaves the list empty instead.
    ASSERT_EQ(mr.groups.size(), 2u);
    EXPECT_EQ(mr.groups[1].displayName, L"two");
    EXPECT_THROW(LoadMultiReplaceText(mr, "<advtextprocessor><group"), EMultiReplaceFile);
    EXPECT_TRUE(mr.groups.empty());
    EXPECT_THROW(LoadMultiReplaceFile(mr, TempFile("qv_mrt_missing.mrt").wstring()), EMultiReplaceFile);
}

// Rules nested without end are refused with the reason, not read by recursion until the stack
// is gone; the deepest tree the reader takes is written with bounded indentation.
TEST(MultiReplaceFile, NestingDeeperThanTheLimitIsRefusedAndTheLimitRoundTrips) {
    auto nested = [](int levels) {
        std::string x = "<advtextprocessor><group target='0' shortcut='0'>";
        for (int i = 0; i < levels; ++i) x += "<rule findtext='a'>";
        for (int i = 0; i < levels; ++i) x += "</rule>";
        return x + "</group></advtextprocessor>";
    };
    TMultiReplace mr;
    // One level past the limit checks the boundary itself; 10000 checks that a far deeper tree
    // ends in the same exception.
    for (int levels : {kMaxRuleDepth + 1, 10000}) {
        try {
            LoadMultiReplaceText(mr, nested(levels));
            ADD_FAILURE() << levels << " levels were read";
        } catch (const EMultiReplaceFile& e) {
            EXPECT_NE(std::string(e.what()).find("deeper than"), std::string::npos) << e.what();
        }
    }
    LoadMultiReplaceText(mr, nested(kMaxRuleDepth));
    const std::string text = MultiReplaceText(mr);
    EXPECT_LT(text.size(), 40000u);
    TMultiReplace back;
    LoadMultiReplaceText(back, text);
    EXPECT_EQ(back, mr);
    // A tree built deeper in memory is refused when written, not cut.
    TReplaceItem* r = &mr.groups[0].rules[0];
    while (!r->subRules.empty()) r = &r->subRules[0];
    // The loop above stopped at the innermost rule, at depth kMaxRuleDepth, so this child is
    // exactly one level too deep.
    r->subRules.push_back({L"b", L"", 0, 0, {}});
    EXPECT_THROW(MultiReplaceText(mr), EMultiReplaceFile);
}

// A directory standing at the target path makes the save fail, and it must still be a directory
// afterwards.
TEST(MultiReplaceFile, AFailedSaveKeepsTheOldFile) {
    const auto dir = TempFile("qv_mrt_dir.mrt");
    std::filesystem::create_directories(dir);
    EXPECT_THROW(SaveMultiReplaceFile(Sample(), dir.wstring()), EMultiReplaceFile);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(dir);
}

TEST(MultiReplaceFile, CategoriesAreDistinctInGroupOrder) {
    TMultiReplace mr;
    // The second b and the empty category drop out, and the rest keep the order of first
    // appearance: b, a, c.
    for (const wchar_t* c : {L"b", L"a", L"", L"b", L"c"}) mr.groups.push_back({L"g", c});
    EXPECT_EQ(MultiReplaceCategories(mr), (std::vector<std::wstring>{L"b", L"a", L"c"}));
}

} // namespace qv
