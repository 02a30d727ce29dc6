// The snippet page's edits reach the options file whole, and its checks refuse exactly the
// snippets that could never be typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "options/SnipsPage.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

TSnipPref* AddSnip(TSnipsPref& set, const std::wstring& name, uint8_t keyChar = 0, uint8_t isCase = 0) {
    auto* s = static_cast<TSnipPref*>(set.AddKid());
    s->FCaption = name;
    s->body = name + L" body";
    s->_keyChar = keyChar;
    s->_isCase = isCase;
    return s;
}

std::wstring Names(const TSnipsPref& set) {
    std::wstring s;
    for (int i = 0; i < set.Count(); ++i) s += (i ? L"," : L"") + set.Kid(i)->Caption();
    return s;
}

class SnipsPageFile : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_snips_page_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override {
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        auto* set = static_cast<TSnipsPref*>(root.snips->AddKid());
        set->FCaption = L"Test Set";
        for (const wchar_t* n : {L"one", L"two", L"three"}) AddSnip(*set, n);
        ASSERT_TRUE(root.Save());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
};

} // namespace

TEST_F(SnipsPageFile, EditsReorderingAndDeletionRoundTripThroughTheOptionsFile) {
    {
        TPrefsRoot prefs(file.wstring());
        ASSERT_TRUE(prefs.Load());
        TSnipsPage page(prefs);
        ASSERT_TRUE(page.SelectSet(L"Test Set"));
        EXPECT_EQ(page.SnipIndex(), 0);
        EXPECT_FALSE(page.modified);

        page.SelectSnip(2); // "three" to the top, then renamed with its options changed
        ASSERT_TRUE(page.Move(-1));
        ASSERT_TRUE(page.Move(-1));
        EXPECT_FALSE(page.Move(-1)) << "already first";
        TSnipPref* s = page.CurSnip();
        ASSERT_NE(s, nullptr);
        s->FCaption = L"drei";
        s->_keyChar = 20; // Alt 9
        s->_isCase = 2;
        s->action = 2;
        s->body = L"SELECT 3\r\nFROM dual |";

        page.SelectSnip(2); // "two"
        ASSERT_TRUE(page.Delete());
        EXPECT_EQ(page.SnipIndex(), 1) << "the last one deleted: the one before it is shown";
        EXPECT_FALSE(page.Move(1)) << "now last";

        page.SelectSnip(0);
        TSnipPref* added = page.Add(L"-- new");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(page.SnipIndex(), 1);
        EXPECT_EQ(Names(*page.CurSet()), L"drei,New Snippet,one");
        EXPECT_TRUE(page.modified);
        EXPECT_EQ(page.Add()->Caption(), L"New Snippet 1") << "captions stay unique";
        ASSERT_TRUE(page.Delete());

        int si = 0, ni = 0;
        EXPECT_EQ(page.Check(si, ni), L"");
        ASSERT_TRUE(prefs.Save());
    }
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    auto* set = dynamic_cast<TSnipsPref*>(back.snips->FindKid(L"Test Set"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Names(*set), L"drei,New Snippet,one");
    auto* s = static_cast<TSnipPref*>(set->Kid(0));
    EXPECT_EQ(s->_keyChar, 20);
    EXPECT_EQ(s->_isCase, 2);
    EXPECT_EQ(s->action, 2);
    EXPECT_EQ(s->body, L"SELECT 3\r\nFROM dual |");
    EXPECT_EQ(static_cast<TSnipPref*>(set->Kid(1))->body, L"-- new");
}

TEST(SnipsPage, TheShippedSnippetsPassTheChecks) {
    TPrefsRoot prefs(L"" QV_FACTORY_FILE);
    ASSERT_TRUE(prefs.Load());
    TSnipsPage page(prefs);
    ASSERT_GT(page.SetCount(), 0);
    int si = 0, ni = 0;
    EXPECT_EQ(EncodeUtf8(page.Check(si, ni)), "");
    EXPECT_EQ(si, -1);
}

// Pairs in one set whose group key is Space and whose group ignores case.
TEST(SnipsPage, ChecksRefuseEmptyNamesAndClashingTriggers) {
    struct Case {
        const wchar_t* a;
        uint8_t keyA, caseA;
        const wchar_t* b;
        uint8_t keyB, caseB;
        bool refused;
    };
    static const Case cases[] = {
        {L"sel", 0, 0, L"sel", 0, 0, true},    // the same name and the group's key
        {L"sel", 0, 0, L"SEL", 0, 0, true},    // the group ignores case
        {L"sel", 0, 2, L"SEL", 0, 2, false},   // both case-sensitive: typed differently
        {L"sel", 0, 2, L"SEL", 0, 0, true},    // the second matches "sel" too
        {L"sel", 0, 0, L"sel", 3, 0, false},   // Space and Tab
        {L"sel", 5, 0, L"sel", 3, 0, true},    // "Space,Tab" meets Tab
        {L"sel", 5, 0, L"sel", 0, 0, true},    // ... and the group's Space
        {L"sel", 11, 0, L"sel", 12, 0, false}, // Alt 0 and Alt 1
        {L"sel", 0, 0, L"selw", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.a) + L"/" + c.b) + " keys " + std::to_string(c.keyA) + "," +
                     std::to_string(c.keyB));
        TPrefsRoot prefs(L"none.qvs");
        auto* set = static_cast<TSnipsPref*>(prefs.snips->AddKid());
        set->FCaption = L"Set";
        set->_keyChar = 1; // Space
        set->isCase = false;
        AddSnip(*set, L"other");
        AddSnip(*set, c.a, c.keyA, c.caseA);
        AddSnip(*set, c.b, c.keyB, c.caseB);
        EXPECT_EQ(SnipTriggersClash(*static_cast<TSnipPref*>(set->Kid(1)), *static_cast<TSnipPref*>(set->Kid(2))),
                  c.refused);
        TSnipsPage page(prefs);
        int si = 0, ni = 0;
        const std::wstring why = page.Check(si, ni);
        EXPECT_EQ(!why.empty(), c.refused) << EncodeUtf8(why);
        if (c.refused) {
            EXPECT_EQ(ni, 2) << "the later snippet of the pair";
            EXPECT_NE(why.find(L"only the first would ever run"), std::wstring::npos);
        }
    }
}

TEST(SnipsPage, ChecksNameTheEmptySnippetAndTheDuplicateSet) {
    TPrefsRoot prefs(L"none.qvs");
    auto* a = static_cast<TSnipsPref*>(prefs.snips->AddKid());
    a->FCaption = L"Default";
    AddSnip(*a, L"ok");
    AddSnip(*a, L"  ");
    TSnipsPage page(prefs);
    int si = 0, ni = 0;
    EXPECT_EQ(page.Check(si, ni), L"Please enter the name of the snippet (snippet 2 of \"Default\").");
    EXPECT_EQ(si, 0);
    EXPECT_EQ(ni, 1);

    auto* b = static_cast<TSnipsPref*>(prefs.snips->AddKid());
    b->FCaption = L"default";
    EXPECT_EQ(page.Check(si, ni),
              L"Duplicate snippets found in the settings. Changes cannot be saved until this issue is corrected.");
    EXPECT_EQ(si, 1);
    EXPECT_EQ(ni, -1);
}

TEST(SnipsPage, WithoutSetsNothingIsShownOrChanged) {
    TPrefsRoot prefs(L"none.qvs");
    TSnipsPage page(prefs);
    EXPECT_EQ(page.CurSet(), nullptr);
    EXPECT_EQ(page.CurSnip(), nullptr);
    EXPECT_EQ(page.Add(), nullptr);
    EXPECT_FALSE(page.Delete());
    EXPECT_FALSE(page.Move(1));
    EXPECT_FALSE(page.modified);
    EXPECT_FALSE(page.SelectSet(L"x"));
}

} // namespace qv
