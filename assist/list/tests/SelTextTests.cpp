// The text a choice writes: quoting and case per kind, aliases, sequences, joins and templates.
#include "assist/list/SelText.h"

#include <gtest/gtest.h>

#include <deque>

#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

// The target's formatting rules, as far as these cases need them.
bool SqlKeyword(const std::wstring& w) {
    for (const wchar_t* k : {L"order", L"or", L"select", L"from"})
        if (EqualIdentText(w, k)) return true;
    return false;
}

struct Text {
    TAssistPref pref{nullptr};
    TSelText t;
    std::deque<TCacheRaw> raws;
    std::deque<TCacheObject> objs;
    explicit Text(TDbType db) {
        pref.dbType = db;
        pref.ignoreNamePref = L"TBL_,TFN_,V_";
        t.pref = &pref;
        t.dbType = db;
        t.isKeyword = SqlKeyword;
    }
    PCacheObject Column(const std::wstring& name, char isnull = 'Y', const std::wstring& type = L"int") {
        raws.push_back(TCacheRaw::Zero());
        raws.back().SetColName(name);
        raws.back().SetColType(type);
        raws.back().col_isnull = isnull;
        objs.push_back(TCacheObject{&raws.back(), nullptr, {0}, 0});
        return &objs.back();
    }
    PCacheObject Arg(const std::wstring& name, char inout = 'I') {
        PCacheObject o = Column(name);
        o->raw->arg_inout = inout;
        return o;
    }
    // A join pair: three consecutive rows (referenced table and schema, the two columns, its kind).
    PCacheObject Pair(const std::wstring& refTbl, const std::wstring& refSch, const std::wstring& refCol,
                      const std::wstring& col) {
        TCacheRaw r[3] = {TCacheRaw::Zero(), TCacheRaw::Zero(), TCacheRaw::Zero()};
        Copy16(r[0].join_reftbl, refTbl, 71);
        Copy16(r[0].join_refsch, refSch, 63);
        Copy16(r[1].join_refcol, refCol, 71);
        Copy16(r[1].join_col, col, 63);
        Copy16(r[2].join_typ, L"F 1", 135);
        auto* block = new TCacheRaw[3]{r[0], r[1], r[2]};
        blocks.emplace_back(block);
        objs.push_back(TCacheObject{block, nullptr, {0}, 0});
        return &objs.back();
    }
    std::vector<std::unique_ptr<TCacheRaw[]>> blocks;
};

} // namespace

TEST(SelText, NamesAreQuotedAndCasedPerKind) {
    struct Case {
        TDbType db;
        wchar_t delim;
        bool autoLow;
        const wchar_t* name;
        const wchar_t* want;
    };
    const Case cases[] = {
        {dbOracle, 0, false, L"Emp", L"\"Emp\""}, // a lower-case letter
        {dbOracle, 0, true, L"EMP", L"emp"},      // all upper: lower case where the rules ask
        {dbOracle, 0, false, L"EMP", L"EMP"},
        {dbOracle, L'-', false, L"Emp", L"Emp"},   // never quoted
        {dbPostgre, 0, false, L"Emp", L"\"Emp\""}, // an upper-case letter
        {dbPostgre, 0, false, L"emp", L"emp"},
        {dbPostgre, 0, false, L"order", L"\"order\""}, // a keyword keeps its case, quoted
        {dbPostgre, 0, false, L"1st", L"\"1st\""},
        {dbPostgre, 0, false, L"it\"s", L"\"it\"\"s\""}, // a quote inside is doubled
        {dbSqlServer, 0, false, L"#tmp", L"#tmp"},       // temporary tables and variables never
        {dbSqlServer, 0, false, L"@v", L"@v"},
        {dbSqlServer, 0, false, L"a$b", L"[a$b]"},
        {dbSqlServer, 0, false, L"a b", L"[a b]"},
        {dbSqlServer, L'"', false, L"emp", L"\"emp\""}, // always quoted
        {dbMySql, 0, false, L"a#b", L"`a#b`"},
        {dbMySql, 0, false, L"Emp", L"Emp"},
        {dbSqlite, 0, false, L"my col", L"\"my col\""},
        {dbOracle, 0, true, L"MY COL", L"\"MY COL\""}, // quoted names keep their letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + " kind " + std::to_string(c.db));
        Text x(c.db);
        x.pref.addDelim = c.delim;
        x.t.fmt.present = c.autoLow;
        x.t.fmt.autoLowCase = c.autoLow;
        EXPECT_EQ(x.t.PanQuoteName(c.name, 1), c.want);
    }
    Text x(dbSqlServer);
    EXPECT_EQ(x.t.PanQuoteName(L"[emp]", 3), L"emp"); // brackets that are not needed go
    EXPECT_EQ(x.t.PanQuoteName(L"[a b]", 3), L"[a b]");
    EXPECT_EQ(x.t.PanQuoteName(L"Order Lines", 4), L"Order_Lines");
    EXPECT_EQ(x.t.PanQuoteName(L"EMP", 0), L"emp");
}

TEST(SelText, AliasesFromNamesRulesAndTheStatement) {
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> froms;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"OrderDetails", {}, L"OrderDetails AS od"},
        {L"order_details", {}, L"order_details AS od"},
        {L"ORDER_DETAILS", {}, L"ORDER_DETAILS AS od"},
        {L"TBL_CUSTOMER", {}, L"TBL_CUSTOMER AS c"},
        {L"V_ORDER_ITEMS", {}, L"V_ORDER_ITEMS AS oi"},
        {L"orders", {L"o"}, L"orders AS o2"},
        {L"orders", {L"o", L"o2"}, L"orders AS o3"},
        {L"orders", {L"orders", L"x"}, L"orders AS o"},
        {L"sales.Orders", {}, L"sales.Orders AS o"},
        {L"order_rows", {}, L"order_rows AS or1"}, // "or" is a keyword
        {L"V_", {}, L"V_ AS v"},                   // a prefix that is the whole name is the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Text x(dbPostgre);
        x.pref.addAlias = 2;
        x.t.fromTokens = &c.froms;
        std::wstring s = c.name, alias;
        x.t.SetAliasStr(s, alias, false, L"");
        EXPECT_EQ(s, c.want);
    }
    Text x(dbSqlServer);
    x.pref.addAlias = 1;
    x.pref.aliasCase = 2;
    x.pref.addNoLock = L"NOLOCK";
    std::wstring s = L"dbo.Orders", alias;
    EXPECT_EQ(x.t.SetAliasStr(s, alias, true, L"dbo"), 2 + 13);
    EXPECT_EQ(s, L"dbo.Orders O WITH(NOLOCK)");
    x.pref.addAlias = 0;
    s = L"t";
    EXPECT_EQ(x.t.SetAliasStr(s, alias, true, L""), 0);
}

TEST(SelText, CustomAliasRulesPlainAndRegular) {
    struct Case {
        uint8_t kind;
        const wchar_t* rules;
        const wchar_t* schema;
        const wchar_t* name;
        const wchar_t* want;
    };
    const Case cases[] = {
        {0, L"customer\tcus", L"sales", L"customer", L"customer cus"}, // a bare name: every schema
        {0, L"customer\tcus", L"hr", L"CUSTOMER", L"CUSTOMER cus"},
        {0, L"sales.customer\tsc", L"hr", L"customer", L"customer c"}, // schema-bound: only there
        {0, L"sales.customer\tsc", L"sales", L"customer", L"customer sc"},
        {0, L"customer\t  ", L"sales", L"customer", L"customer"},        // an empty alias: none at all
        {0, L"bad line\ncustomer\tk", L"s", L"customer", L"customer k"}, // lines without TAB are no rules
        {1, L"s\\.t_(\\w+)\t$1", L"s", L"t_orders", L"t_orders orders"},
        {1, L"([a-z])\\w*\\.(\\w)\\w*\t$1$2", L"sales", L"items", L"items si"},
        {1, L"(\tx", L"s", L"orders", L"orders o"}, // an invalid expression is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.rules)));
        Text x(dbPostgre);
        x.pref.addAlias = 1;
        x.pref.custAliasKind = c.kind;
        x.pref.custAliases = c.rules;
        std::wstring s = c.name, alias;
        x.t.SetAliasStr(s, alias, false, c.schema);
        EXPECT_EQ(s, c.want);
    }
}

TEST(SelText, SequencesPerKind) {
    struct Case {
        TDbType db;
        const wchar_t* want;
    };
    const Case cases[] = {{dbOracle, L"s1.nextval"},     {dbSybASA, L"s1.nextval"},       {dbDB2, L"NEXTVAL FOR s1"},
                          {dbPostgre, L"nextval('s1')"}, {dbGreenplum, L"nextval('s1')"}, {dbSqlServer, L"s1"}};
    for (const Case& c : cases) {
        Text x(c.db);
        EXPECT_EQ(x.t.SequenceText(L"s1"), c.want) << c.db;
    }
    Text x(dbPostgre);
    EXPECT_EQ(x.t.SequenceText(L"\"it's\""), L"nextval('\"it''s\"')");
}

TEST(SelText, JoinsFromForeignKeys) {
    Text x(dbPostgre);
    x.pref.addAlias = 1;
    x.t.ctx = ctxJoin;
    // emp e JOIN dept: dept.id = e.dept_id
    PCacheObject p = x.Pair(L"dept", L"public", L"id", L"dept_id");
    EXPECT_EQ(x.t.JoinText({p}, L"e", L"public", L"", true), L"dept d\r\n    ON d.id = e.dept_id");
    // Two pairs, another schema, an indented JOIN line, lower-case keywords.
    PCacheObject a = x.Pair(L"Lines", L"sales", L"order_id", L"id"), b = x.Pair(L"Lines", L"sales", L"order_no", L"no");
    x.t.fmt = {true, true, false};
    EXPECT_EQ(x.t.JoinText({a, b}, L"o", L"public", L"  ", true),
              L"sales.\"Lines\" l\r\n      on l.order_id = o.id and l.order_no = o.no");
    // The condition alone in ON, where no alias is made.
    x.t.ctx = ctxJoinOn;
    EXPECT_EQ(x.t.JoinText({p}, L"e", L"public", L"", false), L"dept.id = e.dept_id");
}

TEST(SelText, TemplatesOfAnObject) {
    Text x(dbPostgre);
    x.pref.addAlias = 1;
    std::vector<PCacheObject> cols = {x.Column(L"id", 'A'), x.Column(L"name", 'N'), x.Column(L"Note"),
                                      x.Column(L"ts", 'D')};
    std::wstring s;
    x.t.ctx = ctxInsert;
    ASSERT_TRUE(x.t.ExpandSelStr(otTable, L"emp", cols, L"", s));
    EXPECT_EQ(s,
              L"emp\r\n(\r\n    -- id -- this column value is auto-generated\r\n    name,\r\n    \"Note\"\r\n"
              L"    -- ts -- this column value is auto-generated\r\n)\r\nVALUES\r\n(\r\n    /*{ name }*/,\r\n"
              L"    /*{ \"Note\" }*/\r\n)");
    x.t.ctx = ctxUpdate;
    ASSERT_TRUE(x.t.ExpandSelStr(otTable, L"emp", {cols[1], cols[2]}, L"  ", s));
    EXPECT_EQ(s, L"emp\r\n  SET\r\n      name = /*{ name }*/,\r\n      \"Note\" = /*{ \"Note\" }*/");
    x.t.ctx = ctxSelect;
    ASSERT_TRUE(x.t.ExpandSelStr(otTable, L"emp", {cols[0], cols[1]}, L"", s));
    EXPECT_EQ(s, L"e.id,\r\n    e.name\r\nFROM\r\n    emp e");

    // A call: parameters on one line, wrapped before column 80 under the first one; results left out.
    std::vector<PCacheObject> args = {x.Arg(L"ret", 'R')};
    for (int i = 0; i < 9; ++i) args.push_back(x.Arg(L"parameter_" + std::to_wstring(i)));
    x.t.ctx = ctxCall;
    ASSERT_TRUE(x.t.ExpandSelStr(otProc, L"do_it", args, L"", s));
    const std::wstring pad(10, L' ');
    // 80 columns less the name's width and 5 leave 70 for the parameters of a line.
    EXPECT_EQ(s, L"do_it(v_parameter_0, v_parameter_1, v_parameter_2, v_parameter_3,\r\n" + pad +
                     L"v_parameter_4, v_parameter_5, v_parameter_6, v_parameter_7,\r\n" + pad + L"v_parameter_8)");
    for (size_t p = 0, e; p < s.size(); p = e + 2) {
        e = s.find(L"\r\n", p);
        if (e == std::wstring::npos) e = s.size();
        EXPECT_LE(e - p, 80u);
    }
    // A function chosen in SELECT becomes a call as well.
    x.t.ctx = ctxSelect;
    ASSERT_TRUE(x.t.ExpandSelStr(otFunc, L"f", {args[1]}, L"", s));
    EXPECT_EQ(s, L"f(v_parameter_0)");

    Text o(dbOracle);
    o.t.ctx = ctxCall;
    ASSERT_TRUE(o.t.ExpandSelStr(otProc, L"p", {o.Arg(L"A"), o.Arg(L"B")}, L"", s));
    EXPECT_EQ(s, L"p(/*{ A }*/,\r\n    /*{ B }*/)");
    o.t.ctx = ctxWhere;
    ASSERT_TRUE(o.t.ExpandSelStr(otFunc, L"f", {o.Arg(L"A")}, L"", s));
    EXPECT_EQ(s, L"f(A => /*{ A }*/)");
    Text m(dbSqlServer);
    m.t.ctx = ctxCall;
    ASSERT_TRUE(m.t.ExpandSelStr(otProc, L"p", {m.Arg(L"@a")}, L"", s));
    EXPECT_EQ(s, L"p(v_a)");
    m.t.ctx = ctxExec;
    ASSERT_TRUE(m.t.ExpandSelStr(otProc, L"p", {m.Arg(L"@a"), m.Arg(L"@b")}, L"", s));
    EXPECT_EQ(s, L"p @a = null,\r\n    @b = null");
    m.t.ctx = ctxFrom;
    EXPECT_FALSE(m.t.ExpandSelStr(otTable, L"t", {m.Column(L"a")}, L"", s));
}

} // namespace qv
