// The syntax diagram as a statement builder: the separation of written words, choices, loops,
// links into other rules, the editor write, and statements clicked together from the shipped
// CREATE TABLE diagrams run on PostgreSQL, MariaDB and SQLite.

#include "aids/tests/DiagramFixture.h"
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

TEST_F(Builder, TheWriterReplacesWhatItWroteLast) {
    TMemEditCtrl ec(L"-- x\r\n", 6);
    TStatementWriter w(ec);
    w.Write(L"SELECT expr");
    w.Write(L"SELECT a FROM t");
    EXPECT_EQ(ec.Text(), L"-- x\r\nSELECT a FROM t");
}

// Text typed between two clicks, or a caret moved to another place, is never written over: the
// next statement goes in at the caret.
TEST_F(Builder, TheWriterNeverWritesOverWhatTheUserTyped) {
    struct Case {
        const char* what;
        std::function<void(TMemEditCtrl&)> between;
        const wchar_t* after;
    };
    const Case cases[] = {
        {"typed at its end", [](TMemEditCtrl& ec) { ec.PutText(L" -- mine"); },
         L"-- x\r\nSELECT expr -- mineSELECT a FROM t"},
        {"typed inside it",
         [](TMemEditCtrl& ec) {
             TEditPos p = ec.GetCurSel();
             p.sPos = p.ePos = 12; // after "SELECT"
             ec.SetCurSel(&p);
             ec.PutText(L" DISTINCT");
         },
         L"-- x\r\nSELECT DISTINCTSELECT a FROM t expr"},
        {"caret moved to another statement",
         [](TMemEditCtrl& ec) {
             TEditPos p = ec.GetCurSel();
             p.sPos = p.ePos = 0;
             p.sLine = p.eLine = 0;
             ec.SetCurSel(&p);
         },
         L"SELECT a FROM t-- x\r\nSELECT expr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemEditCtrl ec(L"-- x\r\n", 6);
        TStatementWriter w(ec);
        w.Write(L"SELECT expr");
        c.between(ec);
        w.Write(L"SELECT a FROM t");
        EXPECT_EQ(ec.Text(), c.after);
    }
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
