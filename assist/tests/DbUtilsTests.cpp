// The SQL token cursor, identifier quoting and name splitting of the database layer.
#include <gtest/gtest.h>

#include "db/sql/dbUtils.h"

namespace qv {

namespace {

// A token with its own copy of the text, since a TToken holds a pointer into the scanned buffer
// and is overwritten by the next call.
struct Tok {
    TTokenType type;
    std::wstring text;
};

// Collects tokens up to ttEof, which is not stored. GetToken moves p forward itself, and delim
// decides which quotes make an identifier. The last argument, false here, lets the scan run across
// line ends.
std::vector<Tok> Tokens(const wchar_t* text, wchar_t delim, bool skipComments = false) {
    std::vector<Tok> out;
    const wchar_t* p = text;
    TToken t;
    for (;;) {
        TTokenType k = GetToken(p, t, delim, skipComments, false);
        if (k == ttEof) break;
        out.push_back({k, std::wstring(t.p, t.len)});
    }
    return out;
}

std::wstring Describe(const std::vector<Tok>& toks) {
    // Indexed by the numeric value of TTokenType, so the order must follow that enum; a moved or
    // added token type needs the same change here.
    static const wchar_t* names[] = {L"id", L"dq", L"num", L"com", L"str", L"sym", L"eof"};
    std::wstring s;
    for (const Tok& t : toks) s += std::wstring(names[t.type]) + L":" + t.text + L" ";
    return s;
}

} // namespace

TEST(SqlTokenScanner, ForwardEdgeCases) {
    struct Case {
        const wchar_t* text;
        wchar_t delim;
        const wchar_t* expected;
    };
    // With '[' both brackets and double quotes delimit a name, with '"' a bracket is a symbol, and
    // with 0 the double quote is one too. Numbers take one decimal point, so 1.2.3 gives 1.2 and
    // .3. A single colon stays with its name as a label, but in a::int both colons are symbols.
    // Unclosed comments and literals run to the end of the text.
    static const Case cases[] = {
        {L"N'abc'", L'"', L"str:N'abc' "},
        {L"n'abc'", L'"', L"id:n str:'abc' "},
        {L"[a b] \"c d\"", L'[', L"dq:[a b] dq:\"c d\" "},
        {L"[a b]", L'"', L"sym:[ id:a id:b sym:] "},
        {L"\"x\"", 0, L"sym:\" id:x sym:\" "},
        {L"lbl: a::int", L'"', L"id:lbl: id:a sym:: sym:: id:int "},
        {L"a<>b<=c=>d!=e||f", L'"', L"id:a sym:<> id:b sym:<= id:c sym:= sym:> id:d sym:!= id:e sym:|| id:f "},
        {L"0x1Fg 1.2.3", L'"', L"num:0x1F id:g num:1.2 num:.3 "},
        {L"/* open", L'"', L"com:/* open "},
        {L"'open", L'"', L"str:'open "},
        {L"'it''s'", L'"', L"str:'it''s' "},
        {L"'it''s'", L'`', L"str:'it''s' "}, // MySQL reads a doubled quote as one, too
        {L"'a\\'b' x", L'`', L"str:'a\\'b' id:x "},
        {L"'a\\' x", L'"', L"str:'a\\' id:x "},
        {L"@v #t $x", L'[', L"id:@v id:#t id:$x "},
        {L"a -- c\nb", L'"', L"id:a com:-- c id:b "},
        {L"\x0416\x0438 x", L'"', L"id:\x0416\x0438 id:x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(Tokens(c.text, c.delim)), c.expected);
    }
    EXPECT_EQ(Describe(Tokens(L"a /* x */ b -- y", L'"', true)), L"id:a id:b ");
}

TEST(SqlTokenScanner, StopAtEolAndErase) {
    const wchar_t* text = L"a  \n b";
    const wchar_t* p = text + 1;
    TToken t;
    // The token gets a known place first, to show that meeting the line end leaves its pointer
    // alone and sets its length to 0. The scan starts on the blanks behind a and stops at the
    // newline, before b.
    t.p = text;
    EXPECT_EQ(GetToken(p, t, L'"', false, true), ttEof);
    EXPECT_EQ(t.len, 0);
    EXPECT_EQ(t.p, text);

    std::wstring buf = L"x /* one\ntwo */ y";
    TToken c;
    // Erase writes through the token into buf, so buf must not be resized while c points into it.
    // It blanks 6 characters on each side of the newline and keeps the newline, so offsets and
    // line numbers of the rest stay valid.
    const wchar_t* q = buf.c_str() + 1;
    ASSERT_EQ(GetToken(q, c, L'"', false, false), ttComment);
    c.Erase();
    EXPECT_EQ(buf, L"x       \n       y");
}

TEST(SqlTokenScanner, BackwardsAndCursor) {
    std::wstring text = L"select [my col], 'it''s' || x.y";
    TToken t;
    t.Init(text.c_str(), dbSqlServer);
    t.p = text.c_str() + text.size();
    std::vector<std::wstring> back;
    while (t.Prev(text.c_str()) != ttEof) back.push_back(std::wstring(t.p, t.len));
    std::vector<std::wstring> want = {L"y", L".", L"x", L"||", L"'it''s'", L",", L"[my col]", L"select"};
    EXPECT_EQ(back, want);

    std::wstring mysql = L"a 'x\\'y'";
    TToken m;
    m.Init(mysql.c_str(), dbMySql);
    // Going back from the last quote, the scan meets \' next and must see from the backslash that
    // this quote does not open the literal.
    m.p = mysql.c_str() + mysql.size();
    ASSERT_EQ(m.Prev(mysql.c_str()), ttString);
    EXPECT_EQ(std::wstring(m.p, m.len), L"'x\\'y'");

    std::wstring code = L"  insert /*c*/ into [t]";
    TToken k;
    k.Init(code.c_str(), dbSqlServer);
    // NextIs ignores case and moves on, so the second call sees the word after insert, with the
    // comment between them skipped.
    EXPECT_TRUE(k.NextIs(L"INSERT"));
    EXPECT_TRUE(k.NextIs(L"into"));
    EXPECT_EQ(k.Next(), ttDelimIdent);
    EXPECT_EQ(k.Text(), L"t");
    EXPECT_EQ(k.Next(), ttEof);
}

TEST(SqlTokenScanner, ALiteralLongerThanSixteenBitsIsOneToken) {
    // 70,000 characters, with what would run as a statement if the token ended inside it.
    const std::wstring literal =
        L"'" + std::wstring(40000, L'x') + L"\"; drop table t\"" + std::wstring(29984, L'y') + L"'";
    // 1 + 40000 + 16 + 29984 + 1 makes 70002 characters. A length kept in 16 bits would wrap to
    // 4466 and end the token among the x's, with the rest read as code.
    ASSERT_GT(literal.size(), 70000u);
    const std::wstring text = L"select " + literal + L", b";
    TToken t;
    t.Init(text.c_str(), dbPostgre);
    EXPECT_TRUE(t.NextIs(L"select"));
    ASSERT_EQ(t.Next(), ttString);
    EXPECT_EQ(t.len, literal.size());
    EXPECT_TRUE(t.NextIs(L","));
    EXPECT_TRUE(t.NextIs(L"b"));
    EXPECT_EQ(t.Next(), ttEof);
    // And backwards from the end.
    t.p = text.c_str() + text.size();
    t.len = 0;
    EXPECT_EQ(t.Prev(text.c_str()), ttIdent);
    EXPECT_EQ(t.Prev(text.c_str()), ttSymbol);
    ASSERT_EQ(t.Prev(text.c_str()), ttString);
    EXPECT_EQ(t.len, literal.size());
}

TEST(SqlNames, DelimNameEscapesAndQuotesPerKind) {
    struct Case {
        const wchar_t* name;
        TDbType db;
        const wchar_t* quoted;
    };
    // A closing quote inside the name is doubled: a]b becomes [a]]b]. Sybase ASE quotes by need,
    // so Orders_1 stays bare while a blank or a bracket in the name brings brackets.
    static const Case cases[] = {
        {L"a]b", dbSqlServer, L"[a]]b]"},
        {L"x", dbAccess, L"[x]"},
        {L"a`b", dbMySql, L"`a``b`"},
        {L"a\"b", dbOracle, L"\"a\"\"b\""},
        {L"plain", dbPostgre, L"\"plain\""},
        {L"Orders_1", dbSybASE, L"Orders_1"},
        {L"order lines", dbSybASE, L"[order lines]"},
        {L"a]b", dbSybASE, L"[a]]b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DelimName(c.name, c.db), c.quoted);
    }
    EXPECT_EQ(GetDelimChar(dbSybASE), 0);
    EXPECT_EQ(GetDelimChar(dbMySql), L'`');
}

TEST(SqlNames, QuotedSqlStrCannotBreakOutOfTheLiteral) {
    // The N prefix is written for SQL Server and MySQL but not for Oracle and PostgreSQL. Quotes
    // are doubled; the backslash is doubled for MySQL, where it would escape, and left single for
    // PostgreSQL.
    EXPECT_EQ(QuotedSqlStr(L"it's", dbSqlServer), L"N'it''s'");
    EXPECT_EQ(QuotedSqlStr(L"it's", dbOracle), L"'it''s'");
    EXPECT_EQ(QuotedSqlStr(L"c:\\", dbMySql), L"N'c:\\\\'");
    EXPECT_EQ(QuotedSqlStr(L"c:\\", dbPostgre), L"'c:\\'");
    // A MySQL literal of a value ending in a backslash ends where it should; undoubled, the
    // backslash would escape the closing quote and the literal would run on over the tail.
    std::wstring lit = QuotedSqlStr(L"x\\", dbMySql);
    std::wstring sql = lit + L" or 1=1";
    const wchar_t* p = sql.c_str() + 1; // after the N prefix
    TToken t;
    EXPECT_EQ(GetToken(p, t, L'`', false, false), ttString);
    EXPECT_EQ(std::wstring(t.p, t.len), lit.substr(1));
    EXPECT_EQ(GetToken(p, t, L'`', false, false), ttIdent);
}

TEST(SqlNames, CutSplitParseAndJoin) {
    // CutLastName takes the last part off its argument and returns it without quotes; the dot
    // inside [sch.x] does not split. Cutting a name of one part leaves an empty string, which a
    // loop over the parts can use as its end.
    std::wstring name = L"db.[sch.x].obj";
    EXPECT_EQ(CutLastName(name), L"obj");
    EXPECT_EQ(name, L"db.[sch.x]");
    EXPECT_EQ(CutLastName(name), L"sch.x");
    EXPECT_EQ(name, L"db");
    EXPECT_EQ(CutLastName(name), L"db");
    EXPECT_EQ(name, L"");
    EXPECT_EQ(LastNamePart(L"a.\"b c\""), L"b c");
    // True gives the parts in written order, false from the last to the first, so that index 0 is
    // the object whatever the number of parts.
    EXPECT_EQ(SplitQualName(L"s.d.o", true), (TStringArr{L"s", L"d", L"o"}));
    EXPECT_EQ(SplitQualName(L"s.d.o", false), (TStringArr{L"o", L"d", L"s"}));
    EXPECT_EQ(DbNameOfQualName(L"db.dbo.t"), L"db");
    EXPECT_EQ(DbNameOfQualName(L"dbo.t"), L"");
    TStringArr parts;
    EXPECT_EQ(ParseQualName(L"[a.b].\"c\".d", parts), 3);
    EXPECT_EQ(parts, (TStringArr{L"a.b", L"c", L"d"}));

    EXPECT_EQ(DelimQualName(L"srv.db.dbo.t", dbSqlServer, false), L"[srv].[db].[dbo].[t]");
    EXPECT_EQ(DelimQualName(L"db.sch.t", dbPostgre, false), L"\"sch\".\"t\"");
    EXPECT_EQ(DelimQualName(L"", dbOracle, true), L"");
    // True fills missing parts from the given database and schema, and an empty schema becomes dbo
    // for SQL Server. Without a context, or with false, the name is just quoted.
    EXPECT_EQ(DelimQualName(L"t", dbSqlServer, true, {L"sales", L""}), L"[sales].[dbo].[t]");
    EXPECT_EQ(DelimQualName(L"t", dbPostgre, true, {L"sales", L"app"}), L"\"app\".\"t\""); // never a database part
    EXPECT_EQ(DelimQualName(L"t", dbSqlServer, true), L"[t]");
    EXPECT_EQ(DelimQualName(L"t", dbSqlServer, false, {L"sales", L"app"}), L"[t]");
}

// A doubled closing quote inside a quoted name is one character of the name, for every
// quoting the kinds use; quoting a name's own quoted form gives it back unchanged.
TEST(SqlNames, DoubledQuotesInsideQuotedNames) {
    struct Case {
        const wchar_t* qual;
        TDbType t;
        std::vector<std::wstring> parts;
    };
    // In [a]]] the first bracket opens, the next two closing ones stand for one character and the
    // last one closes, so the name is a]. In [x.]]y].t the dot inside the brackets is part of the
    // name and the one after them splits.
    const Case cases[] = {
        {L"db.[a]]b]", dbSqlServer, {L"db", L"a]b"}}, {L"[db].[a]]b]", dbSqlServer, {L"db", L"a]b"}},
        {L"[x.]]y].t", dbSqlServer, {L"x.]y", L"t"}}, {L"\"s\"\"q\".\"t.\"\"u\"", dbPostgre, {L"s\"q", L"t.\"u"}},
        {L"`d``b`.`t`", dbMySql, {L"d`b", L"t"}},     {L"[a]]]", dbSqlServer, {L"a]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qual);
        EXPECT_EQ(SplitQualName(c.qual, true), c.parts);
        TStringArr parsed;
        ParseQualName(c.qual, parsed);
        EXPECT_EQ(parsed, c.parts);
        std::wstring rest = c.qual;
        EXPECT_EQ(CutLastName(rest), c.parts.back());
        // Quoting twice must not double the quotes again, and the quoted form must split into the
        // same parts as the original.
        const std::wstring quoted = DelimQualName(c.qual, c.t, false);
        EXPECT_EQ(DelimQualName(quoted, c.t, false), quoted);
        EXPECT_EQ(SplitQualName(quoted, true), c.parts);
    }
    EXPECT_EQ(DelimQualName(L"[db].[a]]b]", dbSqlServer, false), L"[db].[a]]b]");
    // The token scanner reads each quoted name whole, and Text undoes the doubling.
    const std::wstring sql = L"select [a]]b], \"x\"\"y\" from t";
    TToken t;
    t.Init(sql.c_str(), dbSqlServer);
    ASSERT_EQ(t.Next(), ttIdent);
    ASSERT_EQ(t.Next(), ttDelimIdent);
    EXPECT_EQ(t.Text(), L"a]b");
    EXPECT_EQ(t.Next(), ttSymbol);
    ASSERT_EQ(t.Next(), ttDelimIdent);
    EXPECT_EQ(t.Text(), L"x\"y");
    EXPECT_TRUE(t.NextIs(L"from"));
    // Backwards too.
    TToken b;
    b.Init(sql.c_str(), dbSqlServer);
    // The comma directly follows [a]]b], so Prev begins at the closing bracket and must pass the
    // doubled one without ending the name there.
    b.p = sql.c_str() + sql.find(L',');
    EXPECT_EQ(b.Prev(sql.c_str()), ttDelimIdent);
    EXPECT_EQ(b.Text(), L"a]b");
    b.p = sql.c_str() + sql.find(L" from");
    EXPECT_EQ(b.Prev(sql.c_str()), ttDelimIdent);
    EXPECT_EQ(b.Text(), L"x\"y");
}

TEST(SqlNames, NamingLevelsPerKind) {
    EXPECT_TRUE(IsTwoPartNaming(dbSqlite));
    EXPECT_FALSE(IsTwoPartNaming(dbPostgre));
    EXPECT_TRUE(UsesThreePartNames(dbNetezza));
    EXPECT_FALSE(UsesThreePartNames(dbPostgre));
    EXPECT_TRUE(HasDbAndSchema(dbGreenplum));
    EXPECT_FALSE(HasDbAndSchema(dbOracle));
}

TEST(SqlNames, IsObjectDDL) {
    struct Case {
        const wchar_t* sql;
        TDbType db;
        bool ddl;
    };
    // Temporary tables do not count as objects, nor does an index on one. The statement is looked
    // for behind leading comments, and DDL inside a comment is ignored. ATTACH counts for SQLite
    // but not for Oracle.
    static const Case cases[] = {
        {L"CREATE TEMP TABLE x (a int)", dbPostgre, false}, {L"create temporary table x (a int)", dbMySql, false},
        {L"CREATE TABLE #t (a int)", dbSqlServer, false},   {L"CREATE INDEX ix ON #t (a)", dbSqlServer, false},
        {L"CREATE INDEX ix ON t (a)", dbSqlServer, true},   {L"/* c */ CREATE VIEW v AS SELECT 1", dbOracle, true},
        {L"DROP PROCEDURE p", dbSqlServer, true},           {L"SELECT 1", dbOracle, false},
        {L"ALTER TABLE t ADD c int", dbOracle, true},       {L"attach database 'x' as y", dbSqlite, true},
        {L"attach database 'x' as y", dbOracle, false},     {L"-- create table x\nselect 1", dbOracle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(IsObjectDDL(c.sql, c.db), c.ddl);
    }
}

TEST(SqlNames, IsSystemObjectName) {
    struct Case {
        const wchar_t* name;
        TDbType db;
        bool sys;
    };
    // The schema decides, not the name alone: pg_tables in a schema called Public is an ordinary
    // object, and sys names count under dbo but not under sales. Quotes and case do not matter, as
    // [dbo].[SysUsers] shows.
    const Case cases[] = {
        {L"master.dbo.spt_values", dbSqlServer, true}, // system database
        {L"shop.sys.objects", dbSqlServer, true},      // system schema
        {L"dbo.sysobjects", dbSqlServer, true},        // dbo object named sys...
        {L"[dbo].[SysUsers]", dbSybASE, true},
        {L"dbo.system_log", dbSqlServer, true},
        {L"dbo.orders", dbSqlServer, false},
        {L"sales.sysinfo", dbSqlServer, false}, // only dbo counts
        {L"dbo.sysobjects", dbPostgre, false},  // and only on SQL Server and Sybase
        {L"pg_catalog.pg_class", dbPostgre, true},
        {L"\"Public\".pg_tables", dbPostgre, false},
        {L"information_schema.tables", dbMySql, true},
        {L"shop.orders", dbMySql, false},
        {L"orders", dbSqlServer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name));
        EXPECT_EQ(IsSystemObjectName(c.name, c.db), c.sys);
    }
}

} // namespace qv
