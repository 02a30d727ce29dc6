// The rule graph compiler, the rule file in both directions and the catalogue.

#include "aids/SqlRefList.h"
#include "aids/SqlRefRule.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

// Builds rule graphs from short grammar texts, from bytes put together by hand and from a
// catalogue in a temporary folder, then checks node codes, kids and text forms. The grammar tests
// compile a text and look into the body of a named rule. The file tests either save a compiled
// graph and load it again or spell out the four lists byte by byte. The catalogue fixture saves
// the same small graph under two names and each test writes its own list beside them, with the
// global list put back afterwards.
std::unique_ptr<TRules> Compile(const std::wstring& bnf, const std::wstring& rename = L"") {
    return TRules::CreateFromTXT(-1, L"", bnf, rename);
}

// Gives null both for an unknown name and for a body that is a single node instead of a group, so
// a test that reads the result has to check it first. A rule keeps its body as kid 0.
const TRNGroup* Body(const TRules& r, const wchar_t* name) {
    const TRNode* n = r.list[0].FindNode(name);
    if (!n) return nullptr;
    const TRNode* b = static_cast<const TRNGroup*>(n)->kids.at(0);
    return b->IsGroup() ? static_cast<const TRNGroup*>(b) : nullptr;
}

TEST(SqlRefBnf, SelectBodyGivesSequenceWithRepetition) {
    auto r = Compile(L"q\nSELECT <,|column_name> FROM table_name\n");
    const TRNGroup* b = Body(*r, L"q");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->code, rcSequence);
    ASSERT_EQ(b->kids.size(), 4u);
    EXPECT_EQ(b->kids[0]->code, rcKeyword);
    EXPECT_EQ(b->kids[0]->txt, L"SELECT");
    ASSERT_EQ(b->kids[1]->code, rcRepeat);
    // The separator is kid 0 of a repetition and the repeated item kid 1.
    const auto* rep = static_cast<const TRNGroup*>(b->kids[1]);
    ASSERT_EQ(rep->kids.size(), 2u);
    EXPECT_EQ(rep->kids[0]->code, rcSeparator);
    EXPECT_EQ(rep->kids[0]->txt, L",");
    EXPECT_EQ(rep->kids[1]->code, rcPlaceholder);
    EXPECT_EQ(b->kids[2]->txt, L"FROM");
    // No rule is called table_name, so the name becomes a placeholder; with a rule of that name
    // the kid would be the rule itself, as in EmptySeparatorAndRuleReferences.
    EXPECT_EQ(b->kids[3]->code, rcPlaceholder);
    // No blank goes next to a symbol character in the text form.
    EXPECT_EQ(b->ToString(), L"SELECT<,|column_name>FROM table_name");
}

TEST(SqlRefBnf, ItemForms) {
    struct Case {
        const wchar_t* body;
        int32_t code;       // code of the body node
        const wchar_t* str; // its text form
    } cases[] = {
        {L"{ALL}", rcSequence, L"ALL"},     {L"{ALL|}", rcChoice, L"{ALL}"},
        {L"< |x>", rcRepeat, L"<|x>"},      {L"`:=`", rcPlaceholder, L"`:=`"},
        {L"&lt;", rcSymbol, L"<"},          {L"[a] b", rcSequence, L"[a]b"},
        {L"{A|B|C}", rcChoice, L"{A|B|C}"}, {L"[OR REPLACE]", rcOptional, L"[OR REPLACE]"},
        {L"<[,]|x>", rcRepeat, L"<|[,]x>"},
    };
    // Braces around one alternative vanish, so {ALL} is a sequence, but a trailing bar keeps the
    // choice. Backquotes make one placeholder of several symbol characters. In <[,]|x> the
    // optional comma is not taken as separator: the separator stays empty and the comma moves
    // behind the bar, in front of x.
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.body));
        auto r = Compile(std::wstring(L"q\n") + c.body + L"\n");
        // Read directly and not through Body, which gives null for the bodies that are a lone
        // symbol or placeholder.
        const TRNode* b = static_cast<const TRNGroup*>(r->list[0].FindNode(L"q"))->kids.at(0);
        EXPECT_EQ(b->code, c.code);
        EXPECT_EQ(b->ToString(), c.str);
    }
}

TEST(SqlRefBnf, EmptySeparatorAndRuleReferences) {
    auto r = Compile(L"q\n< |item>\nitem\nA\n");
    const TRNGroup* rep = Body(*r, L"q");
    ASSERT_TRUE(rep);
    // A blank separator is still there as kid 0, with an empty text, so the item stays kid 1.
    EXPECT_TRUE(rep->kids[0]->txt.empty());
    EXPECT_TRUE(rep->kids[1]->IsRule());
}

TEST(SqlRefBnf, IdenticalBodiesShareOneGroup) {
    auto r = Compile(L"a\nX [Y] Z\nb\nX [Y] Z\n");
    // The pointers are compared, not the contents: both rules hold the same group, and a change
    // made through one would show in the other.
    EXPECT_EQ(Body(*r, L"a"), Body(*r, L"b"));
}

TEST(SqlRefBnf, RootClassifiesCategoriesAndStatements) {
    // The rules that the root chooses from and that are themselves choices of rules become
    // categories, and the rules below those become statements.
    auto r = Compile(
        L"_root_\n{queries|dml}\nqueries\n{sel|values_stmt}\ndml\n{upd|del}\n"
        L"sel\nSELECT x\nvalues_stmt\nVALUES x\nupd\nUPDATE t\ndel\nDELETE t\n");
    // CreateFromTXT leaves the root a category here; the copy loaded from bytes in the round trip
    // test has rcRoot.
    EXPECT_EQ(r->root->code, rcCategory);
    const TRNGroup* rootBody = Body(*r, L"_root_");
    ASSERT_TRUE(rootBody);
    EXPECT_EQ(rootBody->kids[0]->txt, L"queries");
    EXPECT_EQ(rootBody->kids[1]->txt, L"dml"); // source order at the root
    for (const wchar_t* cat : {L"queries", L"dml"}) EXPECT_EQ(r->list[0].FindNode(cat)->code, rcCategory);
    for (const wchar_t* st : {L"sel", L"values_stmt", L"upd", L"del"})
        EXPECT_EQ(r->list[0].FindNode(st)->code, rcStatement);
    const TRNGroup* dml = Body(*r, L"dml");
    EXPECT_EQ(dml->kids[0]->txt, L"del"); // sorted by name below the root
}

TEST(SqlRefBnf, RecursionMakesStatementRules) {
    // No root is given, so the code comes from recursion alone: expr leads to expr2 and that back
    // to expr, while plain never reaches itself.
    auto r = Compile(L"expr\n{x|( expr2 )}\nexpr2\nexpr\nplain\nA B\n");
    EXPECT_EQ(r->list[0].FindNode(L"expr")->code, rcStatement);
    EXPECT_EQ(r->list[0].FindNode(L"plain")->code, rcRule);
}

TEST(SqlRefBnf, RenameTextAndFunctionSpelling) {
    // The second text goes in pairs of lines, a rule's name and what it gets, so "shown" is found
    // as "Shown topic" afterwards.
    auto r = Compile(L"Count\nCOUNT ( x )\nshown\nA\n", L"Count\nrnRule1\nshown\nShown topic\n");
    const TRNode* c = r->list[0].FindTxt(L"COUNT");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->code, rcStatement);
    EXPECT_TRUE(r->list[0].FindNode(L"Shown topic"));
}

TEST(SqlRefBnf, EmptyBodyIsAnError) {
    // Two ways to have no body: an empty line after the name, and a name that ends the text.
    EXPECT_THROW(Compile(L"a\nX\nb\n\n"), ESqlRefError);
    EXPECT_THROW(Compile(L"a\nX\nlast"), ESqlRefError);
}

TEST(SqlRefBno, SaveAndLoadRoundTripByteForByte) {
    auto r = TRules::CreateFromTXT(-1, L"", L"_root_\n{s}\ns\nSELECT <,|col> [FROM t]\ncol\n{a|`:=`}\n", L"");
    const std::string bytes = r->SaveToBytes();
    // Stops the test before the single bytes are read from a result that is too short.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[2]), 1);
    EXPECT_EQ(bytes.find("SELECT"), std::string::npos) << "texts are scrambled";
    TRules back;
    back.title = L"Dialect";
    // The title has to be set before loading, because the root takes its text from it.
    back.LoadFromBytes(bytes);
    // Equal bytes also mean that loading kept the order of the nodes, since kids are stored as
    // indices.
    EXPECT_EQ(back.SaveToBytes(), bytes);
    ASSERT_TRUE(back.root);
    EXPECT_EQ(back.root->code, rcRoot);
    EXPECT_EQ(back.root->txt, L"Dialect");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.list[i].size(), r->list[i].size());
}

TEST(SqlRefBno, HeaderlessFileReadsOneByteCounts) {
    // List 0: one rule "r" whose body is index 2 (the group); list 1: keyword "AB";
    // list 2: a sequence with a one-byte count of 1 and child 1; list 3 empty.
    const uint8_t k = kBnoScrambleKey;
    auto txt = [&](std::string s) {
        ScrambleText(s, k);
        return s;
    };
    std::string b;
    // Words are stored low byte first: 9 becomes 09 00.
    auto w16 = [&](int v) {
        b.push_back(char(v & 255));
        b.push_back(char(v >> 8));
    };
    // The first word is already the count of list 0. A file with a header starts with 0xFFFF
    // instead, which is how the two forms differ.
    w16(1);
    b.push_back(char(rcRule));
    // The length of a text is combined with the key like its characters; counts and indices are
    // stored plainly.
    b.push_back(char(1 ^ k));
    b += txt("r");
    // Indices run on through the lists: "r" is 0, "AB" is 1 and the group is 2.
    w16(2);
    w16(1);
    b.push_back(char(rcKeyword));
    b.push_back(char(2 ^ k));
    b += txt("AB");
    w16(1);
    b.push_back(char(rcSequence));
    // The count covers two indices, 1 and 9. Only 1 names a node, so one kid is left after
    // loading.
    b.push_back(char(2)); // one-byte count
    w16(1);
    w16(9); // beyond every list: dropped
    w16(0);
    TRules r;
    r.LoadFromBytes(b);
    ASSERT_EQ(r.list[2].size(), 1u);
    const auto* g = static_cast<const TRNGroup*>(r.list[2].items[0]);
    ASSERT_EQ(g->kids.size(), 1u);
    EXPECT_EQ(g->kids[0]->txt, L"AB");
}

// A file whose groups reach themselves (a group inside itself, two groups inside each other, an
// ordinary rule whose body uses the rule) or fan out past any real grammar is refused with the
// reason, not copied until the stack or the memory is gone.
TEST(SqlRefBno, GroupsThatContainThemselvesOrExplodeAreRefused) {
    const uint8_t k = kBnoScrambleKey;
    // List 0: statement "s" (its body the first group) and ordinary rule "r" (body given); list 1:
    // keyword "AB"; list 2: sequences with the kids given. Indices count across the lists: 0 "s",
    // 1 "r", 2 "AB", 3 and on the groups.
    auto file = [&](int rBody, const std::vector<std::vector<int>>& groups) {
        std::string b;
        auto w16 = [&](int v) {
            b.push_back(char(v & 255));
            b.push_back(char(v >> 8));
        };
        auto text = [&](std::string t) {
            // The length goes in front of the text and is scrambled by hand, as ScrambleText below
            // covers only the characters.
            b.push_back(char(uint8_t(t.size()) ^ k));
            ScrambleText(t, k);
            b += t;
        };
        // The header, 0xFFFF and then 1. With it the count of a group's kids takes two bytes, not
        // one.
        w16(0xFFFF);
        w16(1);
        w16(2);
        b.push_back(char(rcStatement));
        text("s");
        // The statement's body is always the first group, index 3, so each case is reached from
        // "s" as well.
        w16(3);
        b.push_back(char(rcRule));
        text("r");
        w16(rBody);
        w16(1);
        b.push_back(char(rcKeyword));
        text("AB");
        w16(int(groups.size()));
        for (const auto& kids : groups) {
            b.push_back(char(rcSequence));
            w16(int(kids.size()));
            for (int c : kids) w16(c);
        }
        w16(0);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<std::vector<int>> fan(40, std::vector<int>{});
    // Group i has index 3 + i, so 4 + i is the next group. Each level names it four times, and 39
    // such levels multiply to 4^39 paths although the file is small.
    for (int i = 0; i + 1 < 40; ++i) fan[size_t(i)] = {4 + i, 4 + i, 4 + i, 4 + i}; // 4^39 copies
    fan.back() = {2};
    std::vector<std::vector<int>> chain;
    for (int i = 0; i < 5000; ++i) chain.push_back({4 + i});
    // The last group would point to index 5003, but the groups end at 5002, so it gets the keyword
    // and the chain is long but closed.
    chain.back() = {2};
    // In the first case group 3 lists itself. In the second, 3 leads to 4 and 4 back to 3. In the
    // third, "s" leads through group 3 to "r", whose body, group 4, names "r" again.
    const Case cases[] = {
        {"itself", file(2, {{2, 3}})},
        {"each other", file(2, {{4}, {2, 3}})},
        {"a rule in its own body", file(4, {{1}, {1, 2}})},
        {"fans out", file(2, fan)},
        {"nests too deep", file(2, chain)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRules r;
        try {
            r.LoadFromBytes(c.bytes);
            // Reached only when loading did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const ESqlRefError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
        }
    }
    // Naming the same keyword twice is no cycle, so repeated kids alone must not be refused.
    TRules sound;
    sound.LoadFromBytes(file(2, {{2, 2}}));
    EXPECT_EQ(sound.list[2].size(), 1u);
}

TEST(SqlRefBno, TruncatedFileIsAnError) {
    auto r = Compile(L"s\nSELECT x\n");
    std::string bytes = r->SaveToBytes();
    bytes.resize(bytes.size() - 3);
    TRules back;
    EXPECT_THROW(back.LoadFromBytes(bytes), ESqlRefError);
}

TEST(SqlRefBno, TextLongerThanTheFormatHoldsIsAnErrorAndNoFileIsWritten) {
    // A text's length is stored in one byte, so 300 characters cannot be written.
    auto r = Compile(L"s\nSELECT " + std::wstring(300, L'x') + L"\n");
    EXPECT_THROW(r->SaveToBytes(), ESqlRefError);
    const auto file = std::filesystem::temp_directory_path() / "qv_sqlref_long.bno";
    // A file left by an earlier run would make the check for existence fail.
    std::filesystem::remove(file);
    EXPECT_THROW(r->SaveToFile(file.wstring()), ESqlRefError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SqlRefBno, KeysOfBothCasesAreEqualButFindNodeTellsThemApart) {
    EXPECT_EQ(TxtToKey("ab"), TxtToKey("AB"));
    // The letters fill the key from its high byte down, A as 41 and B as 42, and the unused low
    // bytes stay zero.
    EXPECT_EQ(TxtToKey("AB"), 0x41420000u);
    auto r = Compile(L"s\nSELECT select_list\nselect_list\n{a|b}\n");
    EXPECT_TRUE(r->list[1].FindNode(L"SELECT"));
    // "Select" has the same key as "SELECT", so the lookup has to compare the text itself as well.
    EXPECT_FALSE(r->list[1].FindNode(L"Select"));
}

// Each test gets a fresh folder with two rule files, a.bno and b.bno. The global SqlRefList is
// copied when the fixture is constructed, before a test can load its own list, and TearDown puts
// that copy back and drops the rules loaded meanwhile.
class SqlRefCatalogue : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_sqlref_cat";
    std::vector<TSqlRefEntry> keep = SqlRefList;
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto r = Compile(L"_root_\n{s}\ns\nSELECT x\n");
        for (const char* f : {"a.bno", "b.bno"}) r->SaveToFile((dir / f).wstring());
    }
    void TearDown() override {
        SqlRefList = keep;
        FreeSqlRefRules();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before LoadSqlRefList reads it. A second call replaces the earlier content.
    void Write(const std::string& xml) { std::ofstream(dir / "quorvane.srl") << xml; }
    std::wstring Folder() const { return dir.wstring() + L"/"; }
};

TEST_F(SqlRefCatalogue, ReadsEntriesSkipsMissingFilesAndDuplicateIds) {
    Write(R"(<refs>
<sqlref id="7" bnf="a" dbtype="7" dispname="PostgreSQL 16" htmlsearch="https://example.org/?q=%RULE%" dbver="16.2"/>
<sqlref id="8" bnf="missing" dbtype="2" dispname="Gone" htmlsearch=""/>
<sqlref id="7" bnf="b" dbtype="2" dispname="Same id" htmlsearch=""/>
<sqlref id="9" bnf="b" dbtype="2" dispname="MariaDB" htmlsearch=""/>
</refs>)");
    // Entry 8 is left out as there is no missing.bno, and the second id 7 loses to the first. The
    // entry after them is still read, so 9 ends up at index 1.
    LoadSqlRefList(Folder());
    ASSERT_EQ(SqlRefList.size(), 2u);
    EXPECT_EQ(SqlRefList[0].id, 7);
    // The major version goes into the upper 16 bits and the minor into the lower: "16.2" gives
    // 1048578. An entry without dbver gets 0.
    EXPECT_EQ(SqlRefList[0].version, (16u << 16) + 2u);
    EXPECT_EQ(SqlRefList[0].name, L"PostgreSQL 16");
    EXPECT_EQ(SqlRefList[1].id, 9);
    EXPECT_EQ(SqlRefList[1].version, 0u);
    TRules* r = GetSqlRefRules(0);
    ASSERT_TRUE(r);
    // The second request returns the same object, so the rules are loaded once and kept.
    EXPECT_EQ(r, GetSqlRefRules(0));
    EXPECT_EQ(r->root->txt, L"PostgreSQL 16");
    // Two entries mean indices 0 and 1; 2 and -1 lie outside and give null.
    EXPECT_EQ(GetSqlRefRules(2), nullptr);
    EXPECT_EQ(GetSqlRefRules(-1), nullptr);
}

TEST_F(SqlRefCatalogue, ACommentEndsTheListAndABadElementKeepsWhatWasRead) {
    Write(
        R"(<refs><sqlref id="1" bnf="a" dbtype="7" dispname="A" htmlsearch=""/><!-- x --><sqlref id="2" bnf="b" dbtype="2" dispname="B" htmlsearch=""/></refs>)");
    LoadSqlRefList(Folder());
    EXPECT_EQ(SqlRefList.size(), 1u);
    // The id "x" is not a number, and reading stops there: A stays, and C is not read although it
    // is well formed.
    Write(
        R"(<refs><sqlref id="1" bnf="a" dbtype="7" dispname="A" htmlsearch=""/><sqlref id="x" bnf="b" dbtype="2" dispname="B" htmlsearch=""/><sqlref id="3" bnf="b" dbtype="2" dispname="C" htmlsearch=""/></refs>)");
    LoadSqlRefList(Folder());
    EXPECT_EQ(SqlRefList.size(), 1u);
}

TEST_F(SqlRefCatalogue, ATargetsReferenceByOptionOrByItsConnection) {
    Write(R"(<refs>
<sqlref id="7" bnf="a" dbtype="7" dispname="PostgreSQL" htmlsearch=""/>
<sqlref id="9" bnf="b" dbtype="2" dispname="MariaDB" htmlsearch=""/>
</refs>)");
    LoadSqlRefList(Folder());
    // The result is a position in SqlRefList, not an id. A chosen id wins over the connection, so
    // 9 gives MariaDB's entry even for a PostgreSQL connection.
    EXPECT_EQ(SqlRefIndexFor(9, dbPostgre, 0), 1);         // chosen by id
    EXPECT_EQ(SqlRefIndexFor(kNoSqlRef, dbPostgre, 0), 0); // automatic: by the connection's kind
    EXPECT_EQ(SqlRefIndexFor(kNoSqlRef, dbOracle, 0), -1); // no reference of that kind
    EXPECT_EQ(SqlRefIndexFor(0, dbPostgre, 0), -1);        // the option says none
    EXPECT_EQ(SqlRefIndexFor(42, dbPostgre, 0), -1);       // an id no longer installed
}

TEST(SqlRefSearch, OnlyHttpAddressesAndTheNameIsEncoded) {
    struct Case {
        const wchar_t* tmpl;
        const wchar_t* rule;
        const wchar_t* url;
    } cases[] = {
        {L"https://example.org/s?q=%RULE%", L"CREATE TABLE", L"https://example.org/s?q=CREATE%20TABLE"},
        {L"http://example.org/%RULE%", L"a&b", L"http://example.org/a%26b"},
        {L"file:///c:/windows/system32/calc.exe?%RULE%", L"x", L""},
        {L"cmd /c del %RULE%", L"x", L""},
        {L"", L"x", L""},
        {L"https://example.org/ x", L"x", L""},
        {L"https://example.org/%LANG%/s?q=%RULE%", L"select_core", L"https://example.org/en/s?q=select%20core"},
    };
    // Underscores of the rule name become blanks before encoding, so select_core ends as
    // select%20core, and "&" becomes %26 so that it cannot start another parameter. A template
    // with another scheme, with none, or with a blank inside gives an empty address.
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.tmpl));
        EXPECT_EQ(SqlRefSearchUrl(c.tmpl, c.rule), c.url);
    }
}

} // namespace
} // namespace qv
