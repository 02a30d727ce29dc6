// Matching two sides: states, the target-only nodes moved over, what is selected, the options
// that loosen the match, code compared as code and names mapped to the target.
#include "compare/DataTypeMap.h"
#include "compare/schema/tests/SchCmpTrees.h"

namespace qv {

namespace {
class Match : public SchCmpTrees {};
} // namespace

TEST_F(Match, StatesSelectionAndTargetOnlyNodesFollowTheMatch) {
    Sides(dbPostgre, dbPostgre);
    Table(Root(0), L"t1", {L"a:int", L"b:text"}, 0);
    Table(Root(0), L"t2", {L"x:int"}, 0);
    Table(Root(0), L"same", {L"x:int"}, 0);
    Table(Root(1), L"t1", {L"a:bigint", L"c:date"}, 1);
    Table(Root(1), L"t3", {L"x:int"}, 1);
    Table(Root(1), L"same", {L"x:int"}, 1);
    // The result is the state of the root. It is coDifferentChildren and not coDifferent because
    // the differing tables count as objects of their own and do not make the schema itself
    // different.
    EXPECT_EQ(MatchSides(), coDifferentChildren) << "tables of a schema are scripted apart";
    TSchCmpItem* t1 = Find(Root(0), L"Table", L"t1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->state, coDifferent);
    // t1 gets 2 because its columns are mixed: a and b are to be synchronized while c starts at 0.
    // t2 is new as a whole, so it and its column both get 1.
    EXPECT_EQ(t1->trgAction, 2) << "a compared target-only column lies below it";
    EXPECT_EQ(Find(t1, L"Column", L"a")->state, coDifferent);
    EXPECT_EQ(Find(t1, L"Column", L"b")->state, coNewInSource);
    TSchCmpItem* c = Find(t1, L"Column", L"c");
    ASSERT_NE(c, nullptr) << "moved into the source tree";
    EXPECT_EQ(c->state, coNewInTarget);
    EXPECT_EQ(c->trgAction, 0) << "target-only nodes start unselected";
    EXPECT_EQ(c->parent, Find(t1, L"Column", L"a")->parent) << "under the matching folder";
    EXPECT_TRUE(c->FindAttribute(L"Type")->noCompare()) << "attributes of a one-sided object are no difference";
    TSchCmpItem* t2 = Find(Root(0), L"Table", L"t2");
    EXPECT_EQ(t2->state, coNewInSource);
    EXPECT_EQ(t2->trgAction, 1);
    EXPECT_EQ(Find(t2, L"Column", L"x")->trgAction, 1);
    TSchCmpItem* t3 = Find(Root(0), L"Table", L"t3");
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(t3->state, coNewInTarget);
    // A node that came over from the target has a name on side 1 and none on side 0, so callers
    // must ask for the side they mean.
    EXPECT_EQ(t3->DisplayName(1), L"t3");
    EXPECT_EQ(t3->DisplayName(0), L"");
    EXPECT_EQ(Find(Root(0), L"Table", L"same")->state, coEqual);
    EXPECT_EQ(Find(Root(0), L"Table", L"same")->trgAction, 0);
    // t1, t2 and t3 give at least three; the bound is low on purpose of not fixing how their
    // columns add to the count.
    EXPECT_GE(cmp.diffCount, 3);
}

// Whatever the order of its children, a node that both sides have is different, never created
// or dropped: an equal column beside a one-sided one makes the table different.
TEST_F(Match, AMatchedNodeIsNeverOneSidedWhateverTheOrderOfItsChildren) {
    // The state of a table is built up from its children. Were the first child's state simply
    // taken over, "new first" would make t new in the source and "dropped first" would make it new
    // in the target, and a script would then create or drop a table that both sides have.
    const struct {
        const char* name;
        std::initializer_list<const wchar_t*> src, trg;
    } cases[] = {
        {"new first", {L"n:int", L"e:int"}, {L"e:int"}},
        {"new last", {L"e:int", L"n:int"}, {L"e:int"}},
        {"dropped first", {L"e:int"}, {L"d:int", L"e:int"}},
        {"only new", {L"n:int"}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Sides(dbPostgre, dbPostgre);
        Table(Root(0), L"t", k.src, 0);
        Table(Root(1), L"t", k.trg, 1);
        MatchSides();
        TSchCmpItem* t = Find(Root(0), L"Table", L"t");
        EXPECT_EQ(t->state, coDifferent);
        // In "only new" the target has no columns, so there the folder has no counterpart with
        // columns and its state is left out of the test; the table must still be different.
        if (k.trg.size()) {
            EXPECT_EQ(Find(t, L"Folder", L"Columns")->state, coDifferent);
        }
    }
}

TEST_F(Match, OptionsLoosenTheMatch) {
    // The type map is shared by the whole process, so the test begins with an empty one and clears
    // it at the end. Its single entry accepts a precision and a scale from 1 to 38 and carries
    // them over: NUMBER(10,2) becomes numeric(10,2), which equals the first target type but not
    // numeric(10,3).
    SetDataTypeMap(std::make_unique<TDataTypeMap>());
    LoadDataTypeMap().AddEntry(dbOracle, dbSqlServer, L"NUMBER(1..38,1..38)", L"numeric(p,s)");
    const struct {
        const char* name;
        int32_t flags;
        TDbType srcKind, trgKind;
        const wchar_t *srcName, *trgName, *srcType, *trgType;
        TCmpObjState table;
    } cases[] = {
        {"case kept", 0, dbPostgre, dbPostgre, L"Name", L"NAME", L"int", L"int", coNewInSource},
        {"flag c", kIgnoreCase, dbPostgre, dbPostgre, L"Name", L"NAME", L"INT", L"int", coEqual},
        {"values keep case", 0, dbPostgre, dbPostgre, L"t", L"t", L"INT", L"int", coDifferent},
        {"type mapped", 0, dbOracle, dbSqlServer, L"t", L"t", L"NUMBER(10,2)", L"numeric(10,2)", coEqual},
        {"type mapped, other scale", 0, dbOracle, dbSqlServer, L"t", L"t", L"NUMBER(10,2)", L"numeric(10,3)",
         coDifferent},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Sides(k.srcKind, k.trgKind);
        cmp.ignoreFlags = k.flags;
        // The joined string is a temporary that lives until the end of this statement, so its
        // pointer is good for the duration of the call and no longer.
        Table(Root(0), k.srcName, {(std::wstring(L"c:") + k.srcType).c_str()}, 0);
        Table(Root(1), k.trgName, {(std::wstring(L"c:") + k.trgType).c_str()}, 1);
        MatchSides();
        // Goes by position, first folder and first table, because the names differ in case between
        // the rows. In "case kept" the two names do not match, and the source's table is expected
        // to stay in first place.
        EXPECT_EQ(Root(0)->Item(0)->Item(0)->state, k.table);
    }
    SetDataTypeMap(nullptr);
}

TEST_F(Match, SystemObjectsAndNamesOfConstraintsFollowTheFlags) {
    Sides(dbPostgre, dbPostgre);
    cmp.ignoreFlags = kIgnoreSystem;
    // sys1 is marked on the source side alone. Its unmarked partner must go as well, or it would
    // turn up as new in the target; sys2 exists just on the target and must not be moved over.
    Attr(Table(Root(0), L"sys1", {}, 0), L"IsSystemObject", L"1", 0);
    Table(Root(1), L"sys1", {}, 1);
    Attr(Table(Root(1), L"sys2", {}, 1), L"IsSystemObject", L"1", 1);
    MatchSides();
    EXPECT_EQ(Find(Root(0), L"Table", L"sys1"), nullptr) << "neither new nor missing";
    EXPECT_EQ(Find(Root(0), L"Table", L"sys2"), nullptr);

    // Keys matched by their definition: a name that differs is a difference unless flag r.
    for (int32_t flags : {0, int32_t(kIgnoreRename)}) {
        Sides(dbPostgre, dbPostgre);
        cmp.ignoreFlags = flags;
        for (int side = 0; side < 2; ++side) {
            // The definition "(id)" is the object name and so the key of the match, while the
            // constraint's own name is kept as the value.
            TSchCmpItem* pk =
                Node(Table(Root(side), L"t", {}, side), L"Primary Key", L"(id)", side, side ? L"t_pk_old" : L"t_pk");
            // Has to be set before the match. It also makes DisplayName give the constraint's
            // name, which is how the key is found as t_pk below.
            pk->linkByVal = 2;
        }
        MatchSides();
        EXPECT_EQ(Find(Root(0), L"Primary Key", L"t_pk")->state, flags ? coEqual : coDifferent);
    }
}

TEST_F(Match, CodeIsComparedAsCodeUnderTheFlags) {
    // Pairs of rows show a flag at work and its limits. In "select '--' " the dashes are inside a
    // string literal and do not start a comment, so the texts stay different. The last two rows
    // rely on src and trg, the context names that Sides uses when none are given.
    const struct {
        int32_t flags;
        const wchar_t *src, *trg;
        bool equal;
    } cases[] = {
        {0, L"select 1", L"select  1", false},
        {kIgnoreBlanks, L"select\r\n  1", L"select 1", true},
        {kIgnoreComments, L"select 1 -- one\r\n", L"select 1 /* x */", true},
        {kIgnoreComments, L"select '--' ", L"select ''", false},
        {kIgnoreDelimiters, L"select \"a\" from t", L"select a from t", true},
        {kIgnoreCase, L"SELECT 1", L"select 1", true},
        {kIgnoreNewlines, L"select\n1", L"select\r\n1", true},
        {0, L"select\n1", L"select\r\n1", false},
        {kIgnoreMapNames, L"select * from src.t", L"select * from trg.t", true},
        {0, L"select * from src.t", L"select * from trg.t", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(EncodeUtf8(k.src));
        Sides(dbPostgre, dbPostgre);
        cmp.ignoreFlags = k.flags;
        const std::wstring texts[2] = {k.src, k.trg};
        EXPECT_EQ(cmp.EqualCode(texts), k.equal);
    }
}

TEST_F(Match, NamesOfTheSourceContextBecomeTheTargets) {
    // The target name contains a blank and quotes, so it has to be quoted: its inner quotes are
    // doubled and the whole is wrapped, which turns tgt "x" into "tgt ""x""".
    Sides(dbPostgre, dbPostgre, L"Src", L"tgt \"x\"");
    cmp.ignoreFlags = kIgnoreMapNames;
    TSchCmpItem* v = Node(Root(0), L"View", L"v", 0);
    // Both src and "Src" before a dot are taken as the source context, whatever their case. The
    // src in "src = 1" has no dot after it, and the one in "other.src" is the last part of a name,
    // so neither is replaced.
    EXPECT_EQ(cmp.MapNames(L"SELECT a FROM src.t JOIN \"Src\".u ON src = 1, other.src", true, nullptr),
              L"SELECT a FROM \"tgt \"\"x\"\"\".t JOIN \"tgt \"\"x\"\"\".u ON src = 1, other.src");
    // The node v tells which object the CREATE header belongs to. The schema put in front of its
    // bare name is quoted even though quote is false; that argument matters for names that were
    // already qualified, as the next check shows.
    EXPECT_EQ(cmp.MapNames(L"CREATE OR REPLACE VIEW v AS SELECT 1 -- src.t", false, v),
              L"CREATE OR REPLACE VIEW \"tgt \"\"x\"\"\".v AS SELECT 1 -- src.t")
        << "an unqualified header gets the target schema; comments stay";
    EXPECT_EQ(cmp.MapNames(L"CREATE VIEW Src.v AS SELECT 1", false, v), L"CREATE VIEW tgt \"x\".v AS SELECT 1")
        << "without quote a bare name stays bare";
    // Without the flag the text comes back unchanged, qualified names included.
    cmp.ignoreFlags = 0;
    EXPECT_EQ(cmp.MapNames(L"select * from src.t", true, v), L"select * from src.t");
}

TEST(SchCmpFlags, SyncFlagsComeFromTheTypeOrTheSyncConfigAttribute) {
    TSchemaCompare cmp;
    auto make = [&](const wchar_t* type) {
        auto n = std::make_unique<TSchCmpItem>(&cmp);
        n->objType = type;
        return n;
    };
    TSchCmpItem schema(&cmp);
    schema.objType = L"Schema";
    TSchCmpItem* table = schema.Add(make(L"Table"), 0, L"Tables");
    EXPECT_EQ(table->SyncFlags(), sfPart) << "an object of a schema is scripted apart";
    EXPECT_EQ(table->parent->SyncFlags(), sfPart) << "a folder takes its first child's";
    const struct {
        const wchar_t* type;
        // The values are sums of bits: 9 is 8 + 1 and 11 is 8 + 2 + 1. "view" is written in small
        // letters to show that the type is recognized regardless of case.
        int32_t flags;
    } types[] = {{L"Column", 8},   {L"view", 32},   {L"Comment", 16}, {L"Reference", 64},
                 {L"Database", 9}, {L"Schema", 11}, {L"Index", 0},    {L"DML Trigger", 32}};
    for (const auto& t : types) {
        TSchCmpItem* n = table->Add(make(t.type), 0, PluralOf(t.type));
        EXPECT_EQ(n->SyncFlags(), t.flags) << EncodeUtf8(t.type);
    }
    TSchCmpItem* cfg = table->Add(make(L"Attribute"), 0, L"");
    cfg->objName = L"SyncConfig";
    cfg->value[0] = L"0";
    cfg->value[1] = L"3";
    // Both values are integers here, so the 3 shows that the target's value wins over the source's
    // 0.
    EXPECT_EQ(table->SyncFlags(), 3) << "the target's value first";
    cfg->value[1] = L"";
    EXPECT_EQ(table->SyncFlags(), 0);
    cfg->value[0] = L"x";
    EXPECT_EQ(table->SyncFlags(), 0) << "no integer: the type's flags";
    // Entries are separated by CR LF. Each compared piece is 12 characters long, as 4 + 2 + 4 + 2
    // and 2 + 1 + 9, and the second one shows that no line break follows the last entry.
    EXPECT_EQ(SchCmpDefaultTypeList().substr(0, 12), L"Role\r\nUser\r\n");
    EXPECT_EQ(SchCmpDefaultTypeList().substr(SchCmpDefaultTypeList().size() - 12), L"\r\n-Statistic");
}

TEST(SchCmpFlags, TheCommandLineLettersAndIgnoreListAreRead) {
    // No letters give the default set, 157 = 128 + 16 + 8 + 4 + 1. Letters that are given replace
    // this set and do not add to it, and capitals are read like small ones.
    EXPECT_EQ(TSchemaCompare::ParseFlagLetters(L""), 157);
    EXPECT_EQ(TSchemaCompare::ParseFlagLetters(L"SC"), 4 + 16);
    EXPECT_EQ(TSchemaCompare::ParseFlagLetters(L"n?d"), 1 + 256) << "unknown letters are ignored";
    TSchemaCompare cmp;
    // Commas and semicolons both separate entries, but a comma inside parentheses separates
    // attributes. The blank entry between the semicolons is dropped, which leaves three; empty
    // parentheses name no attribute, so View is ignored as a whole.
    cmp.ParseIgnoreTypes(L"Table(Tablespace, Comment),Statistic; ;View()");
    ASSERT_EQ(cmp.ignoreTypes.size(), 3u);
    EXPECT_EQ(cmp.ignoreTypes[0].type, L"Table");
    EXPECT_EQ(cmp.ignoreTypes[0].attributes, (std::vector<std::wstring>{L"Tablespace", L"Comment"}));
    EXPECT_TRUE(cmp.WhollyIgnored(L"statistic"));
    EXPECT_FALSE(cmp.WhollyIgnored(L"Table")) << "loaded, two attributes not compared";
    EXPECT_TRUE(cmp.WhollyIgnored(L"View"));
    // Must follow ParseIgnoreTypes, as it turns the wholly ignored types into the two sets of what
    // is left out. Table is not in objSet because just two of its attributes are ignored.
    cmp.InitCompare();
    EXPECT_EQ(cmp.tblObjSet, 1u << 8) << "statistics left out of the table sub-objects";
    EXPECT_EQ(cmp.objSet, TObjSet(1) << otView);
}

} // namespace qv
