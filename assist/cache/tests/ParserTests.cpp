// Column lists, package sources fed line by line, custom object sections and keyword lists.
#include "assist/cache/AssistCache.h"
#include "assist/cache/KeywordList.h"
#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {

namespace {

// Plain copies of the raw row's fields, so the tests can compare by value. In the tables below
// isnull is 'Y', 'N' or 'A', where 'A' marks a column that numbers itself; key is 'P', 'U' or 0,
// and index is 'I' or 0.
struct TCol {
    std::wstring name, type;
    char isnull, key, index;
};

// The list is copied because ParseColumns takes a writable buffer, and an explicit NUL is added to
// end it. Lists start just after the opening bracket of a CREATE TABLE; several end with its
// closing bracket and some without it, and both forms must parse alike.
std::vector<TCol> Columns(TAssistCache& c, const std::wstring& list, TDbType dbType) {
    std::wstring text = list;
    text.push_back(0);
    PCacheObject t = c.ParseColumns(text.data(), dbType, false);
    std::vector<TCol> out;
    // A null object or a subId below 2 counts as no columns. The empty result then fails the
    // caller's size check instead of reading an array that holds something else.
    if (!t || t->subId < 2) return out;
    // subId is the index in c.obj of the array holding the column objects, and each object's raw
    // pointer leads to the row with the parsed fields.
    for (auto& o : c.obj[t->subId])
        out.push_back({Str16(o.raw->col_name, 64), Str16(o.raw->col_type, 60), o.raw->col_isnull, o.raw->col_key,
                       o.raw->col_index});
    return out;
}

} // namespace

// Commas inside brackets, literals, quoted names and comments separate no columns; "#" is a
// comment only where the kind says so, and comments are blanked with their line breaks kept.
TEST(CountTopCommas, FollowsTheKindsQuotingAndComments) {
    // A null blanked means that only the count is checked; otherwise the buffer must also read
    // exactly so after the call.
    struct Case {
        const wchar_t* text;
        TDbType t;
        int commas;
        const wchar_t* blanked;
    };
    const Case cases[] = {
        {L"a int, [#b] int, c int", dbSqlServer, 2, nullptr},
        {L"a varchar(10) default 'x,y', b int", dbPostgre, 1, nullptr},
        {L"a numeric(10,2), \"b,c\" int", dbPostgre, 1, nullptr},
        {L"a int, # b, c\nd int", dbMySql, 1, L"a int,       \nd int"},
        {L"a int, #b int", dbSqlServer, 1, nullptr},
        {L"a text default 'it\\'s, here', `x,y` int", dbMySql, 1, nullptr},
        {L"a int /* x, /* y, */ z, */, b int", dbPostgre, 1, nullptr},
        {L"a text default $$a,b$$, b int -- c, d\n", dbPostgre, 1, L"a text default $$a,b$$, b int        \n"},
        {L"a varchar2(3) default q'[x,y]', b int", dbOracle, 1, nullptr},
        // A q without a delimiter is a word: the quote after it opens an ordinary literal.
        {L"a char(2) default q' x', b int", dbOracle, 1, nullptr},
        {L"a char(2) default q'", dbOracle, 0, nullptr},
    };
    // Each case works on its own writable copy, since counting overwrites comments in the text it
    // is given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::wstring text = c.text;
        text.push_back(0);
        EXPECT_EQ(CountTopCommas(text.data(), c.t), c.commas);
        if (c.blanked) {
            // The pushed NUL is part of the string's length, so text itself would never equal the
            // expected text. Going through c_str() cuts the copy at that NUL.
            EXPECT_EQ(std::wstring(text.c_str()), c.blanked);
        }
    }
}

// Besides names and types, this pins how markers written after a type and constraints written as
// separate list items both end up on the column's row, and that such items add no column of their
// own.
TEST(ParseColumns, TypesNullabilityAndKeys) {
    struct Case {
        const wchar_t* list;
        TDbType db;
        std::vector<TCol> cols;
    };
    // With "UNIQUE (a, b), PRIMARY KEY (a)" column a ends as 'P' and b as 'U', so the primary key
    // wins over the earlier unique mark. A key in the table's own item leaves isnull at 'Y', while
    // "primary key" or "unique" written on the column gives 'N'. IDENTITY means 'A' for SQL Server
    // but is plain type text for MySQL, and a nextval default gives 'A' even with "not null"
    // behind it.
    const Case cases[] = {
        {L"a int NOT NULL, b varchar(10) DEFAULT 'x', CONSTRAINT pk PRIMARY KEY (a))",
         dbOracle,
         {{L"a", L"int", 'N', 'P', 0}, {L"b", L"varchar(10) DEFAULT 'x'", 'Y', 0, 0}}},
        {L"x int IDENTITY(1,1))", dbSqlServer, {{L"x", L"int IDENTITY(1,1)", 'A', 0, 0}}},
        {L"x int IDENTITY(1,1))", dbMySql, {{L"x", L"int IDENTITY(1,1)", 'Y', 0, 0}}},
        {L"a int, b int, UNIQUE (a, b), PRIMARY KEY (a))",
         dbMySql,
         {{L"a", L"int", 'Y', 'P', 0}, {L"b", L"int", 'Y', 'U', 0}}},
        {L"[my col] numeric(10, 2) null, id int primary key -- the key\n, u text unique)",
         dbSqlServer,
         {{L"my col", L"numeric(10, 2)", 'Y', 0, 0}, {L"id", L"int", 'N', 'P', 0}, {L"u", L"text", 'N', 'U', 0}}},
        {L"id int auto_increment, k int index, c varchar(5) collate utf8_bin)",
         dbMySql,
         {{L"id", L"int auto_increment", 'A', 0, 0}, {L"k", L"int", 'Y', 0, 'I'}, {L"c", L"varchar(5)", 'Y', 0, 0}}},
        {L"c int, check (c > 0)", dbPostgre, {{L"c", L"int", 'Y', 0, 0}}},
        {L"id int default nextval('s') not null", dbPostgre, {{L"id", L"int default nextval('s')", 'A', 0, 0}}},
        {L"id serial", dbPostgre, {{L"id", L"serial", 'Y', 0, 0}}}, // the type's own first word is no marker
        // A word running on into a Cyrillic letter is no keyword, in any locale.
        {L"n int default index\u043a)", dbMySql, {{L"n", L"int default index\u043a", 'Y', 0, 0}}},
    };
    for (const Case& k : cases) {
        // The trace narrows each wide character to one char. The Cyrillic letter 0x43A would
        // therefore show as ':' (0x3A) in a failure message, while the comparisons below use the
        // wide text.
        SCOPED_TRACE(testing::Message() << std::string(k.list, k.list + std::wcslen(k.list)));
        TAssistCache c;
        auto cols = Columns(c, k.list, k.db);
        // The count is asserted, not just expected, because the loop indexes both vectors with the
        // same i.
        ASSERT_EQ(cols.size(), k.cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cols[i].name, k.cols[i].name);
            EXPECT_EQ(cols[i].type, k.cols[i].type);
            EXPECT_EQ(cols[i].isnull, k.cols[i].isnull);
            EXPECT_EQ(cols[i].key, k.cols[i].key);
            EXPECT_EQ(cols[i].index, k.cols[i].index);
        }
    }
}

// A type runs to the comma that ends its column, past the commas, brackets and marker words
// inside literals, quoted names and dollar-quoted bodies, as the kind quotes them; so does the
// skipped rest of a column whose type ended at a marker word.
TEST(ParseColumns, TypesRunPastQuotedCommasAndWords) {
    // Only the first column varies. The second is "c int" in every case, so a first column that
    // ends too early or too late shows up as a wrong count or a wrong second name.
    struct Case {
        const wchar_t* list;
        TDbType db;
        const wchar_t* aType;
        char aIsnull;
    };
    // Two paths are covered. In "a text default $$p,q$$" the type itself runs over the quoted
    // comma. In "a int not null default $$x,y$$" the type stops at "not null" and stays "int", yet
    // the rest must still be skipped with the same quoting rules, or "y$$" would become a column.
    // In "E'x\', y'" the backslash keeps the literal open past the second quote, so the comma
    // after it is still text.
    const Case cases[] = {
        {L"a text default 'x,y', c int)", dbOracle, L"text default 'x,y'", 'Y'},
        {L"a text default 'it''s, x', c int)", dbSqlServer, L"text default 'it''s, x'", 'Y'},
        {L"a text default $$p,q$$, c int)", dbPostgre, L"text default $$p,q$$", 'Y'},
        {L"a text default $t$p,q$t$, c int)", dbGreenplum, L"text default $t$p,q$t$", 'Y'},
        {L"a text default E'x\\', y', c int)", dbPostgre, L"text default E'x\\', y'", 'Y'},
        {L"a text default 'x\\', y', c int)", dbMySql, L"text default 'x\\', y'", 'Y'},
        {L"a text default \"x,y\", c int)", dbMySql, L"text default \"x,y\"", 'Y'},
        {L"a varchar2(3) default q'[x,y]', c int)", dbOracle, L"varchar2(3) default q'[x,y]'", 'Y'},
        {L"a int references \"T,1\"(id), c int)", dbPostgre, L"int references \"T,1\"(id)", 'Y'},
        {L"a char(1) default ')', c int)", dbSqlServer, L"char(1) default ')'", 'Y'},
        {L"a text default 'not null', c int)", dbOracle, L"text default 'not null'", 'Y'},
        {L"a varchar(5) default 'a,b' not null, c int)", dbOracle, L"varchar(5) default 'a,b'", 'N'},
        {L"a int not null default $$x,y$$, c int)", dbPostgre, L"int", 'N'},
        {L"a int not null default E'x\\', y', c int)", dbPostgre, L"int", 'N'},
        {L"a int not null default \"x,y\", c int)", dbMySql, L"int", 'N'},
        {L"a int null check (a in (')', 'x,y')), c int)", dbOracle, L"int", 'Y'},
        // The comment after a literal is still a comment: its comma separates nothing.
        {L"a text default 'x' -- c, d\n, c int)", dbOracle, L"text default 'x'", 'Y'},
        {L"a text default '--x', c int)", dbOracle, L"text default '--x'", 'Y'},
        // A leading quote of the type is dropped, as before.
        {L"a [nvarchar](10), c int)", dbSqlServer, L"nvarchar](10)", 'Y'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::string(k.list, k.list + std::wcslen(k.list)));
        TAssistCache c;
        auto cols = Columns(c, k.list, k.db);
        // A comma inside a literal taken as a separator would give three columns here, and a
        // missed one would give a single column.
        ASSERT_EQ(cols.size(), 2u);
        EXPECT_EQ(cols[0].name, L"a");
        EXPECT_EQ(cols[0].type, k.aType);
        EXPECT_EQ(cols[0].isnull, k.aIsnull);
        EXPECT_EQ(cols[1].name, L"c");
        EXPECT_EQ(cols[1].type, L"int");
        EXPECT_EQ(cols[1].isnull, 'Y');
    }
}

// With true as the third argument the rows are handed over by index: the function returns null and
// the number of the new raw array comes back through the last argument. No objects exist until
// FillObj makes them.
TEST(ParseColumns, RowFormWritesANewRawArray) {
    TAssistCache c;
    std::wstring text = L"a NUMBER, b VARCHAR2(10))";
    text.push_back(0);
    // Starting at -1 makes a parse that never sets rid fail the check below, because 0 and above
    // are taken as array numbers.
    int rid = -1;
    EXPECT_EQ(c.ParseColumns(text.data(), dbOracle, true, &rid), nullptr);
    ASSERT_GE(rid, 0);
    // FillObj builds objects over the rows of raw array rid and returns their index in c.obj, a
    // different numbering from that of c.raw.
    int id = c.FillObj(rid);
    ASSERT_EQ(c.obj[size_t(id)].size(), 2u);
    EXPECT_EQ(Str16(c.obj[size_t(id)][1].raw->col_type, 60), L"VARCHAR2(10)");
}

namespace {
// code is the two-character type mark of the row, and fields is the number of columns found for a
// record type, 0 for members without any.
struct TMember {
    std::wstring name, code, type;
    int fields;
};
// Each line goes where the catalogue loading puts a fetched source line: into the editor's line
// cache from its third character, ended by a NUL (Oracle's source lines end with a line feed).
std::vector<TMember> Members(TAssistCache& c, const std::vector<std::wstring>& lines) {
    TEditManager em(new TMemEditCtrl());
    // The call without an editor comes before the first line of a source. Each later call reads
    // one line from the editor and carries on where the cache's parser stood, so lines have to be
    // fed in order.
    c.ParsePackage(nullptr);
    for (const auto& l : lines) {
        // The two question marks only fill positions 0 and 1, so the source text begins at index
        // 2, where the parser starts to read.
        std::wstring buf = L"??" + l + L"\n";
        em.ec->line.txt.assign(buf.begin(), buf.end());
        em.ec->line.txt.push_back(0);
        em.ec->line.txt.push_back(0); // room the cache had before, beyond the NUL
        c.ParsePackage(&em);
    }
    EXPECT_FALSE(em.ec->isOneLine); // the editor's own flags are back
    std::vector<TMember> out;
    int rid = c.PackageRawId();
    // No raw array exists for a package until a member has been found, so 0 or less means an empty
    // list and must not be used as an index.
    if (rid <= 0) return out;
    for (auto& r : c.raw[size_t(rid)]) {
        // A record's columns hang below its row as an object array, and a subId of 0 or 1 means
        // there is none. For "RECORD (a NUMBER, b VARCHAR2(10))" this gives 2.
        int fields = r.subId > 1 ? int(c.obj[r.subId].size()) : 0;
        out.push_back(
            {Str16(r.col_name, 64), std::wstring{wchar_t(r.typ[0]), wchar_t(r.typ[1])}, Str16(r.col_type, 60), fields});
    }
    return out;
}
} // namespace

// Declarations here cross line ends, share a line or hide in comments, so the test covers what the
// parser must remember between calls. The PROCEDURE and FUNCTION lines are in the source but give
// no members.
TEST(ParsePackage, MembersOfAPackageHeader) {
    TAssistCache c;
    auto m = Members(c, {
                            L"CREATE OR REPLACE PACKAGE pkg AS",
                            L"  v_count NUMBER := 0;",
                            L"  c_max CONSTANT NUMBER := 10; -- upper bound",
                            L"  e_bad EXCEPTION;",
                            L"  TYPE r IS RECORD (a NUMBER, b VARCHAR2(10));",
                            L"  PROCEDURE p(x NUMBER);",
                            L"  FUNCTION f(y NUMBER) RETURN NUMBER;",
                            L"  SUBTYPE s IS VARCHAR2(5);",
                            L"  v_msg VARCHAR2(20) := 'a; b';",
                            L"  CURSOR",
                            L"    cur1 IS SELECT 1 FROM dual;",
                            L"  /* hidden_var NUMBER;",
                            L"     still hidden NUMBER; */ v_last DATE;",
                            L"  /*",
                            L"  v_gone NUMBER; it's",
                            L"  */",
                            L"  v_wrap NUMBER",
                            L"DEFAULT 5;",
                            L"  v_rec emp.ename%TYPE; /* don't */ v_after CHAR(1);",
                            L"END pkg;",
                        });
    // The second letter of code tells the sort of member: v variable, c constant, e exception, r
    // record, s subtype, u cursor.
    struct Exp {
        const wchar_t* name;
        const wchar_t* code;
        const wchar_t* type;
        int fields;
    };
    // The semicolon inside 'a; b' belongs to the literal, so v_msg keeps its whole default. For
    // c_max the word CONSTANT and the trailing comment are dropped, leaving "NUMBER := 10".
    // Exceptions, records and cursors carry no type text.
    const Exp exp[] = {
        {L"v_count", L"Pv", L"NUMBER := 0", 0},
        {L"c_max", L"Pc", L"NUMBER := 10", 0},
        {L"e_bad", L"Pe", L"", 0},
        {L"r", L"Pr", L"", 2},
        {L"s", L"Ps", L"VARCHAR2(5)", 0},
        {L"v_msg", L"Pv", L"VARCHAR2(20) := 'a; b'", 0},
        {L"cur1", L"Pu", L"", 0},
        {L"v_last", L"Pv", L"DATE", 0},
        {L"v_wrap", L"Pv", L"NUMBER DEFAULT 5", 0},
        {L"v_rec", L"Pv", L"emp.ename%TYPE", 0},
        {L"v_after", L"Pv", L"CHAR(1)", 0},
    };
    ASSERT_EQ(m.size(), std::size(exp));
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].name, exp[i].name);
        EXPECT_EQ(m[i].code, exp[i].code);
        EXPECT_EQ(m[i].type, exp[i].type);
        EXPECT_EQ(m[i].fields, exp[i].fields);
    }
    // Members are package kinds once made into objects.
    int id = c.FillObj(c.PackageRawId());
    // Index 6 is cur1, the seventh row above: FillObj keeps the order of the source, and the mark
    // "Pu" turns into the cursor kind.
    EXPECT_EQ(c.obj[size_t(id)][6].OType(), otPackCur);
}

// Two caches read two package sources line by line, interleaved (a worker's private cache and the
// window thread's): each parser keeps its own place.
TEST(ParsePackage, EachCacheParsesItsOwnSource) {
    TAssistCache a, b;
    // Both caches read through the same editor object, so nothing about the parse can be kept
    // there. Only the cache itself may remember an open comment or an unfinished package header.
    TEditManager em(new TMemEditCtrl());
    auto feed = [&](TAssistCache& c, const std::wstring& l) {
        std::wstring buf = L"??" + l + L"\n";
        em.ec->line.txt.assign(buf.begin(), buf.end());
        em.ec->line.txt.push_back(0);
        c.ParsePackage(&em);
    };
    a.ParsePackage(nullptr);
    b.ParsePackage(nullptr);
    feed(a, L"CREATE PACKAGE pa AS");
    // This comment stays open while b gets its next line. Were that state shared, b would take
    // "CREATE PACKAGE pb" for comment text. In turn b's header is still waiting for IS when a's
    // comment closes.
    feed(a, L"  /* a comment that goes on");
    feed(b, L"CREATE PACKAGE pb");
    feed(a, L"  still */ va NUMBER;");
    feed(b, L"IS vb DATE;");
    feed(a, L"END pa;");
    feed(b, L"END pb;");
    // Names are read from the raw rows, because no objects have been made from them. A cache
    // without a package array gives an empty list.
    auto names = [](TAssistCache& c) {
        std::vector<std::wstring> out;
        if (c.PackageRawId() > 0)
            for (auto& r : c.raw[size_t(c.PackageRawId())]) out.push_back(Str16(r.col_name, 64));
        return out;
    };
    EXPECT_EQ(names(a), std::vector<std::wstring>{L"va"});
    EXPECT_EQ(names(b), std::vector<std::wstring>{L"vb"});
    // Clearing a cache drops its members and starts its parser afresh.
    a.Clear(true);
    // 0 is the value for no package, the same one that names() and Members() test for. The other
    // cache's members stay as they were.
    EXPECT_EQ(a.PackageRawId(), 0);
    EXPECT_EQ(names(b), std::vector<std::wstring>{L"vb"});
}

// GetCustomObj turns a text of bracketed sections into schema-like objects, one for each section
// with entries, whose subId leads to the sorted entries.
TEST(CustomObjects, SectionsOverloadsAndComments) {
    TAssistCache c;
    const std::wstring text =
        L"; lines before a section are ignored\n"
        L"[built-in functions]\n"
        L"f(a INT) INT\n"
        L"f(a INT, b OUT INT) INT;two forms\n"
        L"-- skipped\n"
        L"\n"
        L"abs(x IN NUMBER) NUMBER\n"
        L"[set]\n"
        L"x ;comment text\n"
        L"ansi_nulls ON|OFF\n"
        L"[analytic functions]\n"
        L"rank() over (order by x)\n"
        L"[empty]\n";
    // The section is asked for in capitals but written in small letters, so the lookup must ignore
    // case.
    PCacheObject bi = c.GetCustomObj(text, L"[BUILT-IN FUNCTIONS]");
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->OType(), otSchema);
    EXPECT_TRUE(bi->raw->IsComments());
    auto& funcs = c.obj[bi->subId];
    // Three entry lines give two functions: both lines for f join into one object, and the entries
    // are sorted by name, which puts abs first although it comes last in the text.
    ASSERT_EQ(funcs.size(), 2u);
    EXPECT_EQ(funcs[0].name(), L"abs");
    EXPECT_EQ(funcs[1].name(), L"f");
    EXPECT_EQ(funcs[1].OType(), otBuiltFunc);
    auto& args = c.obj[funcs[1].subId];
    // Two overloads, each with a return row first.
    ASSERT_EQ(args.size(), 5u);
    // "f(a INT) INT" gives a return row and one argument, "f(a INT, b OUT INT) INT" a return row
    // and two, five rows in all. An argument without a mode counts as input, so a is 'I' both
    // times and only b is 'O'.
    const char modes[] = {'R', 'I', 'R', 'I', 'O'};
    const int overloads[] = {1, 1, 2, 2, 2};
    for (size_t i = 0; i < args.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(args[i].raw->arg_inout, modes[i]);
        EXPECT_EQ(int(args[i].raw->arg_overload), overloads[i]);
    }
    EXPECT_EQ(Str16(args[0].raw->arg_type, 60), L"INT");
    EXPECT_EQ(Str16(funcs[1].raw->col_type, 60), L"INT");
    EXPECT_EQ(Str16(args[4].raw->arg_name, 64), L"b");
    EXPECT_EQ(Str16(args[4].raw->arg_type, 60), L"INT");

    PCacheObject set = c.GetCustomObj(text, L"[set]");
    ASSERT_NE(set, nullptr);
    auto& entries = c.obj[set->subId];
    ASSERT_EQ(entries.size(), 2u);
    // The line is no function form, so all of it becomes the name, "ON|OFF" included. It also
    // sorts ahead of x, which stands first in the text.
    EXPECT_EQ(entries[0].name(), L"ansi_nulls ON|OFF");
    EXPECT_TRUE(entries[1].raw->IsComments());
    EXPECT_EQ(Str16(entries[1].raw->comment, 100), L"comment text");

    PCacheObject an = c.GetCustomObj(text, L"[analytic functions]");
    ASSERT_NE(an, nullptr);
    // Text after the brackets does not turn this into a function with arguments: an analytic entry
    // keeps the full line as its name and is marked 'A'.
    EXPECT_EQ(c.obj[an->subId][0].name(), L"rank() over (order by x)");
    EXPECT_EQ(c.obj[an->subId][0].raw->typ[0], 'A');
    EXPECT_EQ(c.GetCustomObj(text, L"[empty]"), nullptr); // a section without entries
    EXPECT_EQ(c.GetCustomObj(text, L"[none]"), nullptr);
}

TEST(CustomObjects, ShortTextGivesNoneAndClearParsesAgain) {
    TAssistCache c;
    EXPECT_EQ(c.GetCustomObj(L"[a]", L"[a]"), nullptr);
    // The text gave no object, yet customId has left 0: that records that a text was already
    // looked at. Clear sets it back to 0, and the following call then parses the new text.
    EXPECT_EQ(c.customId, 1);
    c.Clear(true);
    EXPECT_EQ(c.customId, 0);
    EXPECT_NE(c.GetCustomObj(L"[sect]\nentry1\n", L"[sect]"), nullptr);
}

TEST(KeywordList, WordBeforeCaretAndMatching) {
    struct Case {
        const wchar_t* line;
        int caret;
        wchar_t key;
        bool ok;
        const wchar_t* word;
    };
    // The third argument, 3, is the word length wanted, counting the key that is not in the line
    // yet. "se" plus 'l' makes three letters and passes, "sele" plus 'c' makes five and fails. An
    // opening bracket ends the word to the left, but "@" belongs to it, so "@se" is no keyword
    // start.
    const Case cases[] = {
        {L"x se", 4, L'l', true, L"sel"}, {L"sele", 4, L'c', false, L""},  {L"se", 2, L'l', true, L"sel"},
        {L"x s ", 4, L'e', false, L""},   {L"(se", 3, L'l', true, L"sel"}, {L"@se", 3, L'l', false, L""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::string(k.line, k.line + std::wcslen(k.line)));
        std::wstring w;
        EXPECT_EQ(KwWordBeforeCaret(k.line, k.caret, 3, k.key, w), k.ok);
        if (k.ok) {
            EXPECT_EQ(w, k.word);
        }
    }
    TAssistCache c;
    // Lists are told apart by the addresses of these two variables. Both hold 0, so their values
    // could not do it, and being static they keep their addresses for the whole test.
    static const int kwList = 0, snipList = 0;
    std::vector<TAssistCache::TKwItem> items = {{L"UPDATE"}, {L"SELECT"}, {L"SET"}, {L"SELECT DISTINCT", true}};
    std::vector<TAssistCache::TSnipItem> snips = {{L"ssf", L"SELECT *\n  FROM"}, {L"off", L"x", false}};
    TAssistData ad;
    // The matches come back in two ways: the first plain keyword is the return value, while ad
    // receives the preferred keyword in pobj[3], the snippet in pobj[4] and the typed text in
    // filter.
    PCacheObject kw = c.GetKwList(ad, &kwList, items, &snipList, &snips, L"sel");
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->name(), L"SELECT");
    EXPECT_EQ(kw->OType(), otKw);
    ASSERT_NE(ad.pobj[3], nullptr);
    EXPECT_EQ(ad.pobj[3]->name(), L"SELECT DISTINCT");
    ASSERT_NE(ad.pobj[4], nullptr);
    EXPECT_EQ(ad.pobj[4]->OType(), otSnip);
    // The snippet's line break and indent shrink to one blank for display. It is offered for "sel"
    // although its short name is ssf.
    EXPECT_EQ(Str16(ad.pobj[4]->raw->col_type, 60), L"SELECT * FROM");
    EXPECT_EQ(c.obj[ad.pobj[4]->subId == 0 ? 0 : 0].size(), 32u);
    EXPECT_STREQ(ad.filter, L"sel");
    TAssistData none;
    EXPECT_EQ(c.GetKwList(none, &kwList, items, nullptr, nullptr, L"qq"), nullptr);
    // Taken after the first requests have built their arrays; a later request with the same list
    // addresses must find them again and add none.
    size_t arrays = c.obj.size();
    TAssistData again;
    EXPECT_NE(c.GetKwList(again, &kwList, items, &snipList, &snips, L"ss"), nullptr); // a snippet begins so
    EXPECT_EQ(c.obj.size(), arrays);                                                  // built once per list
}

TEST(KeywordList, TypedWordComesFromTheEditorLine) {
    TAssistCache c;
    static const int kwList = 0;
    std::vector<TAssistCache::TKwItem> items = {{L"SELECT"}, {L"SET"}, {L"WHERE"}};
    struct Case {
        const wchar_t* text;
        int caret;
        int showAfter;
        const wchar_t* cmpltn;
        const wchar_t* filter;
    };
    // The caret counts from the start of the whole text: "SELECT 1;" and its line break take 10
    // characters, "x se" four more, hence 14. In the last case "wh" is used as it is, without the
    // pending key 'l' being added.
    const Case cases[] = {
        {L"SELECT 1;\nx se", 14, 3, nullptr, L"sel"}, // third letter after a blank
        {L"x sele", 6, 3, nullptr, nullptr},          // fourth letter of a word
        {L"x se", 4, 0, nullptr, nullptr},            // the list is switched off
        {L"x zz", 4, 3, nullptr, nullptr},            // nothing begins with "zzl"
        {L"x", 1, 3, L"wh", L"wh"},                   // the completion text wins over the line
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.caret << " " << k.showAfter);
        TMemEditCtrl ec(k.text, k.caret);
        TAssistCache::TKwSource src{&kwList, &items, nullptr, nullptr, &ec};
        TAssistData ad;
        // This is the letter being typed and not yet in the editor's text, which is why "se"
        // before the caret leads to the filter "sel".
        ad.key = L'l';
        PCacheObject r = c.GetKwList(ad, k.showAfter, k.cmpltn, src);
        if (!k.filter) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(ad.filter, k.filter);
        EXPECT_EQ(ad.pobj[3], nullptr); // no preferred keywords in this list
    }
    TAssistData ad;
    ad.key = L'l';
    TMemEditCtrl ec(L"x se");
    // Without a keyword list the answer is null, even though the completion text and the editor
    // are both given.
    TAssistCache::TKwSource noFormatter{nullptr, nullptr, nullptr, nullptr, &ec};
    EXPECT_EQ(c.GetKwList(ad, 3, L"se", noFormatter), nullptr);
}

} // namespace qv
