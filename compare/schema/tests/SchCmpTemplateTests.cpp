// The compare rules' template language on a tree built by hand: macros and their quoting, list
// macros, conditions, the choice of a template, and the faults a rule can carry.
#include "assist/cache/AssistUnit.h"
#include "compare/schema/SchCmpTemplateLoader.h"
#include "compare/schema/SchemaCompare.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// A server-rooted tree: database "db", schema s"x, a collation o'b"j with attributes, and a
// table t with two columns.
class Templates : public ::testing::Test {
protected:
    // Only side 0 is filled and hasTarget is off, so macros and conditions work on a single tree.
    // The names carry both kinds of quote so that each way of quoting leaves a visible trace, and
    // Owner exists with an empty value to differ from an attribute that is not there.
    void SetUp() override {
        pref_.dbType = dbPostgre;
        pref_.batchDelim = L"GO";
        am_ = std::make_unique<TAssistManager>(&pref_);
        cmp_.hasTarget = false;
        cmp_.rootLevel = 0;
        cmp_.objInfo[0].am = am_.get();
        cmp_.objInfo[0].pref = &rules_;
        auto root = std::make_unique<TSchCmpItem>(&cmp_);
        root->objType = L"Server";
        cmp_.objInfo[0].root = std::move(root);
        TSchCmpItem* db = Node(cmp_.CmpRoot(), L"Database", L"db");
        TSchCmpItem* sch = Node(db, L"Schema", L"s\"x");
        coll_ = Node(sch, L"COLLATION", L"o'b\"j");
        Attr(coll_, L"Type", L"INT");
        Attr(coll_, L"Owner", L"");
        Attr(coll_, L"Quip", L"it's");
        table_ = Node(sch, L"Table", L"t");
        Attr(Node(table_, L"Column", L"a"), L"Type", L"int");
        Attr(Node(table_, L"Column", L"b"), L"Type", L"text");
    }
    // The tree takes ownership and the returned pointer is only borrowed. The node goes into a
    // folder named with the plural of its type, so a column is not a direct child of its table.
    TSchCmpItem* Node(TSchCmpItem* parent, const wchar_t* type, const wchar_t* name) {
        auto n = std::make_unique<TSchCmpItem>(&cmp_);
        n->objType = type;
        n->objName = name;
        return parent->Add(std::move(n), 0, PluralOf(type));
    }
    // Attributes go in with an empty folder name, and their text is stored as the value of side 0.
    void Attr(TSchCmpItem* node, const wchar_t* name, const wchar_t* value) {
        auto a = std::make_unique<TSchCmpItem>(&cmp_);
        a->objType = L"Attribute";
        a->objName = name;
        a->value[0] = value;
        node->Add(std::move(a), 0, L"");
    }
    // The rule is owned by rules_ and added at the end. Order matters, since FindRule weighs rules
    // by their position as well as by their condition.
    TSchemaCompareQueryPref* Rule(const wchar_t* caption, const wchar_t* kind, const wchar_t* types,
                                  const wchar_t* text, uint32_t minVer = 0, const wchar_t* cond = L"") {
        auto* r = static_cast<TSchemaCompareQueryPref*>(rules_.AddKid());
        r->FCaption = caption;
        r->qType = 3;
        r->templType = kind;
        r->oType = types;
        r->query = text;
        r->minVer = minVer;
        r->condition = cond;
        return r;
    }
    // The rule is a temporary that never enters rules_. Its caption "t" is the name that fault
    // messages quote.
    std::wstring Expand(const wchar_t* text, TSchCmpItem* node) {
        TSchemaCompareQueryPref r(nullptr);
        r.FCaption = L"t";
        r.qType = 3;
        r.templType = L"CREATE";
        r.query = text;
        return cmp_.ExpandTemplate(r, node, 0, 0, false, true);
    }

    // Members are destroyed in reverse order, so pref_ outlives am_, which was given its address,
    // and rules_ outlives cmp_, which points to it. The two node pointers at the end belong to the
    // tree held by cmp_.
    TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am_;
    TSchemaComparePref rules_{nullptr};
    TSchemaCompare cmp_;
    TSchCmpItem* coll_ = nullptr;
    TSchCmpItem* table_ = nullptr;
};

} // namespace

// A bare name gets its own quotes; inside quotes already in the template it is only escaped for
// them, so o'b"j becomes "o'b""j" in double quotes and 'o''b"j' in single ones. Quotes inside
// comments do not count as open, which is why the apostrophe in don't leaves the next name quoted
// as usual.
TEST_F(Templates, MacrosExpandWithNamesQuotedForTheirPlace) {
    // Text around braces appears only with a value: NAME keeps its spaces, while the empty Owner
    // gives the alternative after the semicolon. $^ writes a dollar sign and $$ writes nothing; \b
    // gives the batch delimiter GO and \n a line break. Levels count from the server as 0, so
    // NAME_LEVEL_2 is the schema.
    const struct {
        const wchar_t* text;
        const wchar_t* out;
    } cases[] = {
        {L"DROP COLLATION $SCHEMA_NAME$.$NAME$", L"DROP COLLATION \"s\"\"x\".\"o'b\"\"j\""},
        {L"\"$SCHEMA_NAME$\".\"$OBJECT_NAME$\"", L"\"s\"\"x\".\"o'b\"\"j\""},
        {L"COMMENT IS '$NAME$'", L"COMMENT IS 'o''b\"j'"},
        {L"X $NAME.STRING$ $Type.STRING$", L"X 'o''b\"j' 'INT'"},
        {L"type $Type$", L"type INT"}, // attribute values go in as loaded
        {L"$ {NAME} ;none$|$ {Owner} ;none$", L" \"o'b\"\"j\" |none"},
        {L"a$^b $$c", L"a$b c"},
        {L"$DB_NAME$$\\b{}\\n$", L"\"db\"GO\r\n"},
        {L"$\\;x{NAME_LEVEL_2}$", L";x\"s\"\"x\""},
        {L"[$NAME_LEVEL_9;$]$SUBOBJ_NAME;-$", L"[]-"},
        {L"$Type.SRC$/$Type.PREV$", L"INT/"},
        // Anywhere inside an open literal or quoted name, values are escaped for it.
        {L"x = '$SCHEMA_NAME$.$NAME$ ($Quip$)'", L"x = 's\"x.o''b\"j (it''s)'"},
        {L"x = \"$SCHEMA_NAME$ $Quip$\" '' $NAME$", L"x = \"s\"\"x it's\" '' \"o'b\"\"j\""},
        {L"-- don't\r\n$NAME$ /* ' */ $Quip$", L"-- don't\r\n\"o'b\"\"j\" /* ' */ it's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(Expand(c.text, coll_), c.out);
    }
    // Level 9 does not exist and Owner is empty, yet neither counts as a fault.
    EXPECT_EQ(cmp_.genErrors, L"");
    EXPECT_EQ(cmp_.ruleErrors, L"");
}

TEST_F(Templates, AMySqlStringDoublesBackslashesToo) {
    // The manager was given the address of pref_, so a type changed after SetUp still takes
    // effect. The name a\'b then doubles its backslash in both kinds of string, its apostrophe
    // only in single quotes, and neither of them between backticks.
    pref_.dbType = dbMySql;
    coll_->objName = L"a\\'b";
    EXPECT_EQ(Expand(L"WHERE n = '$NAME$' AND m = $NAME.STRING$ AND `$NAME$` = \"x$NAME$\"", coll_),
              L"WHERE n = 'a\\\\''b' AND m = N'a\\\\''b' AND `a\\'b` = \"xa\\\\'b\"");
}

TEST_F(Templates, ANodeLinkedByValueSwapsNameAndValue) {
    coll_->linkByVal = 1;
    coll_->value[0] = L"renamed";
    // $NAME$ is quoted as a name even though its text comes from the value, while $VALUE$ writes
    // the object name raw, without quotes or escaping.
    EXPECT_EQ(Expand(L"$NAME$ <- $VALUE$", coll_), L"\"renamed\" <- o'b\"j");
}

// List macros compose each child of a type with its template, through the folders.
TEST_F(Templates, ListMacrosComposeTheChildrenOfAType) {
    // Two templates fit a column. A plain |Column takes the one of kind CREATE, and =short picks
    // the other by its caption.
    Rule(L"column", L"CREATE", L"Column", L"$NAME$ $Type$");
    Rule(L"short", L"LIST", L"Column", L"$NAME$");
    EXPECT_EQ(Expand(L"CREATE TABLE $NAME$ ($, |Column$)", table_), L"CREATE TABLE \"t\" (\"a\" int, \"b\" text)");
    // The text around the braces wraps the whole list once and is not repeated for each column.
    EXPECT_EQ(Expand(L"($\\n  {, |Column=short}\\n$)", table_), L"(\r\n  \"a\", \"b\"\r\n)");
    EXPECT_EQ(Expand(L"[$, |Index;none$]", table_), L"[none]");
}

TEST_F(Templates, FaultsOfARuleAreReportedNotSwallowed) {
    EXPECT_EQ(Expand(L"unclosed $NAME", coll_), L"unclosed ");
    // The position counts from one: nine characters precede the dollar sign, so the macro stands
    // at 10. The text before it is still returned.
    EXPECT_NE(cmp_.ruleErrors.find(L"\"t\": the macro at position 10 is not closed"), std::wstring::npos)
        << EncodeUtf8(cmp_.ruleErrors);
    EXPECT_EQ(Expand(L"x$Nope;alt$ $Nope$ $Other$", coll_), L"xalt  ");
    // Unknown names are gathered in genErrors, apart from the syntax faults in ruleErrors. Nope
    // occurs twice in the text but is listed once.
    EXPECT_EQ(cmp_.genErrors, L"\"t\" [Nope], \"t\" [Other]") << "each once";
    // The two $^ pairs write $$, which opens a dollar-quoted body. The name inside it is left out,
    // so PERFORM is followed directly by the semicolon.
    EXPECT_EQ(Expand(L"DO $^$^ BEGIN PERFORM $NAME$; END $^$^", coll_), L"DO $$ BEGIN PERFORM ; END $$");
    EXPECT_NE(cmp_.ruleErrors.find(L"the macro NAME stands inside a dollar-quoted body"), std::wstring::npos)
        << "a name could hold the body's tag";
}

// Terms are read left to right: "&" stops at a false result, "|" at a true one.
TEST_F(Templates, ConditionsTestAttributesAndStates) {
    // The dot stands for the node itself. With this state *. holds and +. does not, while for the
    // attribute Type it is the plus that holds. Values are compared without regard to case, so
    // Type=int matches INT.
    coll_->state = coDifferent;
    const struct {
        const wchar_t* cond;
        bool holds;
    } cases[] = {
        {L"", true},
        {L"Type=int", true},
        {L"Type = text", false},
        {L"Type<>text", true},
        {L"*.", true},
        {L"+.", false},
        {L"*Type", false},
        {L"Missing", false},
        {L"Missing|Type", true},
        {L"Type=text&Owner", false},
        {L"Type=text|*Type|.", true},
        {L"Type=int|*Type", true},
        {L"Owner=", true},
        {L"-Type=INT", false},
        {L"+Type=INT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.cond));
        TSchemaCompareQueryPref r(nullptr);
        r.condition = c.cond;
        EXPECT_EQ(cmp_.EvalCondition(coll_, r, 0), c.holds);
    }
    EXPECT_EQ(cmp_.ruleErrors, L"");
    TSchemaCompareQueryPref bad(nullptr);
    bad.FCaption = L"broken";
    // The first term of "Type=int&" is true, so the false result comes from the empty term after
    // it: a malformed condition fails as a whole.
    for (const wchar_t* cond : {L"Type=int&", L"=", L"| Type"}) {
        bad.condition = cond;
        EXPECT_FALSE(cmp_.EvalCondition(coll_, bad, 0)) << EncodeUtf8(cond);
    }
    EXPECT_NE(cmp_.ruleErrors.find(L"\"broken\": condition \"Type=int&\" has a term without a name"),
              std::wstring::npos)
        << EncodeUtf8(cmp_.ruleErrors);
}

// The template of a kind for a type: of those that apply, the first whose condition holds, else
// the last without one; a version variant of the same caption and condition replaces an older one.
TEST_F(Templates, TheTemplateIsPickedByKindTypeVersionAndCondition) {
    Rule(L"create", L"CREATE", L"COLLATION", L"CREATE");
    // The types form a comma-separated list compared without regard to case, so this entry also
    // serves COLLATION.
    Rule(L"drop", L"DROP", L"Operator, Collation", L"old");
    Rule(L"drop", L"DROP", L"COLLATION", L"v12", 12u << 16);
    Rule(L"drop", L"DROP", L"COLLATION", L"v99", 99u << 16);
    Rule(L"drop cond", L"DROP", L"COLLATION", L"attribute", 0, L"Type = text");
    // The lookup runs again on each call and so sees later changes to the version and the rules.
    // The query text tells which rule was chosen.
    auto text = [&]() {
        const TSchemaCompareQueryPref* r = cmp_.FindRule(coll_, 0, 0, L"", coll_->objType, L"DROP");
        return r ? r->query : std::wstring(L"none");
    };
    cmp_.objInfo[0].srvVer = 0;
    EXPECT_EQ(text(), L"old");
    // The major version sits above the low 16 bits. At 14 the variant for 12 applies and the one
    // for 99 does not; at 0 neither did. The conditional rule is passed over because Type is INT,
    // not text.
    cmp_.objInfo[0].srvVer = 14u << 16;
    EXPECT_EQ(text(), L"v12") << "the closest variant";
    Rule(L"drop typed", L"DROP", L"COLLATION", L"typed", 0, L"Type = int");
    EXPECT_EQ(text(), L"typed") << "a condition that holds wins at once";
    rules_.Kid(rules_.Count() - 1)->enabled = false;
    EXPECT_EQ(text(), L"v12") << "a disabled rule never applies";
    EXPECT_EQ(cmp_.ComposeFromTemplate(coll_, L"CREATE"), L"CREATE");
    EXPECT_EQ(cmp_.ComposeFromTemplate(coll_, L"RENAME"), L"");
    EXPECT_EQ(cmp_.ComposeFromTemplate(table_, L"DROP"), L"") << "no template for the type";
}

TEST_F(Templates, WithoutAConnectionTheRequestSaysSo) {
    TPrefsRoot root(L"");
    // Rules for the database type are present, so the request gets past looking for them and stops
    // at the connection.
    auto* rules = static_cast<TSchemaComparePref*>(root.schemaCmp->AddKid());
    rules->dbType = dbPostgre;
    pref_.root = &root;
    TAssistData ad;
    std::wstring err;
    EXPECT_EQ(ComposeObjectTemplate(*am_, ad, L"CREATE", L"", err), L"");
    EXPECT_EQ(err, L"There is no connection to load the object's rules from.");
    // The root is local to this test while pref_ lives until the fixture is destroyed, so the
    // pointer is cleared before it would dangle.
    pref_.root = nullptr;
}

} // namespace qv
