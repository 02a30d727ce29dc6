// The result trees' filters: which nodes stay visible, the functions of custom filters, the
// filter file and the grid of the filter list dialog.
#include "compare/schema/SchCmpFilters.h"
#include "compare/schema/tests/SchCmpTrees.h"
#include "foundation/tests/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace qv {

namespace {
namespace fs = std::filesystem;

// A matched tree: t1 different (c1 equal, c2 new), t2 equal, v1 only in the target.
class Filters : public SchCmpTrees {
protected:
    // MatchSides has to come last: it sets the states the filters read and moves v1 into the
    // source tree. That is why Visible can walk Root(0) alone and still meet a view that was added
    // to Root(1).
    void SetUp() override {
        Sides(dbPostgre, dbPostgre);
        Table(Root(0), L"t1", {L"c1:int", L"c2:int"}, 0);
        Table(Root(1), L"t1", {L"c1:int"}, 1);
        Table(Root(0), L"t2", {L"x:int"}, 0);
        Table(Root(1), L"t2", {L"x:int"}, 1);
        Node(Root(1), L"View", L"v1", 1);
        MatchSides();
    }
    // The names of the visible items of a filter pass.
    std::set<std::wstring> Visible(const TscFilterBar& bar) {
        // A new filterer is made for each call, so it picks up whatever script factory the test
        // has set just before. The result of PrepareCustom is not checked here, so a bar whose
        // script cannot be prepared still runs its pass.
        TSchCmpFilterer f(cmp, bar);
        std::wstring err;
        f.PrepareCustom(err);
        std::map<TSchCmpItem*, bool> seen;
        // The callback gets an item together with its visibility, hidden ones included. The pass
        // starts below the root, so the root does not show up in the expected sets.
        f.FilterTreeNodes(TSchCmpFilterer::ShownChildren(Root(0)), [&](TSchCmpItem* it, bool v) { seen[it] = v; });
        std::set<std::wstring> out;
        // Folders go in brackets so that they cannot be confused with an object of the same name.
        // Because the result is a set, the Columns folders of t1 and t2 collapse into one
        // "[Columns]"; a test must look at the columns to tell which table was kept.
        for (auto& [it, v] : seen)
            if (v && !it->IsAttribute()) out.insert(it->IsFolder() ? L"[" + it->objName + L"]" : it->DisplayName());
        return out;
    }
};

// With the default type and its empty text, the four state switches alone decide. They come in the
// order source only, target only, identical, different.
TscFilterBar Bar(bool src, bool trg, bool same, bool diff, TscFilterType type = ftObjNames, const wchar_t* text = L"") {
    TscFilterBar b;
    b.sourceOnly = src;
    b.targetOnly = trg;
    b.identical = same;
    b.different = diff;
    b.type = type;
    b.text = text;
    return b;
}

using TNames = std::set<std::wstring>;

// A script engine of the tests: "Value = 'x'" and "ChildrenCount('Column') = n" are all it knows.
class FakeScript : public ISchCmpFilterScript {
public:
    void AddFunction(const std::wstring& d) override { declared.push_back(d); }
    // The text has to start with the head that CustomFilterWrapper writes; if it does not,
    // compiling fails and error is left as it was. An expression without " = " fails with a
    // message of its own, which the caller is expected to pass on.
    bool Compile(const std::wstring& text, std::wstring& error) override {
        const std::wstring head = L"function __f__: Variant; begin Result := ";
        if (text.rfind(head, 0) != 0) return false;
        // Takes what lies between the head and the first "; end;". From "function __f__: Variant;
        // begin Result := Value = 'x'; end; begin end." this leaves "Value = 'x'".
        expr = text.substr(head.size(), text.find(L"; end;") - head.size());
        if (expr.find(L" = ") == std::wstring::npos) {
            error = L"expected \"=\"";
            return false;
        }
        return true;
    }
    bool HasFunction(const std::wstring& n) override { return n == L"__f__"; }
    // Splits at the first " = " and calls back for the left side, using function names in capitals
    // as TSchCmpFilterFunctions::Call expects them. For Value the quotes are cut from the right
    // side, so 'only here' is compared without them; a count is compared as text, so 2 matches
    // "2".
    TVariant Evaluate(const std::wstring&) override {
        const std::wstring lhs = expr.substr(0, expr.find(L" = ")), rhs = expr.substr(expr.find(L" = ") + 3);
        if (lhs == L"Value") return call(L"VALUE", {}).ToText() == rhs.substr(1, rhs.size() - 2);
        // Stands for a script that compiles but fails while it runs, so that a test can see the
        // error hide the item and not end the pass.
        if (lhs == L"Boom") throw std::runtime_error("run-time error");
        return call(L"CHILDRENCOUNT", {L"Column"}).ToText() == rhs;
    }
    std::wstring expr;
    std::vector<std::wstring> declared;
};
// Ties the tests to the number of declared functions: adding or removing one stops the build here,
// a reminder to adapt the test of the eight functions below.
static_assert(sizeof(TSchCmpFilterFunctions::kDeclarations) / sizeof(wchar_t*) == 8);

} // namespace

// States are judged on the object, and its columns follow it. Under "defaults" the equal column c1
// is listed because its table t1 is different, while under "identical only" c1 is missing although
// it is equal. Text works alike: the object name t1 keeps both columns, but a property name such
// as c2 keeps just that column and the path down to it.
TEST_F(Filters, StatesAndTextDecideWhatStaysVisible) {
    const struct {
        const char* name;
        TscFilterBar bar;
        TNames visible;
    } cases[] = {
        {"defaults", Bar(true, true, false, true), {L"[Tables]", L"t1", L"[Columns]", L"c1", L"c2", L"[Views]", L"v1"}},
        {"nothing asked", Bar(false, false, false, false), {}},
        {"identical only", Bar(false, false, true, false), {L"[Tables]", L"t2", L"[Columns]", L"x"}},
        {"object names",
         Bar(true, true, true, true, ftObjNames, L"t1"),
         {L"[Tables]", L"t1", L"[Columns]", L"c1", L"c2"}},
        {"names of properties too",
         Bar(true, true, true, true, ftAllNames, L"c2"),
         {L"[Tables]", L"t1", L"[Columns]", L"c2"}},
        {"target-only by name", Bar(true, true, true, true, ftObjNames, L"v"), {L"[Views]", L"v1"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Visible(k.bar), k.visible);
    }
}

// Which cells show the matched characters, and which characters: object names only for the
// objects of a schema, names of properties too for every name, values for properties; never a
// folder or a schema; by the side's method (starts with without options).
TEST_F(Filters, TheCellsOfTextFiltersShowTheMatchedCharacters) {
    // Makes t1 an object of a schema, which is what the object name filter looks for; c2 lies a
    // level deeper and so does not count as one. The row for the schema itself relies on this type
    // too.
    Root(0)->objType = L"Schema";
    TSchCmpItem* t1 = Root(0)->FindItem(L"t1", L"", L"");
    ASSERT_NE(t1, nullptr);
    TSchCmpItem* c2 = t1->FindItem(L"c2", L"", L"");
    ASSERT_NE(c2, nullptr);
    using TMarks = std::vector<std::pair<std::size_t, std::size_t>>;
    // The text of the folder row, "T", does begin the folder's name Tables, so its false comes
    // from the kind of node and not from a failed match.
    const struct {
        const char* name;
        TscFilterType type;
        const wchar_t* text;
        TSchCmpItem* item;
        int column;
        bool highlights;
    } cases[] = {
        {"an object of the schema by its name", ftObjNames, L"t", t1, 0, true},
        {"not its value cell", ftObjNames, L"t", t1, 1, false},
        {"a column is no object of the schema", ftObjNames, L"c", c2, 0, false},
        {"names of properties reach columns", ftAllNames, L"c", c2, 0, true},
        {"a folder never", ftAllNames, L"T", t1->parent, 0, false},
        {"the schema never", ftAllNames, L"s", Root(0), 0, false},
        {"a custom filter never", ftCustomObj, L"Value = 'x'", t1, 0, false},
        {"no text, nothing", ftObjNames, L"", t1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TSchCmpFilterer f(cmp, Bar(true, true, true, true, k.type, k.text));
        EXPECT_EQ(f.Highlights(k.item, k.column), k.highlights);
    }
    // The text is in capitals and the name is not, yet the mark runs from position 0 over both
    // characters. "xc2" contains the text too, but not at its start.
    TSchCmpFilterer f(cmp, Bar(true, true, true, true, ftAllNames, L"C2"));
    EXPECT_EQ(f.MatchMarks(L"c2", 0), (TMarks{{0, 2}})) << "starts with, ignoring case";
    EXPECT_EQ(f.MatchMarks(L"xc2", 0), TMarks{}) << "not matched, nothing marked";
}

TEST_F(Filters, TheEightFunctionsReadTheItemOfTheSide) {
    TSchCmpItem* t1 = Find(Root(0), L"Table", L"t1");
    TSchCmpItem* c1 = Find(t1, L"Column", L"c1");
    // Gives the two sides different values after the match, so that the checks below can tell
    // which side ATTRIBUTE reads: "int" while side is 0, "bigint" once it is 1.
    c1->FindAttribute(L"Type")->value[1] = L"bigint";
    TSchCmpFilterFunctions f(cmp.rootLevel);
    f.item = c1;
    auto call = [&](const wchar_t* n, std::vector<TVariant> a = {}) { return f.Call(n, a); };
    EXPECT_EQ(call(L"NAME"), TVariant(L"c1"));
    EXPECT_EQ(call(L"OBJECTTYPE"), TVariant(L"Column"));
    EXPECT_EQ(call(L"LEVEL"), TVariant(4)) << "the root's level and the table and column, folders not counted";
    // The attribute is stored as "Type" and asked for as "type", so attribute names are found
    // regardless of case.
    EXPECT_EQ(call(L"ATTRIBUTE", {L"type"}), TVariant(L"int"));
    f.side = 1;
    EXPECT_EQ(call(L"ATTRIBUTE", {L"Type"}), TVariant(L"bigint"));
    // Reading a missing attribute gives an empty variant and does not throw; an unknown function
    // name, tried further down, does throw.
    EXPECT_TRUE(call(L"ATTRIBUTE", {L"Nope"}).IsEmpty()) << "no value";
    EXPECT_EQ(call(L"HASATTRIBUTE", {L"Type"}), TVariant(true));
    EXPECT_EQ(call(L"HASATTRIBUTE", {L"Nope"}), TVariant(false));
    EXPECT_EQ(call(L"REGEXPRMATCH", {L"abc", L"a.c"}), TVariant(true));
    EXPECT_EQ(call(L"REGEXPRMATCH", {L"abcd", L"a.c"}), TVariant(false)) << "covers the whole text";
    f.item = t1;
    // The side is still 1 here, and the target's t1 has just c1. The answer 2 includes c2 from the
    // source, so the count is taken from the merged tree and not from one side.
    EXPECT_EQ(call(L"CHILDRENCOUNT", {L"Column"}), TVariant(2));
    EXPECT_TRUE(call(L"CHILDRENCOUNT", {L"Index"}).IsEmpty()) << "no such folder";
    EXPECT_THROW(call(L"OTHER"), std::invalid_argument);
    EXPECT_EQ(CustomFilterWrapper(L"Level > 2"),
              L"function __f__: Variant; begin Result := Level > 2; end; begin end.");
}

// Without an engine a custom filter filters by the states; with one, its expression decides,
// the target side tried when the source's is false, and an error hides the item.
TEST_F(Filters, CustomFiltersNeedTheEngineAndTryBothSides) {
    // The factory is shared by the whole process. It is cleared first so that no earlier setting
    // matters, and again at the end so that later tests start without an engine.
    SetSchCmpFilterScriptFactory(nullptr);
    TscFilterBar bar = Bar(true, true, true, true, ftCustomObj, L"ChildrenCount('Column') = 2");
    TSchCmpFilterer none(cmp, bar);
    std::wstring err;
    EXPECT_FALSE(none.PrepareCustom(err));
    EXPECT_NE(err.find(L"script engine"), std::wstring::npos);
    // t2 has one column, so the expression would have hidden it. Seeing it shows that the
    // expression was not applied.
    EXPECT_EQ(Visible(bar).count(L"t2"), 1u) << "states only";
    SetSchCmpFilterScriptFactory([] { return std::make_unique<FakeScript>(); });
    EXPECT_EQ(Visible(bar), (TNames{L"[Tables]", L"t1"})) << "columns are tested too, and have no columns";
    // Index 1 is the target's value. The source's value does not match, so t2 can stay visible
    // only through the second try on the target side.
    Find(Root(0), L"Table", L"t2")->value[1] = L"only here";
    EXPECT_EQ(Visible(Bar(true, true, true, true, ftCustomObj, L"Value = 'only here'")), (TNames{L"[Tables]", L"t2"}));
    EXPECT_EQ(Visible(Bar(true, true, true, true, ftCustomObj, L"Boom = 1")), TNames{});
    TSchCmpFilterer broken(cmp, Bar(true, true, true, true, ftCustomObj, L"no equals sign"));
    EXPECT_FALSE(broken.PrepareCustom(err));
    EXPECT_EQ(err, L"expected \"=\"");
    SetSchCmpFilterScriptFactory(nullptr);
}

TEST(SchCmpFilterFile, SavedFiltersRoundTripAndAnUnreadableFileIsKept) {
    const fs::path dir = fs::temp_directory_path() / "qvc_scfilters";
    // Clears what an earlier run may have left; the check of a missing file below depends on it.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::wstring file = (dir / "scfilters.xml").wstring();
    TscFilters f;
    std::wstring err;
    EXPECT_TRUE(f.Load(file, err)) << "a missing file is an empty list";
    f.items = {{L"a \"quoted\" <name> & more", StateBit(coEqual) | StateBit(coDifferent), ftProps, L"x < 5"},
               {L"a \"quoted\" <name> & more", 0, ftCustomObj, L"Level = 3"},
               {L"", StateBit(coNewInTarget), ftObjNames, L""}};
    ASSERT_TRUE(f.Save(file, err)) << EncodeUtf8(err);
    TscFilters back;
    ASSERT_TRUE(back.Load(file, err));
    EXPECT_EQ(back.items, f.items) << "two filters of one name keep their order";
    // The "<" of the filter text must be written as an entity, or the file could not be read back
    // as XML. The 18 is 16 + 2, one bit for each of the two states.
    EXPECT_NE(ReadFileBytes(file).find("type=\"2\" states=\"18\" filter=\"x &lt; 5\""), std::string::npos)
        << "the attributes in order, the states as the sum of their bits";

    // The first text breaks off inside a tag; the second is well-formed XML, but its type is not a
    // number. Both must fail as a whole and leave no items.
    for (const char* bad : {"<scfilters><flt name=\"x\" type=\"1\"",
                            "<scfilters><flt name=\"x\" type=\"one\" states=\"2\"/></scfilters>"}) {
        SCOPED_TRACE(bad);
        std::ofstream(fs::path(file), std::ios::binary) << bad;
        TscFilters broken;
        EXPECT_FALSE(broken.Load(file, err));
        EXPECT_TRUE(broken.items.empty());
        broken.items.push_back({L"new", 0, ftObjNames, L""});
        ASSERT_TRUE(broken.Save(file, err)) << EncodeUtf8(err);
        // The folder is not cleared between the two rounds, so in the second one a .bak already
        // exists and has to be replaced by the newer unreadable file.
        EXPECT_EQ(ReadFileBytes(dir / "scfilters.xml.bak"), bad) << "the unreadable file is kept, not lost";
    }
}

TEST(SchCmpFilterGrid, TheDialogsGridRebuildsTheList) {
    const std::vector<TscFilter> filters = {{L"one", StateBit(coEqual) | StateBit(coNewInTarget), ftAllNames, L"t%"}};
    TscFilterGrid g = TscFilterGrid::FromFilters(filters);
    ASSERT_EQ(g.rows.size(), 2u);
    // Row 0 holds the titles, so filter n sits in row n + 1. The cells are name, type as text,
    // filter text and four state switches.
    EXPECT_EQ(g.rows[1],
              (std::vector<std::wstring>{L"one", L"Schema object and property names", L"t%", L"1", L"0", L"0", L"1"}));
    g.AddNewRow();
    EXPECT_EQ(g.rows[2][0], L"New Filter");
    EXPECT_EQ(g.rows[2][1], L"Schema object names");
    // The cells hold a blank and not nothing, so a row of spaces must count as empty as well.
    g.rows.push_back(std::vector<std::wstring>(7, L" "));
    g.rows.push_back({L"x", L"no such type", L"", L"0", L"1", L"0", L"0"});
    std::vector<TscFilter> out;
    // Returns where the current grid row ends up in the list. Row 4 loses one place to the title
    // row and one to the blank row 3, which gives 4 - 1 - 1 = 2. For the blank row itself there is
    // no place, hence the -1 below.
    EXPECT_EQ(g.Rebuild(out, 4), 2) << "the blank row leaves the list";
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], filters[0]);
    EXPECT_EQ(out[2].fltType, ftObjNames) << "an unknown type text";
    EXPECT_EQ(out[2].States, StateBit(coDifferent));
    EXPECT_EQ(g.Rebuild(out, 3), -1) << "the current row was blank";
    EXPECT_EQ(TscFilterGrid::FromFilters({}).rows.size(), 2u) << "a title row and one empty row at least";

    TscFilterBar bar;
    bar.Take({L"d", StateBit(coDifferent), ftProps, L"v"});
    EXPECT_TRUE(bar.different);
    EXPECT_FALSE(bar.sourceOnly);
    // The mask is wider than the saved states: the filter stores coDifferent alone, and the bar
    // adds the state of objects that differ just in their children.
    EXPECT_EQ(bar.StateMask(), StateBit(coDifferent) | StateBit(coDifferentChildren))
        << "\"Different objects\" filters on both states";
}

} // namespace qv
