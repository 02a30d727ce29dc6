// The syntax diagram as a statement builder: the separation of written words, choices, loops,
// links into other rules, the editor write, and statements clicked together from the shipped
// CREATE TABLE diagrams run on PostgreSQL, MariaDB and SQLite.

#include "aids/tests/DiagramFixture.h"
#include "aids/SqlRefMatch.h"
#include "aids/SqlRefToc.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"

namespace qv {
namespace {

struct Builder : DiagramPane {
    std::vector<std::unique_ptr<TPNWordGroup>> opened;
    TPNWordGroup* Diagram(const TRules& r, const wchar_t* rule) {
        const TRNode* n = r.list[0].FindNode(rule);
        EXPECT_TRUE(n && n->IsRule()) << EncodeUtf8(rule);
        if (!n) return nullptr;
        opened.emplace_back(BuildRuleDiagram(*pan, *static_cast<const TRule*>(n)));
        return opened.back().get();
    }
    // The first word of code and text that the diagram draws.
    static TPNWord* Find(TPNWordGroup* g, std::uint32_t code, const std::wstring& text) {
        std::vector<const TPNWord*> words;
        DiagramWords(*g, words);
        for (const TPNWord* w : words)
            if (w->code == code && w->txt == text) return const_cast<TPNWord*>(w);
        std::string all;
        for (const TPNWord* w : words) all += " " + std::to_string(w->code) + ":" + EncodeUtf8(w->txt);
        ADD_FAILURE() << "no word " << EncodeUtf8(text) << " among" << all;
        return nullptr;
    }
    // A click on a link: the rule's diagram opens linked to it.
    TPNWordGroup* Open(TPNWordGroup* g, const std::wstring& rule) {
        TPNWord* name = Find(g, dnRefName, rule);
        if (!name) return nullptr;
        DiagramChoose(*name);
        opened.emplace_back(OpenReference(*pan, *static_cast<TPNRefGroup*>(name->parent)));
        return opened.back().get();
    }
    void Type(TPNWordGroup* g, const std::wstring& place, const std::wstring& text) {
        TPNWord* w = Find(g, dnUserText, place);
        if (!w) return;
        SetUserText(*w, text);
        DiagramChoose(*w);
    }
};

TEST_F(Builder, WordsAreSeparatedAsSqlIsWritten) {
    auto r = TRules::CreateFromTXT(-1, L"", L"q\nSELECT <,|expr> FROM tab [WHERE {xa|yb}] ORDER BY ( zz ) @v ;\n", L"");
    TPNWordGroup* g = Diagram(*r, L"q");
    ASSERT_TRUE(g);
    // Choosing SELECT in an empty editor writes the whole way: sequences, default choices; the
    // optional part's default is its bypass, which writes nothing.
    DiagramChoose(*Find(g, dnKeyword, L"SELECT"));
    EXPECT_EQ(DiagramText(*g), L"SELECT expr FROM tab ORDER BY (zz) @v;");
    // Another alternative: the optional part now writes its chosen way.
    DiagramChoose(*Find(g, dnUserText, L"yb"));
    EXPECT_EQ(DiagramText(*g), L"SELECT expr FROM tab WHERE yb ORDER BY (zz) @v;");
    EXPECT_TRUE(Find(g, dnKeyword, L"WHERE")->is_select);
    EXPECT_FALSE(Find(g, dnUserText, L"xa")->is_select) << "the way not taken stays unselected";
    // One more repetition: its separator goes between, with no blank before the comma.
    auto* loop = static_cast<TPNLoopGroup*>(Find(g, dnUserText, L"expr")->parent);
    ASSERT_EQ(loop->code, dnLoop);
    EXPECT_EQ(LoopAdd(*loop), 2);
    SetUserText(*loop->kid, L"b");
    EXPECT_EQ(DiagramText(*g), L"SELECT expr,b FROM tab WHERE yb ORDER BY (zz) @v;");
}

// A pane that writes into an in-memory editor; diagrams opened from links are kept here.
struct HostPan : TPan, TDiagramHost {
    HostPan(TPanSite* site, TMemEditCtrl& ec) : TPan(14, site, 0), ec(ec) { charSize.y = 14; }
    TMemEditCtrl& ec;
    std::vector<std::unique_ptr<TPNWordGroup>> opened;
    bool matches = true;
    TEditCtrl* DiagramEdit() override { return &ec; }
    bool MatchesCaret() override { return matches; }
    TPNWordGroup* RootAddRef(TPNRefGroup& ref, bool) override {
        opened.emplace_back(BuildRuleDiagram(*this, *ref.Rule()));
        opened.back()->Data.pp.p2 = &ref;
        ref.ref_root = opened.back().get();
        return ref.ref_root;
    }
};

struct Writing : Builder {
    TMemEditCtrl ec{L"-- x\r\n", 6};
    std::unique_ptr<HostPan> host;
    std::unique_ptr<TRules> rules;
    TPNWordGroup* g = nullptr;
    // The diagrams drawn on the host pane go before it.
    ~Writing() override { opened.clear(); }
    void Open(const wchar_t* source, const wchar_t* rule, const wchar_t* rename = L"") {
        host = std::make_unique<HostPan>(&site, ec);
        rules = TRules::CreateFromTXT(-1, L"", source, rename);
        const TRNode* n = rules->list[0].FindNode(rule);
        ASSERT_TRUE(n && n->IsRule());
        opened.emplace_back(BuildRuleDiagram(*host, *static_cast<const TRule*>(n)));
        g = opened.back().get();
    }
    void Click(std::uint32_t code, const std::wstring& text) {
        if (TPNWord* w = Find(g, code, text)) DiagramClick(*w);
    }
    void TypeAt(int pos, const std::wstring& text) {
        TEditPos p{pos, 1, pos, 1};
        ec.SetCurSel(&p);
        ec.PutText(text.c_str());
    }
    int At(const std::wstring& s) { return int(ec.Text().find(s)); }
    void PlaceCaretAtEnd() {
        const int n = int(ec.Text().size());
        TEditPos p{n, 1, n, 1};
        ec.SetCurSel(&p);
    }
    static const TPanNode* Button(TPNLoopGroup& loop, std::uint32_t code) {
        for (int i = 0; loop.sys && i < loop.sys->KidCount(); ++i)
            if (loop.sys->Kid(i)->code == code) return loop.sys->Kid(i);
        return nullptr;
    }
};

constexpr const wchar_t* kQuery = L"q\nSELECT <,|expr> FROM tab [WHERE {xa|yb}] ORDER BY ( zz ) @v ;\n";

// Each click writes only the words it changes, where they stand in the editor: another
// alternative replaces the old one in place, the words after it move, and what the user typed
// before, between or after the statement stays as typed.
TEST_F(Writing, AChoiceReplacesItsOwnWordsAndKeepsWhatTheUserTyped) {
    Open(kQuery, L"q");
    Click(dnKeyword, L"SELECT");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr FROM tab ORDER BY (zz) @v;");
    Click(dnUserText, L"yb");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr FROM tab WHERE yb ORDER BY (zz) @v;");
    Click(dnUserText, L"xa");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr FROM tab WHERE xa ORDER BY (zz) @v;");
    EXPECT_FALSE(Find(g, dnUserText, L"yb")->is_txt);

    // The user types after the statement and renames the table in the editor.
    TypeAt(int(ec.Text().size()), L" -- mine");
    const int tab = At(L"tab");
    TEditPos r{tab, 1, tab + 3, 1};
    ec.SetCurSel(&r);
    ec.PutText(L"orders");
    Click(dnUserText, L"yb");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr FROM orders WHERE yb ORDER BY (zz) @v; -- mine");
    EXPECT_EQ(Find(g, dnUserText, L"orders")->token.pos.sPos, At(L"orders")) << "the word took the editor's text";

    // A word typed into the middle of the statement: the diagram no longer matches and lets go;
    // the next click writes at the caret and nothing typed is lost.
    const std::wstring before = ec.Text();
    const int from = At(L"FROM");
    TypeAt(from, L"DISTINCT ");
    PlaceCaretAtEnd();
    Click(dnUserText, L"xa");
    EXPECT_EQ(ec.Text().substr(0, before.size() + 9),
              L"-- x\r\nSELECT expr DISTINCT FROM orders WHERE yb ORDER BY (zz) @v; -- mine");
    EXPECT_NE(ec.Text().find(L"WHERE xa", before.size()), std::wstring::npos) << ec.Text().c_str();
}

// The loop's way back adds a repetition with its separator; its buttons show the repetitions
// and delete one with the separator beside it.
TEST_F(Writing, LoopsAddShowAndDeleteRepetitionsInTheEditor) {
    Open(kQuery, L"q");
    Click(dnKeyword, L"SELECT");
    auto* loop = static_cast<TPNLoopGroup*>(Find(g, dnUserText, L"expr")->parent);
    ASSERT_EQ(loop->code, dnLoop);
    EXPECT_FALSE(loop->sys && loop->sys->is_visible) << "one repetition: no buttons";
    DiagramClick(*loop->sep);
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr,expr FROM tab ORDER BY (zz) @v;");
    ASSERT_TRUE(loop->sys && loop->sys->is_visible);
    EXPECT_TRUE(Button(*loop, hbLoopPrev)->is_enable);
    EXPECT_FALSE(Button(*loop, hbLoopNext)->is_enable);
    // The shown (second) repetition is typed into in the diagram: the editor follows each key.
    TPNWord* second = loop->kid;
    second->SetCaret(65536 + 4, false);
    second->KeyChar(L'2');
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr,expr2 FROM tab ORDER BY (zz) @v;");
    DiagramClick(*loop->sep);
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr,expr2,expr2 FROM tab ORDER BY (zz) @v;");
    EXPECT_EQ(loop->loop_idx, 4);
    // Deleting the middle one takes the separator before it; the first, the one after it.
    DiagramLoopButton(*loop, hbLoopPrev);
    EXPECT_EQ(loop->loop_idx, 2);
    DiagramLoopButton(*loop, hbLoopDel);
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr,expr2 FROM tab ORDER BY (zz) @v;");
    DiagramLoopButton(*loop, hbLoopPrev);
    EXPECT_EQ(loop->loop_idx, 0);
    DiagramLoopButton(*loop, hbLoopDel);
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr2 FROM tab ORDER BY (zz) @v;");
    EXPECT_FALSE(loop->sys->is_visible);
    // Later words still stand where the diagram thinks: a choice after the loop lands right.
    Click(dnUserText, L"yb");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT expr2 FROM tab WHERE yb ORDER BY (zz) @v;");
}

// A user-text word edited in the diagram: keys, Backspace and Delete, a selection replaced; the
// ends change nothing.
TEST_F(Writing, UserTextIsEditedWithItsOwnCaret) {
    Open(kQuery, L"q");
    Click(dnKeyword, L"SELECT");
    TPNWord* tab = Find(g, dnUserText, L"tab");
    struct Step {
        int caret;
        bool extend;
        wchar_t key;
        const wchar_t* word;
    };
    const Step steps[] = {
        {65536 + 0, false, 8, L"tab"}, // Backspace at the start
        {65536 + 3, false, 1, L"tab"}, // Delete at the end
        {65536 + 3, false, L's', L"tabs"}, {65536 + 0, false, 1, L"abs"},
        {65536 + 3, true, 0, L"abs"}, // a selection to the start, nothing typed yet
        {-37, true, L'x', L"xs"},     // one character left keeps the selection from 0 to 2
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(EncodeUtf8(st.word));
        if (st.key == 0 && st.caret >= 65536) {
            tab->SetCaret(65536 + 0, false);
            tab->SetCaret(st.caret, st.extend);
        } else {
            tab->SetCaret(st.caret, st.extend);
            tab->KeyChar(st.key);
        }
        EXPECT_EQ(tab->txt, st.word);
        EXPECT_EQ(ec.Text(), std::wstring(L"-- x\r\nSELECT expr FROM ") + st.word + L" ORDER BY (zz) @v;");
    }
    EXPECT_EQ(host->nCaret, tab);
}

// A diagram opened for the statement at the caret takes its way first, so that a click edits
// that statement in place instead of writing a second one into it.
TEST_F(Writing, TheStatementAtTheCaretIsMatchedBeforeTheFirstClick) {
    ec.SetText(L"SELECT 1;\r\nDROP TABLE orders; -- gone\r\n");
    host = std::make_unique<HostPan>(&site, ec);
    rules = TRules::CreateFromBNF(0, L"t", (RuleSourceDir() / "sqlite").wstring());
    TEditPos c{12, 1, 12, 1};
    ec.SetCurSel(&c);
    TEditRefReader rd(ec, rules.get());
    const TCaretRules found = FindCaretRules(rd);
    ASSERT_FALSE(found.statements.empty());
    const TRule* rule = found.statements.front();
    ASSERT_TRUE(rule->tknLeft);
    opened.emplace_back(BuildRuleDiagram(*host, *rule));
    g = opened.back().get();
    Click(dnKeyword, L"IF");
    EXPECT_EQ(ec.Text(), L"SELECT 1;\r\nDROP TABLE IF EXISTS orders; -- gone\r\n");
    EXPECT_EQ(Find(g, dnUserText, L"orders")->token.pos.sPos, 32) << "the typed name was matched, not written again";
    Click(dnKeyword, L"TABLE");
    EXPECT_EQ(ec.Text(), L"SELECT 1;\r\nDROP TABLE IF EXISTS orders; -- gone\r\n") << "a word already written stays";
}

struct Server {
    const char* dialect;
    TDbType db;
};

class BuiltOnServer : public Builder, public ::testing::WithParamInterface<Server> {};

TEST_P(BuiltOnServer, ACreateTableClickedTogetherIsAccepted) {
    const Server s = GetParam();
    auto rules = TRules::CreateFromBNF(0, L"t", (RuleSourceDir() / s.dialect).wstring());
    TPNWordGroup* top = Diagram(*rules, L"CREATE TABLE");
    ASSERT_TRUE(top);
    DiagramChoose(*Find(top, dnKeyword, L"CREATE"));
    Type(top, L"table_name", L"qv_built");
    TPNWordGroup* element = Open(top, L"table_element");
    ASSERT_TRUE(element);
    TPNWordGroup* column = Open(element, L"column_def");
    ASSERT_TRUE(column);
    Type(column, L"column_name", L"id");
    TPNWordGroup* type = Open(column, L"type_name");
    ASSERT_TRUE(type);
    Type(type, L"data_type", L"integer");
    const std::wstring sql = DiagramText(*top);
    EXPECT_EQ(sql, L"CREATE TABLE qv_built(id integer)");

    TDbConnInfo c;
    std::unique_ptr<TDBManager> m;
    if (s.db == dbPostgre) {
        c = PgConnInfo();
        m = std::make_unique<TPGNative>(s.db);
    } else if (s.db == dbMySql) {
        c = MyConnInfo();
        m = std::make_unique<TMySqlNative>(s.db);
    } else {
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = SqliteTempFile("qv_sqlref_built.db");
        m = std::make_unique<TOdbcDBM>(s.db);
    }
    ASSERT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
    m->ExecNonQuery(L"DROP TABLE IF EXISTS qv_built");
    EXPECT_TRUE(m->ExecNonQuery(sql)) << EncodeUtf8(m->lastError);
    EXPECT_TRUE(m->ExecNonQuery(L"DROP TABLE qv_built")) << "the table was made: " << EncodeUtf8(m->lastError);
}

INSTANTIATE_TEST_SUITE_P(Servers, BuiltOnServer,
                         ::testing::Values(Server{"postgresql", dbPostgre}, Server{"mariadb", dbMySql},
                                           Server{"sqlite", dbSqlite}),
                         [](const auto& i) { return std::string(i.param.dialect); });

} // namespace
} // namespace qv
