// The comment test and declaration scanner per database group.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "assist/CommentScan.h"
#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

// Puts one marked script into a memory editor and collects what a single IsComment walk answers.
// vars and isGrant are filled by reference and nothing here resets them, so the tests build a new
// Scan for every run.
struct Scan {
    TEditManager em;
    TMemEditCtrl* mem;
    TMyStringList vars;
    bool isGrant = false;
    explicit Scan(const std::wstring& marked, TDbType db) : em(new TMemEditCtrl()) {
        mem = static_cast<TMemEditCtrl*>(em.ec);
        const TCaretMarked m = SplitCaretMark(marked);
        mem->SetText(m.text);
        mem->SetCaret(m.caret);
        em.dbType = db;
    }
    // Modes 0 and 1 pass a null position and leave the place to the manager. The other modes pass
    // a pointer to a local copy of the current selection, which lives until the call returns.
    int Run(int mode = 0) {
        if (mode == 0) return em.IsComment(nullptr, isGrant, vars, 0);
        TEditPos p = mem->GetCurSel();
        return em.IsComment(mode == 1 ? nullptr : &p, isGrant, vars, mode);
    }
    // Compares names exactly, case included, and gives the first match, or null when the list has
    // no such name. The cast relies on IsComment filling the list with TEditVar items.
    TEditVar* Var(const std::wstring& name) {
        for (int i = 0; i < vars.count(); ++i) {
            auto* v = static_cast<TEditVar*>(vars.GetItem(i));
            if (v->name == name) return v;
        }
        return nullptr;
    }
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> r;
        for (int i = 0; i < vars.count(); ++i) r.push_back(vars.GetItem(i)->name);
        return r;
    }
};

} // namespace

// Result 1 covers comments and open literals, and also a name being declared: DECLARE x| gives 1
// for Oracle although the caret is in neither. Result 0 is plain code, an empty script included.
TEST(IsComment, CommentAndStringState) {
    struct Case {
        const wchar_t* text;
        TDbType db;
        int result;
    };
    static const Case cases[] = {
        {L"select /* in | comment */ 1", dbSqlServer, 1},
        {L"select 'abc|", dbOracle, 1},
        {L"select a|", dbOracle, 0},
        {L"select a from t where |", dbSqlServer, 0},
        {L"select 1 -- note |", dbSqlServer, 1},
        {L"-- old\nselect |", dbSqlServer, 0},
        {L"/* a /* b */ c | */", dbSqlServer, 1},
        {L"DECLARE x|", dbOracle, 1},
        {L"select 'a' || |", dbOracle, 0},
        {L"|", dbSqlServer, 0},
        {L"with c as (select 1 x)| select * from c", dbSqlServer, 0}, // right after a CTE's bracket
        // Literals and bodies end where the script splitter ends them.
        {L"select E'it\\'s', a from t where |", dbPostgre, 0},
        {L"select E'it\\'s |", dbPostgre, 1},
        {L"select $$it's$$, a\nfrom t where |", dbPostgre, 0},
        {L"select $q$it's$q$ from t where |", dbGreenplum, 0},
        {L"select $q$it's |", dbPostgre, 1},
        {L"create function f() returns int as $$\nbegin\n  select |", dbPostgre, 0},
        {L"create function f() returns int as $$ select 'x'; $$;\nselect 'it''s' from t where |", dbPostgre, 0},
        {L"/* a /* b */ select |", dbMySql, 0},
        {L"/* a /* b */ select |", dbOracle, 0},
        {L"/* a /* b */ select |", dbPostgre, 1},
        {L"/* a /* b */ c */ select |", dbPostgre, 0},
        // Literals read as the session reads them once the script's own SET statements ran.
        {L"set standard_conforming_strings = off;\nselect 'it\\'s', a from t where |", dbPostgre, 0},
        {L"set standard_conforming_strings to 'off';\nselect 'it\\'s |", dbPostgre, 1},
        {L"select 'c:\\', a from t where |", dbPostgre, 0},
        {L"set standard_conforming_strings = off;\nreset standard_conforming_strings;\nselect 'c:\\', a from t where |",
         dbPostgre, 0},
        {L"begin; set local standard_conforming_strings = off; commit;\nselect 'c:\\', a from t where |", dbPostgre, 0},
        {L"set standard_conforming_strings = off;\nselect U&'c:\\', a from t where |", dbPostgre, 0},
        {L"select 'c:\\', a from t where |", dbMySql, 1},
        {L"set sql_mode = 'NO_BACKSLASH_ESCAPES';\nselect 'c:\\', a from t where |", dbMySql, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Scan s(c.text, c.db);
        EXPECT_EQ(s.Run(), c.result);
    }
    std::wstring longText;
    // Each of the 10002 lines opens a comment and none closes it, so a walk that read them up to
    // the caret would answer 1. The expected 0 has to come from the line limit.
    for (int i = 0; i < 10002; ++i) longText += L"/* x\n";
    Scan big(longText + L"|", dbSqlServer);
    EXPECT_EQ(big.Run(), 0); // beyond line 10000 nothing is scanned
}

// The flag is true between GRANT and ON, where privileges are written, and false after ON, where
// an object name is due. It starts false in each Scan, so the second half shows that the walk does
// not leave it set.
TEST(IsComment, GrantContext) {
    Scan a(L"GRANT SELECT | ON t", dbSqlServer);
    a.Run();
    EXPECT_TRUE(a.isGrant);
    Scan b(L"GRANT SELECT ON |", dbSqlServer);
    b.Run();
    EXPECT_FALSE(b.isGrant);
}

TEST(IsComment, SqlServerDeclarationsAndScopes) {
    Scan s(L"DECLARE @t TABLE (a int)\nDECLARE @n varchar(20)\nselect |", dbSqlServer);
    EXPECT_EQ(s.Run(), 0);
    TEditVar* t = s.Var(L"@t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->data, 11);
    EXPECT_EQ(t->value, L"TABLE");
    TEditVar* n = s.Var(L"@n");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value, L"varchar(20)");

    // GO ends the batch, and a T-SQL variable lives no longer than its batch, so @t must be gone
    // at the caret.
    Scan g(L"DECLARE @t TABLE (a int)\nGO\nselect |", dbSqlServer);
    g.Run();
    EXPECT_EQ(g.Var(L"@t"), nullptr);

    // UseDb and CtxSchema are not members of Scan and hold what the last walk found, so they must
    // be read before another walk runs. USE fills the first, and the schema part of app.p fills
    // the second.
    Scan use(L"USE sales\nCREATE PROCEDURE app.p AS select |", dbSqlServer);
    use.Run();
    EXPECT_EQ(UseDb, L"sales");
    EXPECT_EQ(CtxSchema, L"app");

    Scan cur(L"DECLARE c CURSOR FOR select 1\nopen |", dbSqlServer);
    cur.Run();
    ASSERT_TRUE(cur.Var(L"c"));
    EXPECT_EQ(cur.Var(L"c")->data, 20);

    Scan into(L"select a into #tmp from t\nselect * from |", dbSqlServer);
    into.Run();
    ASSERT_TRUE(into.Var(L"#tmp"));
    EXPECT_EQ(into.Var(L"#tmp")->data, 7);

    Scan exec(L"DECLARE @x int\nEXEC p @y = 1, @x|", dbSqlServer);
    exec.Run();
    EXPECT_EQ(exec.Var(L"@y"), nullptr); // a named argument declares nothing
}

TEST(IsComment, TablesAndCommonTableExpressions) {
    // IF NOT EXISTS stands between TABLE and the name and has to be skipped, otherwise IF would be
    // taken for the table.
    Scan t(L"CREATE TABLE IF NOT EXISTS orders (a int);\nselect |", dbMySql);
    t.Run();
    ASSERT_TRUE(t.Var(L"orders"));
    EXPECT_EQ(t.Var(L"orders")->data, 12);
    EXPECT_EQ(t.Var(L"orders")->value, L"table");

    // A CTE without a column list has data 31, and one with the list written after its name, as in
    // c (x) below, has 30, so the two forms can be told apart.
    Scan c31(L"WITH c AS (SELECT 1 AS x) SELECT * FROM |", dbSqlServer);
    c31.Run();
    ASSERT_TRUE(c31.Var(L"c"));
    EXPECT_EQ(c31.Var(L"c")->data, 31);
    EXPECT_EQ(c31.Var(L"c")->value, L"CTE");

    Scan c30(L"WITH c (x) AS (SELECT 1) SELECT * FROM |", dbSqlServer);
    c30.Run();
    ASSERT_TRUE(c30.Var(L"c"));
    EXPECT_EQ(c30.Var(L"c")->data, 30);

    Scan two(L"WITH a AS (SELECT 1), b AS (SELECT 2) SELECT * FROM |", dbPostgre);
    two.Run();
    EXPECT_EQ(two.Names(), (std::vector<std::wstring>{L"a", L"b"}));

    // A CTE belongs to the one statement that follows its WITH. EXEC starts another statement
    // without a semicolon, and c must be dropped there.
    Scan ended(L"WITH c AS (SELECT 1 AS x) SELECT * FROM c\nEXEC p\nselect |", dbSqlServer);
    ended.Run();
    EXPECT_EQ(ended.Var(L"c"), nullptr);
}

TEST(IsComment, OraclePackagesAndRoutines) {
    const wchar_t* body =
        L"CREATE PACKAGE BODY app.pk AS\n"
        L"  g_count number;\n"
        L"  PROCEDURE p(a IN number) IS\n"
        L"    l_x varchar2(10);\n"
        L"  BEGIN\n"
        L"    null;\n"
        L"  END;\n"
        L"  FUNCTION f RETURN number IS\n"
        L"  BEGIN\n"
        L"    return |;\n"
        L"  END;\n"
        L"END;\n";
    // The caret is in the body of f. What p declared, its parameter a and its local l_x, went out
    // of scope at p's END, while the package variable g_count stays visible. The package itself is
    // listed too, with its schema app as the value.
    Scan s(body, dbOracle);
    EXPECT_EQ(s.Run(), 0);
    ASSERT_TRUE(s.Var(L"g_count"));
    EXPECT_TRUE(s.Var(L"g_count")->isInPack);
    EXPECT_EQ(s.Var(L"g_count")->value, L"number");
    EXPECT_EQ(s.Var(L"l_x"), nullptr);
    EXPECT_EQ(s.Var(L"a"), nullptr);
    ASSERT_TRUE(s.Var(L"pk"));
    EXPECT_EQ(s.Var(L"pk")->data, 15);
    EXPECT_EQ(s.Var(L"pk")->value, L"app");
    EXPECT_EQ(CtxSchema, L"app");

    Scan inProc(L"CREATE PROCEDURE p(a IN number, b OUT varchar2) IS\n  l_x number;\nBEGIN\n  |", dbOracle);
    inProc.Run();
    ASSERT_TRUE(inProc.Var(L"a"));
    EXPECT_EQ(inProc.Var(L"a")->data, 2);
    ASSERT_TRUE(inProc.Var(L"b"));
    EXPECT_EQ(inProc.Var(L"b")->value, L"varchar2");
    ASSERT_TRUE(inProc.Var(L"l_x"));
    EXPECT_TRUE(inProc.Var(L"l_x")->isInProc);
}

TEST(IsComment, UnusedOccurrencesAndLabels) {
    // Mode 1 lists variables that are declared and not used. @b is read in the select, so @a alone
    // remains.
    Scan unused(L"DECLARE @a int, @b int\nselect @b", dbSqlServer);
    unused.Run(1);
    EXPECT_EQ(unused.Names(), (std::vector<std::wstring>{L"@a"}));

    Scan scoped(L"DECLARE @a int\nGO\nselect 1", dbSqlServer);
    scoped.Run(1);
    ASSERT_EQ(scoped.vars.count(), 1);
    EXPECT_EQ(scoped.vars.GetItem(0)->name, L""); // reported by its range after the scope ended
    // DECLARE and the blank after it take offsets 0 to 7, so the range of @a starts at 8.
    EXPECT_EQ(static_cast<TEditVar*>(scoped.vars.GetItem(0))->tknPos.sPos, 8);

    // Mode 2 lists the occurrences of the name under the caret: one in the DECLARE, two in the SET
    // and the one at the caret make 4.
    Scan occ(L"DECLARE @a int\nset @a = @a + 1\nselect @|a", dbSqlServer);
    occ.Run(2);
    EXPECT_EQ(occ.vars.count(), 4);
    // Names match by identifier case: a Cyrillic name in either case is the same variable.
    Scan cyr(L"DECLARE @\u042b int\nset @\u044b = 1\nselect @|\u042b", dbSqlServer);
    cyr.Run(2);
    EXPECT_EQ(cyr.vars.count(), 3);

    // Mode 3 lists labels without their colon. The colon in x := 1 belongs to the assignment, so x
    // must not appear.
    Scan labels(L"BEGIN\n  top:\n  x := 1;\n  done: |\nEND;", dbOracle);
    labels.Run(3);
    EXPECT_EQ(labels.Names(), (std::vector<std::wstring>{L"top", L"done"}));
}

TEST(IsComment, InCommentCachesPerKeyEvent) {
    Scan s(L"select /* | */", dbSqlServer);
    s.em.commState = -1;
    EXPECT_TRUE(s.em.InComment(nullptr));
    // The comment is gone from the text, yet the answer kept in commState stands until it is set
    // to -1 again. SetText is called directly, so the '|' here is an ordinary character and not a
    // caret mark.
    s.mem->SetText(L"select |");
    EXPECT_TRUE(s.em.InComment(nullptr)); // cached until the next key resets it
    s.em.commState = -1;
    EXPECT_FALSE(s.em.InComment(nullptr));
}

TEST(IsComment, MySqlAndPostgresRoutines) {
    // In MySQL a database and a schema are the same thing, so USE fills CtxSchema. UseDb has to
    // come out empty even if an earlier walk in this process had set it.
    Scan use(L"USE shop;\nselect |", dbMySql);
    use.Run();
    EXPECT_EQ(CtxSchema, L"shop");
    EXPECT_EQ(UseDb, L"");

    // DECLARE ... HANDLER declares a handler and not a variable, so it must add nothing to the
    // names a and x.
    Scan my(
        L"CREATE PROCEDURE p(IN a INT)\nBEGIN\n  DECLARE x INT;\n"
        L"  DECLARE CONTINUE HANDLER FOR SQLSTATE '02000' SET done = 1;\n  select |",
        dbMySql);
    EXPECT_EQ(my.Run(), 0);
    EXPECT_EQ(my.Names(), (std::vector<std::wstring>{L"a", L"x"}));
    EXPECT_EQ(my.Var(L"a")->data, 2);

    // The routine body sits in a $$ literal but is walked as code, so the caret inside it gives 0
    // and its DECLARE section counts. The parameter from the header stays in scope within the
    // body.
    Scan pg(L"CREATE FUNCTION app.f(p_id int) RETURNS int AS $$\nDECLARE v_total numeric(10);\nBEGIN\n  return |",
            dbPostgre);
    EXPECT_EQ(pg.Run(), 0);
    EXPECT_EQ(pg.Names(), (std::vector<std::wstring>{L"p_id", L"v_total"}));
    EXPECT_EQ(pg.Var(L"v_total")->value, L"numeric(10)");
    EXPECT_EQ(CtxSchema, L"app");
}

} // namespace qv

namespace qv {

namespace {

// Everything a mode-0 test answers, for comparing two walks.
std::vector<std::wstring> Outcome(TEditManager& em, const TEditPos& at) {
    TMyStringList vars;
    bool grant = false;
    const int r = em.IsComment(&at, grant, vars, 0);
    // UseDb and CtxSchema are overwritten by later walks, so they are copied here, right after the
    // call.
    std::vector<std::wstring> o{std::to_wstring(r), grant ? L"grant" : L"", UseDb, CtxSchema};
    for (int i = 0; i < vars.count(); ++i) {
        auto* v = static_cast<TEditVar*>(vars.GetItem(i));
        // Ranges, scope flags and use counts are part of the text, so a walk that finds the right
        // names at shifted places, or counts a use twice, still compares as different.
        o.push_back(v->name + L"|" + v->value + L"|" + std::to_wstring(v->data) + L"|" +
                    std::to_wstring(v->tknPos.sPos) + L"," + std::to_wstring(v->tknPos.sLine) + L"," +
                    std::to_wstring(v->tknPos.ePos) + L"," + std::to_wstring(v->tknPos.eLine) + L"|" +
                    std::to_wstring(v->isInPack) + std::to_wstring(v->isInProc) + L"|" + std::to_wstring(v->usecount));
    }
    return o;
}

} // namespace

// The walk resumed from the state kept across edits answers exactly what a walk from the start
// answers, under typing, pastes, deletions and caret moves over scripts of every group.
TEST(IsComment, KeptStateMatchesFullWalkOverEdits) {
    static const wchar_t* pieces[] = {L"select a, b from t where x = 1;\n",
                                      L"DECLARE @v int;\n",
                                      L"DECLARE x NUMBER;\n",
                                      L"/* note */",
                                      L"/* a /* b */ c */",
                                      L"-- line\n",
                                      L"'it''s'",
                                      L"E'a\\'b'",
                                      L"$$ body $$",
                                      L"$q$ x\n $q$",
                                      L"(",
                                      L")",
                                      L"BEGIN\n",
                                      L"END;\n",
                                      L"with c as (select 1 x) ",
                                      L"select * from c;\n",
                                      L"CREATE PROCEDURE app.p(IN a INT)\n",
                                      L"CREATE PACKAGE BODY pk AS\n",
                                      L"USE shop;\n",
                                      L"GO\n",
                                      L"'",
                                      L"/*",
                                      L"*/",
                                      L"\n",
                                      L"  ",
                                      L", ",
                                      L"create function f() returns int as $$\nbegin\n",
                                      L"CURSOR c IS select 1;\n",
                                      L"FOR r IN (select 1) LOOP\n",
                                      L"GRANT SELECT ON t TO u;\n",
                                      L"select a into #tmp from t\n",
                                      L"DECLARE @t TABLE (a int)\n",
                                      L"EXEC p @y = 1\n",
                                      L"IF x THEN\n",
                                      L"CASE WHEN 1 THEN 2 END\n",
                                      L"\r\n",
                                      L"E'\\\\",
                                      L"$x$",
                                      L"set standard_conforming_strings = off;\n",
                                      L"reset standard_conforming_strings;\n",
                                      L"set sql_mode = 'NO_BACKSLASH_ESCAPES';\n",
                                      L"'c:\\'"};
    const size_t pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    const TScanCounts before = ScanCounts();
    for (TDbType db : {dbSqlServer, dbOracle, dbPostgre, dbMySql, dbSqlite}) {
        SCOPED_TRACE(int(db));
        // The seed is fixed for each database, and mt19937 gives the same sequence on every
        // platform, so a failing step comes back on the next run.
        std::mt19937 rnd(1234u + unsigned(db));
        auto pick = [&](size_t n) { return n ? size_t(rnd() % n) : 0; };
        std::wstring text;
        for (int i = 0; i < 60; ++i) text += pieces[pick(pieceCount)];
        auto* mem = new TMemEditCtrl(text, int(text.size() / 2));
        TEditManager kept(mem);
        kept.dbType = db;
        int caret = int(text.size() / 2);
        // Compares two walks to the same place: fresh is a new editor with keepScanState off and
        // so walks from the start, while kept may resume from its earlier walks. False ends the
        // steps for this database, so just the first difference is reported.
        auto check = [&](int at) {
            TEditPos p{at, mem->GetLineNum(at), at, mem->GetLineNum(at)};
            TEditManager fresh(new TMemEditCtrl(mem->GetText(), at));
            fresh.dbType = db;
            fresh.keepScanState = false;
            const auto want = Outcome(fresh, p);
            const auto got = Outcome(kept, p);
            if (want != got) {
                const std::wstring all = mem->GetText();
                auto join = [](const std::vector<std::wstring>& v) {
                    std::string s;
                    for (const std::wstring& w : v) s += std::string(w.begin(), w.end()) + " ; ";
                    return s;
                };
                ADD_FAILURE() << "at " << at << " want " << join(want) << "\n got " << join(got) << "\nof:\n"
                              << std::string(all.begin(), all.begin() + at) << "<|>"
                              << std::string(all.begin() + at, all.end());
                return false;
            }
            return true;
        };
        bool ok = true;
        for (int step = 0; step < 250 && ok; ++step) {
            const int size = int(mem->GetText().size());
            // Out of 20: 0 to 9 types a piece, 10 to 13 inserts one at a random place, 14 to 16
            // erases, 17 and 18 move the caret, and 19 tests another place.
            const unsigned op = unsigned(rnd() % 20);
            if (op < 10) {
                // Typing a piece at the caret, testing after each character.
                const std::wstring piece = pieces[pick(pieceCount)];
                for (size_t i = 0; i < piece.size() && ok; ++i) {
                    mem->FText.Insert(caret, std::wstring_view(&piece[i], 1));
                    // FText is changed directly here, past the editor's own methods, so ResetLine
                    // has to follow before check asks for line numbers.
                    mem->ResetLine();
                    ++caret;
                    ok = check(caret);
                }
            } else if (op < 14) {
                mem->FText.Insert(int(pick(size_t(size) + 1)), pieces[pick(pieceCount)]);
            } else if (op < 17) {
                const int at = int(pick(size_t(size) + 1));
                // Removes 1 to 20 characters. The start may be the very end of the text and the
                // count may reach past it, so this relies on Erase to stop there.
                mem->FText.Erase(at, 1 + int(pick(20)));
            } else if (op < 19) {
                caret = int(pick(size_t(size) + 1));
            } else {
                // A place behind the points the last walks kept, then back.
                ok = check(int(pick(size_t(size) + 1)));
            }
            // After an erase the caret may lie beyond the shorter text; it is brought back before
            // it is used as a place.
            caret = std::clamp(caret, 0, int(mem->GetText().size()));
            mem->ResetLine(); // as the adapter's own writes do
            if (ok) ok = check(caret);
        }
    }
    // Most walks resumed, and lines read one by one always joined up as the whole text.
    const long walks = ScanCounts().walks - before.walks, resumed = ScanCounts().resumed - before.resumed;
    // Without this the comparisons would also pass if no state were ever kept and both sides
    // walked from the start.
    EXPECT_GT(resumed, walks / 3) << walks << " walks";
    EXPECT_EQ(ScanCounts().restarted, before.restarted);
}

} // namespace qv

namespace qv {

// A script of thousands of declarations keeps its points further apart (a point copies every
// declaration in scope): walks resumed from them, at places going down the script and back up,
// still answer what a walk from the start answers, declarations renamed on the way included.
TEST(IsComment, KeptStateOverThousandsOfDeclarationsMatchesFullWalk) {
    for (TDbType db : {dbSqlServer, dbPostgre}) {
        SCOPED_TRACE(int(db));
        std::wstring text;
        // Round i declares @v with the number i and reads the one with i / 2: round 10 declares
        // @v10 and uses @v5. Use counts of declarations far above the caret therefore keep
        // changing.
        for (int i = 0; i < 1500; ++i) {
            const std::wstring n = std::to_wstring(i);
            text += L"DECLARE @v" + n + L" int; SELECT @v" + std::to_wstring(i / 2) + L" FROM t;";
            if (i % 10 == 0) text += L" select a into #tmp" + n + L" from t; CREATE TABLE #x" + n + L".y (a int);";
            // The names inside the block comment and behind -- must not be declared. The newline
            // here is followed by the common one below, so each of these 60 rounds adds an empty
            // line and line numbers run ahead of i.
            if (i % 25 == 0) text += L" /* DECLARE @hidden" + n + L" */ -- DECLARE @gone\n";
            text += L"\n";
        }
        auto* mem = new TMemEditCtrl(text, 0);
        TEditManager kept(mem);
        kept.dbType = db;
        const int lines = mem->GetLineCount();
        std::vector<int> places;
        for (int line = 3; line < lines; line += 97) places.push_back(line);
        for (int line = lines - 5; line > 0; line -= 211) places.push_back(line);
        const TScanCounts before = ScanCounts();
        for (int line : places) {
            // The declared name starts at column 8, so column 12 lies inside @v with three or four
            // digits. On an empty line the offset runs into the next one, so the line number is
            // asked for again from at.
            const int at = mem->GetLinePos(line) + 12;
            TEditPos p{at, mem->GetLineNum(at), at, mem->GetLineNum(at)};
            TEditManager fresh(new TMemEditCtrl(text, at));
            fresh.dbType = db;
            fresh.keepScanState = false;
            ASSERT_EQ(Outcome(kept, p), Outcome(fresh, p)) << "line " << line;
        }
        EXPECT_GT(ScanCounts().resumed - before.resumed, long(places.size()) / 2);
    }
}

} // namespace qv
