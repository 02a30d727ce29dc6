// The cache's storage, type codes, fills and lookups, and sharing caches by connection key.
#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/CacheManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <cstring>
#include <functional>

namespace qv {

namespace {

// Rows appended as one fetch round would leave them: a new raw array after rawCnt.
int AddRows(TAssistCache& c, std::initializer_list<std::pair<const wchar_t*, const char*>> rows) {
    int r = c.AllocRaw(int(rows.size()), false);
    size_t i = 0;
    for (auto& [name, code] : rows) {
        c.raw[size_t(r)][i].SetName(name);
        c.raw[size_t(r)][i].SetTyp(code);
        ++i;
    }
    return r;
}

std::wstring Name(const TCacheObject& o) { return o.name(); }

} // namespace

TEST(CacheLayout, RowFieldsSitAtTheirByteOffsets) {
    struct Case {
        const char* field;
        size_t offset, expected;
    };
    const Case cases[] = {
        {"name", offsetof(TCacheRaw, name), 0},
        {"typ", offsetof(TCacheRaw, typ), 264},
        {"subId", offsetof(TCacheRaw, subId), 266},
        {"objId", offsetof(TCacheRaw, objId), 268},
        {"login", offsetof(TCacheRaw, login), 144},
        {"schema", offsetof(TCacheRaw, schema), 144},
        {"col_type", offsetof(TCacheRaw, col_type), 128},
        {"col_isnull", offsetof(TCacheRaw, col_isnull), 248},
        {"col_key", offsetof(TCacheRaw, col_key), 249},
        {"col_index", offsetof(TCacheRaw, col_index), 250},
        {"arg_inout", offsetof(TCacheRaw, arg_inout), 248},
        {"arg_overload", offsetof(TCacheRaw, arg_overload), 249},
        {"arg_level", offsetof(TCacheRaw, arg_level), 251},
        {"arg_flags", offsetof(TCacheRaw, arg_flags), 253},
        {"join_refsch", offsetof(TCacheRaw, join_refsch), 144},
        {"join_col", offsetof(TCacheRaw, join_col), 144},
        {"comment", offsetof(TCacheRaw, comment), 256},
        {"typW", offsetof(TCacheRaw, typW), 264},
        {"obj_type", offsetof(TCacheRaw, obj_type), 200},
        {"object.subId", offsetof(TCacheObject, subId), 2 * sizeof(void*) + 2},
        {"object.typKw", offsetof(TCacheObject, typKw), 2 * sizeof(void*) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.offset, c.expected);
    }
    EXPECT_EQ(sizeof(TCacheRaw), 272u);
}

TEST(CacheLayout, DisplayWidthsNeverTouchLongNamesOrTypes) {
    TAssistCache c;
    int r = c.AllocRaw(1, true);
    TCacheRaw& row = c.raw[size_t(r)][0];
    std::wstring longName(128, L'N');
    longName[61] = L'x';
    longName[62] = L'y';
    row.SetName(longName);
    TCacheRawDisp* d = c.RawDisp(&row);
    ASSERT_NE(d, nullptr);
    d->name_isLong = true;
    d->name_width = 0xFFFF;
    d->type_width = 0xFFFF;
    d->comm_width = 0xFFFF;
    EXPECT_EQ(row.Name(), longName);
    TCacheRaw col{};
    std::memset(&col, 0, sizeof col);
    std::wstring longType(59, L't');
    col.SetColType(longType);
    EXPECT_EQ(Str16(col.col_type, 60), longType);
    EXPECT_EQ(c.RawDisp(&col), nullptr); // a row outside the cache has no display record
}

TEST(CacheRows, CopiesAreCutAtCapacityAndTerminated) {
    TCacheRaw r;
    std::memset(&r, 0xAB, sizeof r);
    r.SetName(std::wstring(200, L'a'));
    EXPECT_EQ(r.Name().size(), 131u);
    r.SetColName(std::wstring(80, L'b'));
    EXPECT_EQ(Str16(r.col_name, 64).size(), 63u);
    r.SetColType(std::wstring(80, L'c'));
    EXPECT_EQ(Str16(r.col_type, 60).size(), 59u);
}

TEST(CacheRows, AnAstralCharacterAtTheCapacityIsNeverSplitNorWrittenPast) {
    // U+1F600 in this platform's wide text: one unit, or already a surrogate pair.
    const std::wstring smile = sizeof(wchar_t) == 4 ? std::wstring(1, wchar_t(0x1F600)) : std::wstring(L"\xD83D\xDE00");
    struct Case {
        std::wstring text;
        std::u16string want;
    };
    const Case cases[] = {
        {L"ab" + smile, u"ab\xD83D\xDE00"}, // the pair fills the capacity exactly
        {L"abc" + smile, u"abc"},           // one unit short: the pair is left out whole
    };
    for (const Case& c : cases) {
        char16_t buf[6];
        std::fill(std::begin(buf), std::end(buf), u'#');
        Copy16(buf, c.text, 4);
        EXPECT_EQ(std::u16string(buf), c.want);
        EXPECT_EQ(buf[5], u'#'); // nothing past the terminator
    }
}

TEST(CacheRows, SplitTypeAndSpecificName) {
    TCacheRaw r;
    std::memset(&r, 0, sizeof r);
    r.SetName(L"ADDR\nVARCHAR2(30)");
    r.SplitType();
    EXPECT_EQ(r.Name(), L"ADDR");
    EXPECT_EQ(Str16(r.col_type, 60), L"VARCHAR2(30)");

    std::memset(&r, 0, sizeof r);
    r.SetName(L"PROC1");
    Copy16(r.name + 6, L"SQL0815", 20);
    EXPECT_EQ(r.SpecificName(), L"SQL0815");
    std::memset(&r, 0, sizeof r);
    r.SetName(L"PROC1");
    EXPECT_EQ(r.SpecificName(), L"PROC1");

    r.SetColType(L"int - bigint");
    EXPECT_EQ(r.ColumnType(), L"bigint");
}

TEST(CacheTypes, CodesMapToKinds) {
    struct Case {
        const char* code;
        TObjType expected;
    };
    const Case cases[] = {
        {"TA", otTable},   {"U", otTable},     {"S ", otTable},     {"VI", otView},    {"V", otView},
        {"SC", otSchema},  {"DB", otDatabase}, {"FN", otFunc},      {"IF", otTblFunc}, {"MA", otMView},
        {"P", otProc},     {"PA", otPackage},  {"Pc", otPackConst}, {"Pu", otPackCur}, {"SQ", otSequence},
        {"SN", otSynonym}, {"^T", otSynonym},  {"|V", otSynPublic}, {"TR", otTrigger}, {"TY", otObjType},
        {"AR", otObjType}, {"ZZ", otLast},     {"V\n", otVar},      {"K\x05", otSnip}, {"K\x01", otKw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TCacheRaw r;
        std::memset(&r, 0, sizeof r);
        r.SetTyp(c.code);
        TCacheObject o{};
        o.raw = &r;
        EXPECT_EQ(o.OType(), c.expected);
        EXPECT_EQ(o.typ, c.expected); // cached in the object
    }
    EXPECT_EQ(StrToOType(L"U"), otTable);
    EXPECT_EQ(StrToOType(L""), otLast);
    EXPECT_EQ(StrToOType(L"^T"), otLast);
    EXPECT_EQ(OTypeOf(nullptr), otNone);
}

TEST(CacheTypes, SynonymTargetsAndAttributeTypes) {
    TCacheRaw r;
    std::memset(&r, 0, sizeof r);
    r.SetTyp("^V");
    TCacheObject o{};
    o.raw = &r;
    EXPECT_EQ(o.SynType(), otView);
    EXPECT_EQ(o.OType(), otSynonym);

    std::memset(&r, 0, sizeof r);
    r.SetTyp("AT");
    r.SetColType(L"VARCHAR2(30)");
    TCacheObject a{};
    a.raw = &r;
    EXPECT_EQ(a.OType(), odtStr);
    EXPECT_EQ(a.typ, odtStr);
}

TEST(CacheTypes, DataTypeClasses) {
    struct Case {
        const wchar_t* name;
        TObjType cls;
    };
    const Case cases[] = {
        {L"int - bigint", odtNum},
        {L"MEDIUMBLOB", odtStr},
        {L"LONGBLOB", odtRaw},
        {L"ROWVERSION", odtRaw},
        {L"varchar(10)", odtStr},
        {L"timestamp with time zone", odtDate},
        {L"INTERVAL DAY", odtDate},
        {L"integer", odtNum},
        {L"bytea", odtRaw},
        {L"LONG RAW", odtRaw},
        {L"LONG", odtStr},
        {L"json", odtLast},
        {L"", odtLast},
        {L"xml", odtStr},
        {L"numeric(10,2)", odtNum},
        // Type names are keywords, read by ASCII case: a dotless i is no I, in any locale.
        {L"\u0131nt", odtLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)));
        EXPECT_EQ(StrToDType(c.name), c.cls);
    }
}

TEST(CacheTypes, TemplateKeywords) {
    TCacheRaw r;
    std::memset(&r, 0, sizeof r);
    r.SetTyp("P ");
    TCacheObject o{};
    o.raw = &r;
    EXPECT_EQ(o.GetObjTypeName(dbPostgre), L"FUNCTION");
    EXPECT_EQ(o.GetObjTypeName(dbOracle), L"PROCEDURE");
    r.SetTyp("MP");
    o.typ = 0;
    EXPECT_EQ(o.GetObjTypeName(dbTeradata), L"MACRO");
    r.SetTyp("MA");
    o.typ = 0;
    EXPECT_EQ(o.GetObjTypeName(dbOracle), L"MATERIALIZED VIEW");
}

TEST(CacheTables, KindsLoadTheirChildrenWithTheRightQuery) {
    EXPECT_EQ(ObjTypeInfo[otTable].childQuery, qtColumns);
    EXPECT_EQ(ObjTypeInfo[otSchema].childQuery, qtObjects);
    EXPECT_EQ(ObjTypeInfo[otPackRec].filterPos, 27);
    EXPECT_EQ(QueryTypeInfo[qtObjects].fetchCnt, 512);
    EXPECT_EQ(QueryTypeInfo[qtJoins].rowsPer, 3);
    EXPECT_STREQ(QueryTypeInfo[qtArgs].name, "qtArguments");
    EXPECT_GT(QueryTypeInfo[qtDDL].catFirst, QueryTypeInfo[qtDDL].catLast);
}

TEST(CacheStore, InitCreatesPoolContextAndRawZero) {
    TAssistCache c;
    ASSERT_EQ(c.obj.size(), 2u);
    EXPECT_EQ(c.obj[0].size(), 32u);
    EXPECT_TRUE(c.obj[1].empty());
    EXPECT_EQ(c.rawCnt, 1);
    int before = c.initCnt;
    c.Clear(true);
    EXPECT_EQ(c.obj.size(), 2u);
    EXPECT_EQ(c.initCnt, before + 1);
}

TEST(CacheStore, FillObjectsSortsAcrossFetchRoundsAndEmptyGivesOne) {
    TAssistCache c;
    EXPECT_EQ(c.FillObjects(-1), 1);
    AddRows(c, {{L"orders", "TA"}, {L"Clients", "TA"}});
    AddRows(c, {{L"audit", "VI"}});
    int id = c.FillObjects(-1);
    ASSERT_GT(id, 1);
    EXPECT_EQ(c.rawCnt, int(c.raw.size()));
    ASSERT_EQ(c.obj[size_t(id)].size(), 3u);
    EXPECT_EQ(Name(c.obj[size_t(id)][0]), L"audit");
    EXPECT_EQ(Name(c.obj[size_t(id)][1]), L"Clients");
    EXPECT_EQ(Name(c.obj[size_t(id)][2]), L"orders");
}

// The order is the folded name's, and names equal but for case keep the order they were fetched
// in: small levels and large ones (sorted another way) alike, with non-ASCII letters, names longer
// than eight units that share their first eight, and the empty name.
TEST(CacheStore, OrderIsByFoldedNameWithEqualNamesInFetchOrder) {
    const std::wstring letters = L"aAbB_1\u00E9\u00C9\u0436\u0416\u00DF";
    // Filled at once from one array, or from rounds of 97 rows taken as they came (the last one
    // left to FillObjects), as a streamed level is.
    for (bool rounds : {false, true})
        for (int count : {40, 255, 256, 5000}) {
            SCOPED_TRACE(testing::Message() << count << (rounds ? " in rounds" : " at once"));
            TAssistCache c;
            uint32_t seed = 12345u + uint32_t(count);
            auto next = [&seed](uint32_t m) {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 16) % m;
            };
            std::vector<std::wstring> names;
            for (int i = 0; i < count; ++i) {
                std::wstring name = next(3) == 0 ? L"long_Pre" : L"";
                for (uint32_t n = next(5), k = 0; k < n; ++k) name += letters[next(uint32_t(letters.size()))];
                names.push_back(name);
            }
            const int per = rounds ? 97 : count;
            for (int from = 0; from < count; from += per) {
                const int n = std::min(per, count - from);
                TCacheRawArr& rows = c.raw[size_t(c.AllocRaw(n, false))];
                for (int i = 0; i < n; ++i) {
                    rows[size_t(i)].SetName(names[size_t(from + i)]);
                    rows[size_t(i)].SetTyp(i % 2 ? "TA" : "VI");
                    rows[size_t(i)].objId = from + i;
                }
                if (rounds && from + n < count) c.TakeRounds();
            }
            std::vector<int> want(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) want[size_t(i)] = i;
            std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
                const std::u16string x(names[size_t(a)].begin(), names[size_t(a)].end());
                return CompareText16(x.c_str(), names[size_t(b)].c_str()) < 0;
            });
            const int id = c.FillObjects(-1, true);
            ASSERT_GT(id, 1);
            EXPECT_EQ(c.rawCnt, int(c.raw.size()));
            const TCacheObjArr& got = c.obj[size_t(id)];
            ASSERT_EQ(got.size(), size_t(count));
            for (size_t i = 0; i < got.size(); ++i) {
                const int row = got[i].raw->objId;
                if (row != want[i] || got[i].raw->Name() != names[size_t(row)] ||
                    got[i].typ != ((row % per) % 2 ? otTable : otView)) {
                    ADD_FAILURE() << "at " << i << ": row " << row << " where row " << want[i] << " belongs";
                    break;
                }
            }
        }
}

// What was made of rounds as they came is used only for those rounds as they stand: a round
// dropped, cut, given back or replaced after it was taken, or rows filled another way, and the
// objects are made from the arrays again.
TEST(CacheStore, RoundsChangedAfterTheyWereTakenAreMadeIntoObjectsAgain) {
    struct Case {
        const char* what;
        std::function<void(TAssistCache&)> change;
        std::vector<std::wstring> want;
    };
    auto round = [](TAssistCache& c, std::initializer_list<const wchar_t*> names) {
        TCacheRawArr& rows = c.raw[size_t(c.AllocRaw(int(names.size()), false))];
        size_t i = 0;
        for (const wchar_t* n : names) {
            rows[i].SetName(n);
            rows[i++].SetTyp("TA");
        }
    };
    const Case cases[] = {
        {"nothing", [](TAssistCache&) {}, {L"a", L"b", L"c", L"d"}},
        {"the last round dropped and another fetched",
         [&](TAssistCache& c) {
             c.ReAllocRaw(0);
             round(c, {L"e", L"b0"});
         },
         {L"b", L"b0", L"d", L"e"}},
        {"the last round cut", [](TAssistCache& c) { c.ReAllocRaw(1); }, {L"b", L"c", L"d"}},
        {"every round dropped and others fetched",
         [&](TAssistCache& c) {
             c.ReAllocRaw(0);
             c.ReAllocRaw(0);
             round(c, {L"z"});
             round(c, {L"y", L"x"});
         },
         {L"x", L"y", L"z"}},
        {"the rounds given back", [](TAssistCache& c) { c.Clear(true); }, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        TAssistCache c;
        round(c, {L"d", L"b"});
        c.TakeRounds();
        round(c, {L"c", L"a"});
        c.TakeRounds();
        cs.change(c);
        const int id = c.FillObjects(-1, true);
        std::vector<std::wstring> got;
        if (id > 1)
            for (const auto& o : c.obj[size_t(id)]) got.push_back(o.raw->Name());
        EXPECT_EQ(got, cs.want);
    }
}

// Rows that arrive in order stay as they are; one row out of place, also only past the eighth
// unit, is still sorted in.
TEST(CacheStore, RowsInOrderStayAndOneOutOfPlaceIsSortedIn) {
    struct Case {
        std::vector<std::wstring> fetched, want;
    };
    const Case cases[] = {
        {{L"a", L"B", L"b", L"c"}, {L"a", L"B", L"b", L"c"}},
        {{L"a", L"b", L"c", L"A"}, {L"a", L"A", L"b", L"c"}},
        {{L"long_name_b", L"long_name_a"}, {L"long_name_a", L"long_name_b"}},
        {{L"long_name_a", L"long_name_A", L"long_name_b"}, {L"long_name_a", L"long_name_A", L"long_name_b"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&cs - cases));
        TAssistCache c;
        const int r = c.AllocRaw(int(cs.fetched.size()), false);
        for (size_t i = 0; i < cs.fetched.size(); ++i) {
            c.raw[size_t(r)][i].SetName(cs.fetched[i]);
            c.raw[size_t(r)][i].SetTyp("TA");
        }
        const int id = c.FillObjects(-1);
        ASSERT_GT(id, 1);
        std::vector<std::wstring> got;
        for (const auto& o : c.obj[size_t(id)]) got.push_back(o.raw->Name());
        EXPECT_EQ(got, cs.want);
    }
}

TEST(CacheStore, AddressesStayWhileLevelsAreAdded) {
    TAssistCache c;
    AddRows(c, {{L"a", "SC"}, {L"b", "SC"}});
    int sch = c.FillObjects(-1);
    PCacheObject a = &c.obj[size_t(sch)][0];
    PCacheRaw ar = a->raw;
    for (int i = 0; i < 200; ++i) {
        AddRows(c, {{L"t1", "TA"}, {L"t2", "TA"}});
        c.FillObjects(-1);
    }
    EXPECT_EQ(&c.obj[size_t(sch)][0], a);
    const PCacheRaw now = a->raw; // a packed row: read, never bound as a reference
    EXPECT_EQ(now, ar);
    EXPECT_EQ(a->name(), L"a");
}

TEST(CacheStore, AddObjRebasesRowsOfItsArray) {
    TAssistCache c;
    AddRows(c, {{L"db1", "DB"}});
    int id = c.FillObjects(-1);
    for (int i = 0; i < 50; ++i) {
        int k = c.AddObj(id, 1);
        ASSERT_EQ(k, i + 1);
        c.obj[size_t(id)][size_t(k)].raw->SetName(L"x" + std::to_wstring(i));
    }
    EXPECT_EQ(c.obj[size_t(id)][0].name(), L"db1");
    EXPECT_EQ(c.obj[size_t(id)][50].name(), L"x49");
    // An empty array has no rows to extend.
    int empty = c.AllocObj(0);
    EXPECT_EQ(c.AddObj(empty, 1), 0);
    EXPECT_TRUE(c.obj[size_t(empty)].empty());
}

TEST(CacheSearch, BinarySearchFindsTheFirstOfEqualNames) {
    TAssistCache c;
    AddRows(c, {{L"DEPT", "TA"}, {L"Emp", "TA"}, {L"EMP", "TA"}, {L"emp", "TA"}, {L"ZONE", "TA"}});
    int id = c.FillObj(-1); // already in order: no sort, so the equal names keep their places
    int nearest = 0;
    PCacheObject o = TAssistCache::FindObj_(c.obj[size_t(id)], L"emp", nearest, 4);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(nearest, 1);
    nearest = 0;
    EXPECT_EQ(TAssistCache::FindObj_(c.obj[size_t(id)], L"F", nearest, 4), nullptr);
    EXPECT_EQ(nearest, 3); // the neighbourhood where F would go: after the last EMP
    nearest = 0;
    EXPECT_EQ(TAssistCache::FindObj_(c.obj[size_t(id)], L"A", nearest, 4), nullptr);
    EXPECT_EQ(nearest, 0);
}

TEST(CacheSearch, NamesFoldByIdentifierCaseInEveryLocale) {
    // Cyrillic names sort and match whatever case they are typed in, as ASCII ones do.
    TAssistCache c;
    AddRows(c, {{L"\u0410\u0411", "TA"}, {L"\u0432\u0433", "TA"}, {L"\u0414", "TA"}});
    int id = c.FillObj(-1);
    ASSERT_NE(c.FindObjIn(id, L"\u0430\u0431", 0), nullptr);
    PCacheObject v = c.FindObjIn(id, L"\u0412\u0413", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name(), L"\u0432\u0433");
    EXPECT_NE(c.FindObjIn(id, L"\u0434", 0), nullptr);
}

TEST(CacheSearch, KindPreferenceLooksAtNeighboursWithTheSameName) {
    TAssistCache c;
    AddRows(c, {{L"A", "TA"}, {L"A", "SC"}, {L"A", "VI"}, {L"B", "TA"}});
    int id = c.FillObj(-1);
    PCacheObject s = c.FindObjIn(id, L"a", ObjBit(otSchema));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->OType(), otSchema);
    PCacheObject v = c.FindObjIn(id, L"a", ObjBit(otView));
    EXPECT_EQ(v->OType(), otView);
    PCacheObject none = c.FindObjIn(id, L"a", ObjBit(otProc));
    EXPECT_EQ(none, &c.obj[size_t(id)][0]); // no such kind: the first hit
    EXPECT_EQ(c.FindObjIn(id, L"c", 0), nullptr);
    EXPECT_EQ(c.FindObjIn(999, L"a", 0), nullptr);
}

TEST(CacheTmpPool, FirstThirtyTwoReuseTheirRowsThenNewArrays) {
    TAssistCache c;
    PCacheRaw first = c.GetTmpObj(3)->get_raw(0);
    for (int i = 1; i < 32; ++i) c.GetTmpObj(2);
    size_t arrays = c.obj.size();
    PCacheObject extra = c.GetTmpObj(2);
    EXPECT_GT(c.obj.size(), arrays); // the 33rd comes from a new array
    EXPECT_LT(c.FindObjId(0, extra), 0);
    c.tmpCnt = 0; // a new request
    PCacheObject again = c.GetTmpObj(3);
    EXPECT_EQ(again->get_raw(0), first);
    EXPECT_EQ(again->typ, otLast);
    ASSERT_GT(again->subId, 1);
    EXPECT_EQ(c.obj[again->subId].size(), 3u);
    EXPECT_EQ(c.obj[again->subId][2].raw, first + 2);
    // Later requests reuse the slots past the pool too: a long session does not grow the cache.
    for (int i = 1; i < 33; ++i) c.GetTmpObj(2);
    c.tmpCnt = 0;
    const size_t settled = c.obj.size();
    for (int i = 0; i < 33; ++i) c.GetTmpObj(2);
    EXPECT_EQ(c.obj.size(), settled);
}

TEST(CacheContext, KnownServerWithNewDatabaseAddsItSorted) {
    TAssistCache c;
    int ctx = c.GetContext(L"srv", L"joe", L"db2", L"public");
    EXPECT_EQ(ctx, 0);
    EXPECT_EQ(c.GetContext(L"SRV", L"JOE", L"db2", L"public"), 0);
    PCacheObject co = &c.obj[1][0];
    EXPECT_EQ(co->server(), L"srv");
    EXPECT_EQ(co->schema(), L"public");
    AddRows(c, {{L"alpha", "DB"}, {L"zeta", "DB"}});
    co->subId = uint16_t(c.FillObjects(-1));
    c.GetContext(L"srv", L"joe", L"mid", L"s1");
    auto& dbs = c.obj[co->subId];
    ASSERT_EQ(dbs.size(), 3u);
    EXPECT_EQ(Name(dbs[1]), L"mid");
    EXPECT_EQ(dbs[1].OType(), otDatabase);
    EXPECT_EQ(co->database(), L"mid");
    EXPECT_EQ(c.GetContext(L"srv", L"ann", L"mid", L"s1"), 1);
}

TEST(CacheFill, JoinsAreGroupedByReferencedTable) {
    TAssistCache c;
    int r = c.AllocRaw(9, false);
    auto set = [&](int j, const wchar_t* tbl, const wchar_t* col) {
        Copy16(c.raw[size_t(r)][size_t(j * 3)].join_reftbl, tbl, 71);
        Copy16(c.raw[size_t(r)][size_t(j * 3 + 1)].join_col, col, 63);
        Copy16(c.raw[size_t(r)][size_t(j * 3 + 2)].join_typ, L"F:fk1", 135);
    };
    set(0, L"dept", L"dept_id");
    set(1, L"dept", L"dept2_id");
    set(2, L"emp", L"boss_id");
    int top = c.FillJoins();
    ASSERT_GT(top, 1);
    auto& groups = c.obj[size_t(top)];
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].typ, otJoinTbl);
    EXPECT_EQ(groups[0].join_reftbl(), L"dept");
    EXPECT_EQ(c.obj[groups[0].subId].size(), 2u);
    EXPECT_EQ(c.obj[groups[1].subId].size(), 1u);
    EXPECT_EQ(c.obj[groups[1].subId][0].join_col(), L"boss_id");
    EXPECT_EQ(c.obj[groups[1].subId][0].GetJoinDir(), L'F');
    EXPECT_EQ(c.obj[groups[1].subId][0].GetJoinId(), L"fk1");
}

TEST(CacheFill, OracleOverloadsAndRecordNesting) {
    struct Case {
        std::vector<int> raw;
        std::vector<int> expected;
    };
    const Case cases[] = {{{3, 3, 7}, {1, 1, 2}}, {{5, 5}, {0, 0}}, {{0, 2, 2, 4}, {1, 1, 1, 2}}};
    for (const Case& k : cases) {
        TAssistCache c;
        int r = c.AllocRaw(int(k.raw.size()), false);
        for (size_t i = 0; i < k.raw.size(); ++i) c.raw[size_t(r)][i].arg_overload = uint16_t(k.raw[i]);
        TAssistData ad;
        ad.dbType = dbOracle;
        ad.qType = qtArgs;
        c.FillArgs(ad);
        for (size_t i = 0; i < k.raw.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(int(c.raw[size_t(r)][i].arg_overload), k.expected[i]);
        }
    }
    TAssistCache c;
    int r = c.AllocRaw(4, false);
    const uint8_t levels[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) c.raw[size_t(r)][size_t(i)].arg_level = levels[i];
    TAssistData ad;
    ad.dbType = dbOracle;
    ad.qType = qtArgs;
    int id = c.FillArgs(ad);
    ASSERT_EQ(c.obj[size_t(id)].size(), 3u);
    int kid = c.obj[size_t(id)][1].subId;
    ASSERT_GT(kid, 1);
    EXPECT_EQ(c.obj[size_t(kid)].size(), 1u);
    // The record's members map as one run of their own, not as a link to the parent array.
    EXPECT_EQ(c.FillObjMap(kid, false), 1);
    EXPECT_EQ(c.map[size_t(kid)][0].pos, 0);
    EXPECT_EQ(c.map[size_t(kid)][0].len, 1);
}

TEST(CacheFill, MySqlParameterListBecomesArguments) {
    struct Case {
        const wchar_t* list;
        std::vector<std::tuple<std::wstring, std::wstring, char>> args;
    };
    const Case cases[] = {
        {L"IN a INT, OUT b DECIMAL(10, 2) -- note", {{L"a", L"INT", 'I'}, {L"b", L"DECIMAL(10, 2)", 'O'}}},
        {L"RET INT", {{L"", L"INT", 'R'}}},
        {L"INOUT x  VARCHAR( 20 ), y /* c, d */ BIGINT", {{L"x", L"VARCHAR( 20 )", 'U'}, {L"y", L"BIGINT", 'I'}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.args.size());
        TAssistCache c;
        int r = c.AllocRaw(32, false);
        Copy16(c.raw[size_t(r)][0].name, k.list, 500);
        TAssistData ad;
        ad.dbType = dbMySql;
        ad.qType = qtArgs;
        int id = c.FillArgs(ad);
        ASSERT_GT(id, 1);
        auto& arr = c.obj[size_t(id)];
        ASSERT_EQ(arr.size(), k.args.size());
        for (size_t i = 0; i < arr.size(); ++i) {
            EXPECT_EQ(Str16(arr[i].raw->arg_name, 64), std::get<0>(k.args[i]));
            EXPECT_EQ(Str16(arr[i].raw->arg_type, 60), std::get<1>(k.args[i]));
            EXPECT_EQ(arr[i].raw->arg_inout, std::get<2>(k.args[i]));
        }
    }
}

TEST(CacheFill, TableFunctionGetsAReturnedTableEntryFirst) {
    TAssistCache c;
    AddRows(c, {{L"tf", "TF"}});
    int objs = c.FillObjects(-1);
    PCacheObject fn = &c.obj[size_t(objs)][0];
    fn->raw->objId = 77;
    int r = c.AllocRaw(2, false);
    c.raw[size_t(r)][0].SetArgName(L"p");
    c.raw[size_t(r)][1].SetArgName(L"col1");
    c.raw[size_t(r)][1].arg_inout = 'Y';
    TAssistData ad;
    ad.dbType = dbDB2;
    ad.qType = qtArgs;
    ad.pobj[3] = fn;
    int id = c.FillArgs(ad);
    auto& arr = c.obj[size_t(id)];
    ASSERT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[0].typ, otTable);
    EXPECT_EQ(Str16(arr[0].raw->arg_type, 60), L"TABLE");
    EXPECT_EQ(arr[0].raw->objId, 77);
    ASSERT_GT(arr[0].subId, 1);
    EXPECT_EQ(Str16(c.obj[arr[0].subId][0].raw->arg_name, 64), L"col1");
}

TEST(CacheStore, RunMapsCompressAndRowCounts) {
    TAssistCache c;
    AddRows(c, {{L"a", "TA"}, {L"b", "TA"}, {L"b", "TA"}, {L"c", "VI"}, {L"d", "^V"}, {L"e", "^T"}});
    int id = c.FillObj(-1);
    EXPECT_EQ(c.FillObjMap(id, false), 4);
    EXPECT_EQ(c.map[size_t(id)][0].len, 3);
    EXPECT_EQ(c.FillObjMap(id, false), 4); // kept
    c.CompressObj(id);
    EXPECT_EQ(c.obj[size_t(id)].size(), 5u);
    EXPECT_EQ(c.FillObjMap(0, false), 0);
    // Only the name counts, not what a row holds past its end (a routine's specific name).
    {
        int r = c.AllocRaw(2, false);
        for (int i = 0; i < 2; ++i) {
            c.raw[size_t(r)][size_t(i)].SetName(L"f");
            c.raw[size_t(r)][size_t(i)].name[2] = char16_t(u'A' + i);
        }
        int twins = c.FillObj(r);
        c.CompressObj(twins);
        EXPECT_EQ(c.obj[size_t(twins)].size(), 1u);
        // An offset past the name finds nothing, rather than everything.
        EXPECT_EQ(c.FindObj(twins, L"f", 132, -1), nullptr);
        EXPECT_NE(c.FindObj(twins, L"f", 0, -1), nullptr);
    }

    AddRows(c, {{L"s", "SC"}});
    int sch = c.FillObj(-1);
    TAssistData ad;
    ad.pobj[2] = &c.obj[size_t(sch)][0];
    ad.pobj[2]->subId = uint16_t(id);
    ad.pobj[3] = &c.obj[size_t(id)][3];
    int64_t n = 0;
    EXPECT_FALSE(c.GetRowCount(ad, n));
    EXPECT_TRUE(c.SetRowCount(ad, 1234));
    EXPECT_TRUE(c.GetRowCount(ad, n));
    EXPECT_EQ(n, 1234);
    ad.pobj[3] = &c.obj[size_t(id)][1];
    EXPECT_FALSE(c.GetRowCount(ad, n)); // slots before it are unknown
}

TEST(CacheStore, ClearObjSubMakesALevelLoadAgain) {
    TAssistCache c;
    AddRows(c, {{L"t", "TA"}});
    int id = c.FillObj(-1);
    AddRows(c, {{L"col", "  "}});
    c.obj[size_t(id)][0].subId = uint16_t(c.FillObj(-1));
    c.ClearObjSub(&c.obj[size_t(id)][0]);
    EXPECT_EQ(c.obj[size_t(id)][0].subId, 0);
}

TEST(CacheStore, ClearObjSubFreesTheRowsOfTheLevelAndTheLevelsBelow) {
    TAssistCache c;
    AddRows(c, {{L"t", "TA"}, {L"u", "TA"}});
    const int top = c.FillObj(-1);
    const auto heldRows = [&] {
        size_t n = 0;
        for (const auto& a : c.raw) n += a.size();
        return n;
    };
    // Reloading a table's columns (and the sub-level under one column) again and again keeps
    // the rows held at one load's worth.
    size_t afterFirst = 0;
    for (int round = 0; round < 5; ++round) {
        AddRows(c, {{L"a", "  "}, {L"b", "  "}, {L"c", "  "}});
        const int cols = c.FillObj(-1);
        AddRows(c, {{L"x", "  "}});
        c.obj[size_t(cols)][0].subId = uint16_t(c.FillObj(-1));
        c.obj[size_t(top)][0].subId = uint16_t(cols);
        if (round == 0) afterFirst = heldRows();
        EXPECT_EQ(heldRows(), afterFirst) << round;
        c.ClearObjSub(&c.obj[size_t(top)][0]);
    }
    // The other table's rows are untouched and still readable.
    EXPECT_EQ(c.obj[size_t(top)][1].name(), L"u");
    EXPECT_EQ(c.obj[size_t(top)][0].name(), L"t");
}

TEST(CacheRequest, QualifiedNamesAndSystemObjects) {
    TAssistCache c;
    AddRows(c, {{L"master", "DB"}, {L"dbo", "SC"}, {L"sysusers", "TA"}, {L"My Tab", "TA"}, {L"s1", "S "}});
    int id = c.FillObj(-1);
    auto& a = c.obj[size_t(id)];
    TAssistData ad;
    ad.dbType = dbSqlServer;
    ad.pobj[1] = &a[0];
    ad.pobj[2] = &a[1];
    ad.pobj[3] = &a[3];
    EXPECT_EQ(ad.GetObjName(), L"[master].[dbo].[My Tab]");
    ad.dbType = dbPostgre;
    EXPECT_EQ(ad.GetObjName(), L"\"dbo\".\"My Tab\"");
    EXPECT_EQ(ad.ObjRef(), &a[3]);
    EXPECT_TRUE(TAssistCache::IsSysObject(dbSqlServer, &a[0], nullptr));
    EXPECT_TRUE(TAssistCache::IsSysObject(dbSqlServer, &a[2], &a[1]));
    EXPECT_FALSE(TAssistCache::IsSysObject(dbPostgre, &a[2], &a[1]));
    EXPECT_TRUE(TAssistCache::IsSysObject(dbPostgre, &a[4], nullptr));
    EXPECT_FALSE(TAssistCache::IsSysObject(dbSqlServer, nullptr, nullptr));
    ad.Clear(true);
    EXPECT_EQ(ad.ObjRef(), nullptr);
    EXPECT_STREQ(ad.filter, L"");
}

TEST(CacheTableObjects, NamesAndKinds) {
    TTableObjectData t;
    t.name = L"idx_a (unique)";
    EXPECT_EQ(t.ObjName(), L"idx_a");
    t.name = L"pk";
    EXPECT_EQ(t.ObjName(), L"pk");
    struct Case {
        const wchar_t* typ;
        TTblObjType k;
    };
    const Case cases[] = {{L"C", totCheck},   {L"R", totForeignKey}, {L"P", totPrimaryKey},
                          {L"T", totTrigger}, {L"X", totUnknown},    {L"", totUnknown}};
    for (const Case& c : cases) {
        t.typ = c.typ;
        EXPECT_EQ(t.OType(), c.k);
    }
    EXPECT_STREQ(TblObjCommentKind(totIndex), L"INDEX");
}

// ---- cache manager ----

namespace {
// Managers are only identities to the cache manager.
const TAssistManager* Am(int i) { return reinterpret_cast<const TAssistManager*>(uintptr_t(0x1000 + i * 16)); }
} // namespace

TEST(CacheManager, SameKeySharesOneCacheUntilTheLastLeaves) {
    TAssistCacheManager m;
    TAssistCacheEx* a = m.GetCache(Am(1), L"7.srv.qv.5432");
    TAssistCacheEx* b = m.GetCache(Am(2), L"7.SRV.QV.5432");
    EXPECT_EQ(a, b);
    EXPECT_EQ(m.Count(), 1);
    // A login in Cyrillic is one key whatever its case.
    TAssistCacheEx* c = m.GetCache(Am(3), L"7.srv.\u0438\u0432\u0430\u043d.5432");
    EXPECT_EQ(m.GetCache(Am(4), L"7.srv.\u0418\u0412\u0410\u041d.5432"), c);
    EXPECT_EQ(m.Count(), 2);
    m.AssistDetach(Am(3));
    m.AssistDetach(Am(4));
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetCache(Am(1), L""), m.Dummy());
    EXPECT_EQ(m.Count(), 1); // the second manager keeps it
    m.AssistDetach(Am(2));
    EXPECT_EQ(m.Count(), 0);
}

TEST(CacheManager, ConnectingElsewhereLeavesTheOldEntry) {
    TAssistCacheManager m;
    TAssistCacheEx* a = m.GetCache(Am(1), L"1.srv1.user1.0");
    TAssistCacheEx* b = m.GetCache(Am(1), L"1.srv2.user1.0");
    EXPECT_NE(a, b);
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetCache(Am(1), L"1.srv2.user1.0"), b);
}

TEST(CacheManager, ExtendedPropertiesAreMadeOnceAndClearedWithTheCache) {
    TAssistCacheEx c;
    int r = c.AllocRaw(1, false);
    c.raw[size_t(r)][0].SetName(L"t");
    int id = c.FillObj(-1);
    PCacheObject o = &c.obj[size_t(id)][0];
    TCacheExProps* p = c.GetExProps(o);
    p->comment = L"orders of the day";
    EXPECT_EQ(c.GetExProps(o), p);
    EXPECT_EQ(o->GetComment(), L"orders of the day");
    EXPECT_EQ(c.GetExProps(static_cast<PCacheObject>(nullptr)), nullptr);
    TTableObjectData sub;
    EXPECT_NE(c.GetExProps(&sub), nullptr);
    c.Clear(true);
    EXPECT_EQ(c.ExPropsCount(), 0);
    EXPECT_EQ(c.obj.size(), 2u);
}

TEST(CacheRows, ChildArraysPastSixteenBitIdsAreRefused) {
    TAssistCache c;
    while (c.obj.size() < 0xFFFF) c.AllocObj(0);
    EXPECT_EQ(c.obj.size(), size_t(0xFFFF)); // the last id that 16 bits name is given out
    EXPECT_THROW(c.AllocObj(1), std::length_error);
    EXPECT_EQ(c.obj.size(), size_t(0xFFFF)); // and nothing was added by the refusal
}

} // namespace qv
