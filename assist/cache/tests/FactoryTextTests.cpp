// Every factory query text, for every database kind, through the real preparation of the
// loading code: all bind names and macros recognised, none left, each reading only levels that
// its query kind has, and a result list as wide as the level's definitions read.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FakeDbm.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace qv {

namespace {

class TPrepOnlyDbm : public TFakeDbm {
public:
    TPrepOnlyDbm(TDbType t, uint32_t vsn) : TFakeDbm(t, dcOdbc, vsn) {}
};

// The select-list width of each top-level SELECT (one per UNION branch); brackets, strings,
// quoted names and comments hide their commas. Empty when the text holds no SELECT.
std::vector<int> SelectListWidths(const std::wstring& text, TDbType db) {
    std::vector<int> widths;
    const wchar_t* p = text.c_str();
    TToken tok;
    int depth = 0;
    bool inList = false, atStart = false;
    for (;;) {
        TTokenType t = GetToken(p, tok, GetDelimChar(db), true, false);
        if (t == ttEof) break;
        if (t == ttSymbol && tok.len == 1 && (*tok.p == L'(' || *tok.p == L')')) {
            depth += *tok.p == L'(' ? 1 : -1;
            atStart = false;
            continue;
        }
        if (depth != 0) continue;
        if (t == ttIdent && tok.IsEqv(L"SELECT")) {
            widths.push_back(1);
            inList = atStart = true;
            continue;
        }
        if (!inList) continue;
        if (atStart && t == ttIdent && tok.IsEqv(L"DISTINCT", L"ALL")) continue;
        if (atStart && t == ttIdent && tok.IsEqv(L"TOP")) {
            GetToken(p, tok, GetDelimChar(db), true, false); // the row count
            continue;
        }
        atStart = false;
        if (t == ttSymbol && tok.len == 1 && *tok.p == L',')
            ++widths.back();
        else if (t == ttIdent &&
                 (tok.IsEqv(L"FROM", L"UNION", L"EXCEPT") || tok.IsEqv(L"INTERSECT", L"MINUS", L"INTO")))
            inList = false;
        else if (t == ttSymbol && tok.len == 1 && *tok.p == L';')
            inList = false;
    }
    return widths;
}

// The column numbers of the top-level ORDER BY.
std::vector<int> OrderByNumbers(const std::wstring& text, TDbType db) {
    std::vector<int> nums;
    const wchar_t* p = text.c_str();
    TToken tok;
    int depth = 0;
    bool inOrder = false, sawOrder = false;
    for (;;) {
        TTokenType t = GetToken(p, tok, GetDelimChar(db), true, false);
        if (t == ttEof) break;
        if (t == ttSymbol && tok.len == 1 && (*tok.p == L'(' || *tok.p == L')')) depth += *tok.p == L'(' ? 1 : -1;
        if (depth != 0) continue;
        if (t == ttIdent && tok.IsEqv(L"ORDER"))
            sawOrder = true;
        else if (t == ttIdent && sawOrder && tok.IsEqv(L"BY"))
            inOrder = true;
        else if (inOrder && t == ttNumber)
            nums.push_back(std::stoi(std::wstring(tok.p, tok.len)));
        else
            sawOrder = false;
    }
    return nums;
}

// What LoadObjectsWithTimes, the define tables and the text results read, by kind and level;
// 0 when the level has no fixed layout.
int ExpectedWidth(TDbType db, TQueryType qt) {
    const int id = HasDbAndSchema(db) ? 1 : 0;
    const bool plainObjects =
        db == dbAccess || db == dbPostgre || db == dbRedshift || db == dbSqlite || db == dbGreenplum;
    const bool idWithTimes = db == dbSqlServer || db == dbSybASE || db == dbSybASA || db == dbNetezza;
    switch (qt) {
        case qtDatabases:
        case qtSchemas:
        case qtPackage:
            return 2 + id;
        case qtObjects:
            return plainObjects ? 2 + id : idWithTimes ? 5 : 4;
        case qtColumns:
        case qtObjArgs:
            return 3;
        case qtArgs:
            return db == dbMySql ? 1 : 3; // MySQL: the whole parameter list as one text
        case qtJoins:
            return 5;
        case qtSynonym:
            return 3 + id;
        case qtObjType:
            return 2;
        case qtContext:
        case qtTblObjects: // name, type letter, column, definition
            return 4;
        case qtSrvObjects:
        case qtDbObjects:
        case qtSchObjects:
            return 6;
        case qtSessionId:
        case qtRecCount:
        case qtTriggers:
        case qtPackage2:
        case qtDDL:
        case qtObjInfo:
            return 1;
        default:
            return 0;
    }
}

// The deepest request level whose names a query of the kind may read.
int DeepestLevel(TQueryType qt) {
    switch (qt) {
        case qtDatabases:
        case qtContext:
        case qtSessionId:
        case qtSessions:
            return 0;
        case qtSchemas:
            return 1;
        case qtObjects:
            return 2;
        // A database's trigger list, one text for all its tables.
        case qtTriggers:
            return 1;
        // A packaged routine's package is the level below it (Oracle, DB2 modules).
        case qtArgs:
        case qtObjArgs:
            return 4;
        default:
            return 3;
    }
}
const int kBindLevelOf[7] = {2, 3, 2, 3, 4, 1, 3};

// ":NAME" outside strings, quoted names and comments that no bind replaced; "::" casts pass.
std::wstring LeftoverBind(const std::wstring& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        wchar_t c = t[i];
        if (c == L'\'' || c == L'"') {
            size_t e = t.find(c, i + 1);
            if (e == std::wstring::npos) return L"unterminated quote";
            i = e;
        } else if (c == L'-' && i + 1 < t.size() && t[i + 1] == L'-') {
            i = t.find(L'\n', i);
            if (i == std::wstring::npos) break;
        } else if (c == L'/' && i + 1 < t.size() && t[i + 1] == L'*') {
            size_t e = t.find(L"*/", i + 2);
            if (e == std::wstring::npos) return L"unterminated comment";
            i = e + 1;
        } else if (c == L':' && i + 1 < t.size() && t[i + 1] != L':' && (i == 0 || t[i - 1] != L':') &&
                   (std::iswalpha(wint_t(t[i + 1])) || t[i + 1] == L'_')) {
            return t.substr(i, 20);
        }
    }
    return {};
}

bool ContainsText(const std::wstring& s, const std::wstring& w) {
    auto up = [](std::wstring x) {
        for (auto& c : x) c = wchar_t(std::towupper(wint_t(c)));
        return x;
    };
    return up(s).find(up(w)) != std::wstring::npos;
}

size_t CountMarkers(const std::wstring& t) {
    size_t n = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == L'\'' || t[i] == L'"')
            i = t.find(t[i], i + 1);
        else if (t[i] == L'-' && i + 1 < t.size() && t[i + 1] == L'-')
            i = t.find(L'\n', i);
        else if (t[i] == L'/' && i + 1 < t.size() && t[i + 1] == L'*')
            i = t.find(L"*/", i + 2);
        else if (t[i] == L'?')
            ++n;
        if (i == std::wstring::npos) break;
    }
    return n;
}

} // namespace

TEST(FactoryTexts, SelectListWidthsSkipWhatHidesCommas) {
    struct Case {
        const wchar_t* text;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {L"SELECT a, CASE WHEN x IN ('a', 'b') THEN f(1, 2) ELSE 'c,d' END, \"x,y\" FROM t", {3}},
        {L"SELECT a /* , */, b -- , c\n FROM t WHERE c IN (SELECT d, e FROM u)", {2}},
        {L"WITH q AS (SELECT a, b, c FROM t) SELECT DISTINCT a, b FROM q UNION ALL SELECT TOP 5 x, y FROM z", {2, 2}},
        {L"SELECT (SELECT MAX(a) FROM t), EXTRACT(YEAR FROM d), 1", {3}},
        {L"SELECT a, b FROM t UNION SELECT c FROM u ORDER BY 1, 2", {2, 1}},
        {L"SELECT SESSION", {1}},
        {L"#USE CATALOG API;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(SelectListWidths(c.text, dbSqlServer), c.widths);
    }
}

TEST(FactoryTexts, EveryTextPreparesForItsKindWithTheLevelsItNeeds) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << EncodeUtf8(err);
    int checked = 0;
    for (auto& file : qs) {
        const TDbType db = file->dbType;
        const TQueryType qt = file->queryType;
        SCOPED_TRACE(EncodeUtf8(file->Caption()) + " minVer " + std::to_string(file->minVer));
        // Oracle's package source and object type method queries are found by caption in the
        // options' queries group; the other kinds through the completion options' references.
        TPrefsRoot root(L"");
        auto& q = *static_cast<TQueryPref*>(root.queries->AddKid());
        q.FCaption = file->Caption();
        q.queryType = qt;
        q.queryText = file->queryText;
        auto& pref = *static_cast<TAssistPref*>(root.assists->AddKid());
        pref.dbType = db;
        if (qt <= kQueryKinds) pref.query[qt] = &q;
        TAssistManager am(&pref);
        // A server of exactly the text's minimum version (a base text: an old one).
        auto m = std::make_unique<TPrepOnlyDbm>(db, file->minVer ? file->minVer : 0x10000);
        TPrepOnlyDbm* dbm = m.get();
        am.dbm = std::move(m);

        std::vector<TCacheRaw> rows(5);
        std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(TCacheRaw));
        const wchar_t* names[5] = {L"srv", L"SALES", L"APP", L"ORDERS", L"ORDER_PKG"};
        for (int i = 0; i < 5; ++i) {
            rows[size_t(i)].SetName(names[i]);
            rows[size_t(i)].objId = 100 + i;
        }
        rows[1].SetTyp("DB");
        rows[2].SetTyp("SC");
        rows[3].SetTyp(qt == qtArgs                            ? "FN"
                       : qt == qtSynonym                       ? "SN"
                       : (qt == qtPackage || qt == qtPackage2) ? "PA"
                       : qt == qtObjArgs                       ? "FN"
                       : qt == qtObjType                       ? "TY"
                                                               : "TA");
        rows[4].SetTyp(qt == qtObjArgs ? "TY" : "PA");
        TCacheObject lv[5] = {};
        TAssistData ad;
        ad.qType = qt;
        ad.dbType = db;
        for (int i = 1; i <= DeepestLevel(qt); ++i) {
            lv[i].raw = &rows[size_t(i)];
            ad.pobj[i] = &lv[i];
        }

        ASSERT_TRUE(am.CachePrepare(ad, false));
        ++checked;
        if (ad.isCatalog) {
            // The catalogue interface serves tables, columns and foreign keys only.
            EXPECT_TRUE(qt == qtObjects || qt == qtColumns || qt == qtJoins) << int(qt);
            EXPECT_EQ(dbm->catalogCalls, 1);
            continue;
        }
        ASSERT_EQ(dbm->prepared.size(), 1u);
        const std::wstring& stmt = dbm->prepared[0];
        EXPECT_EQ(LeftoverBind(stmt), L"") << EncodeUtf8(stmt);
        EXPECT_EQ(stmt.find(L"/*db.*/"), std::wstring::npos);
        for (const wchar_t* b : CatalogBindNames) {
            EXPECT_FALSE(ContainsText(stmt, L"$" + std::wstring(b + 1) + L"$")) << "macro left: " << EncodeUtf8(b);
        }
        const auto& binds = am.Prepared(q).rw.queryMap;
        EXPECT_EQ(CountMarkers(stmt), binds.size()) << EncodeUtf8(stmt);
        for (uint8_t b : binds) {
            EXPECT_LE(kBindLevelOf[b], DeepestLevel(qt)) << EncodeUtf8(CatalogBindNames[b]);
        }
        // The session monitor shows whatever columns its query gives, found by name.
        if (qt == qtSessions) continue;
        const int want = ExpectedWidth(db, qt);
        ASSERT_NE(want, 0) << "no layout for kind " << int(qt);
        std::vector<int> widths = SelectListWidths(stmt, db);
        ASSERT_FALSE(widths.empty()) << EncodeUtf8(stmt);
        // Columns past the layout are read by nobody; they may only serve as sort keys.
        std::vector<int> keys = OrderByNumbers(stmt, db);
        for (size_t b = 0; b < widths.size(); ++b) {
            SCOPED_TRACE(testing::Message() << "UNION branch " << b);
            EXPECT_EQ(widths[b], widths[0]);
            EXPECT_GE(widths[b], want);
            for (int extra = want + 1; extra <= widths[b]; ++extra)
                EXPECT_NE(std::find(keys.begin(), keys.end(), extra), keys.end())
                    << "column " << extra << " is no sort key";
        }
    }
    EXPECT_EQ(checked, int(qs.size()));
}

TEST(FactoryTexts, EveryKindWithACatalogueHasItsCoreLevels) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << EncodeUtf8(err);
    struct Need {
        TDbType db;
        std::vector<TQueryType> kinds;
    };
    const Need needs[] = {
        {dbDB2,
         {qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext, qtSessionId, qtSynonym, qtPackage,
          qtObjType, qtRecCount, qtTriggers}},
        {dbSybASE,
         {qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext, qtSessionId, qtRecCount,
          qtTriggers}},
        {dbSybASA,
         {qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext, qtSessionId, qtRecCount,
          qtTriggers}},
        {dbNetezza,
         {qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext, qtSessionId, qtRecCount}},
        {dbTeradata, {qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext, qtSessionId, qtTriggers}},
        {dbAccess, {qtObjects, qtColumns, qtJoins}},
    };
    for (const Need& n : needs)
        for (TQueryType k : n.kinds) {
            SCOPED_TRACE(testing::Message() << int(n.db) << "/" << int(k));
            int base = 0;
            for (auto& q : qs)
                if (q->dbType == n.db && q->queryType == k && q->minVer == 0 && !q->queryText.empty()) ++base;
            EXPECT_EQ(base, 1);
        }
    // Teradata names objects database.object: its databases are the schema level, none above.
    for (auto& q : qs) EXPECT_FALSE(q->dbType == dbTeradata && q->queryType == qtDatabases);
}

} // namespace qv
