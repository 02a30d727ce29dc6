// The data type map: the patterns of a rule, the choice among the rules of a name, the file and
// the factory map shipped in data/.
#include "compare/DataTypeMap.h"
#include "db/TableData.h"

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Empties the folder at the start and not at the end, so leftovers of an earlier run cannot
// influence a test and its files remain for a look after a failure. Each caller needs a name of
// its own.
fs::path Scratch(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("qvc_dtmap_") + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
} // namespace

TEST(DataTypeMap, PatternsReadTheirNameArgumentsAndBounds) {
    // The first range fills the length bounds and the second the precision bounds, with -1 for a
    // bound the pattern does not give. NUMBER(p,s) therefore counts two arguments but has no
    // bounds, while the MAX of VARCHAR(MAX) is no argument and stays in the type name.
    const struct {
        const wchar_t* src;
        const wchar_t* type;
        int args, minLen, maxLen, minPrec, maxPrec;
    } cases[] = {
        {L"NUMBER(1..38,0..38)", L"NUMBER", 2, 1, 38, 0, 38},
        {L"VARCHAR(1..8000)", L"VARCHAR", 1, 1, 8000, -1, -1},
        {L"NUMBER(p,s)", L"NUMBER", 2, -1, -1, -1, -1},
        {L"VARCHAR(MAX)", L"VARCHAR(MAX)", 0, -1, -1, -1, -1},
        {L"TIMESTAMP(n) WITH TIME ZONE", L"TIMESTAMP WITH TIME ZONE", 1, -1, -1, -1, -1},
        {L"INTERVAL DAY(0..9) TO SECOND(0..9)", L"INTERVAL DAY TO SECOND", 3, 0, 9, 0, 9},
        {L"int", L"int", 0, -1, -1, -1, -1},
        {L"float(25..53)", L"float", 1, 25, 53, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.src));
        TDataTypeMapEntry e(c.src, L"X");
        EXPECT_EQ(e.srcType, c.type);
        EXPECT_EQ(e.srcArgs, c.args);
        EXPECT_EQ(e.minLen, c.minLen);
        EXPECT_EQ(e.maxLen, c.maxLen);
        EXPECT_EQ(e.minPrec, c.minPrec);
        EXPECT_EQ(e.maxPrec, c.maxPrec);
    }
    // The position is that of the opening parenthesis counted from 1, in the type as written:
    // DECIMAL(p,s) gives 8 and CHAR(n) FOR BIT DATA gives 5. Where the arguments are literal, as
    // in VARCHAR(255), they stay in the name and the position is 0, since there is nothing to fill
    // in.
    const struct {
        const wchar_t* dst;
        const wchar_t* type;
        int args, pos;
    } dsts[] = {
        {L"DECIMAL(p,s)", L"DECIMAL", 2, 8},      {L"VARCHAR(255)", L"VARCHAR(255)", 1, 0},
        {L"varchar(max)", L"varchar(max)", 1, 0}, {L"CHAR(n) FOR BIT DATA", L"CHAR FOR BIT DATA", 1, 5},
        {L"integer", L"integer", 0, 0},
    };
    for (const auto& d : dsts) {
        SCOPED_TRACE(EncodeUtf8(d.dst));
        TDataTypeMapEntry e(L"X", d.dst);
        EXPECT_EQ(e.dstType, d.type);
        EXPECT_EQ(e.dstArgs, d.args);
        EXPECT_EQ(e.dstArgsPos, d.pos);
    }
}

// The rules of one name compete: the bounds a type fits, then how close the argument count is,
// then the bounded before the unbounded; the rule added last wins a tie.
TEST(DataTypeMap, TheBestFittingRuleOfANameMapsTheType) {
    TDataTypeMap m;
    // The two bounded NUMBER rules differ only in the scale. NUMBER(10,2) fails 0..0 and fits
    // 1..38, so it becomes DECIMAL(10,2); a length of 50 exceeds 38 in both and leaves only the
    // open rule below.
    m.AddEntry(dbOracle, dbSqlServer, L"NUMBER(1..38,0..0)", L"INT");
    m.AddEntry(dbOracle, dbSqlServer, L"NUMBER(1..38,1..38)", L"DECIMAL(p,s)");
    m.AddEntry(dbOracle, dbSqlServer, L"NUMBER(p,s)", L"FLOAT");
    m.AddEntry(dbOracle, dbSqlServer, L"VARCHAR2(1..8000)", L"NVARCHAR(n)");
    m.AddEntry(dbOracle, dbSqlServer, L"CLOB", L"VARCHAR(255)");
    // These two rules have the same pattern, so their order matters: swapping them would turn
    // CHAR(3) into NCHAR(3).
    m.AddEntry(dbOracle, dbSqlServer, L"CHAR(n)", L"NCHAR(n)");
    m.AddEntry(dbOracle, dbSqlServer, L"CHAR(n)", L"CHAR(n)");
    m.AddEntry(dbOracle, dbSqlServer, L"INTERVAL DAY(0..9) TO SECOND(0..9)", L"VARCHAR(n)");
    m.AddEntry(dbSqlServer, dbOracle, L"INT", L"NUMBER(p)");
    m.AddEntry(dbSqlServer, dbOracle, L"NVARCHAR(n)", L"NVARCHAR2(n/2)");
    // The /2 in the source pattern divides the length before it reaches the target: 7 / 2 is 3.5,
    // rounded up to 4.
    m.AddEntry(dbSqlServer, dbOracle, L"NCHAR(1..4000,/2)", L"NCHAR(n)");
    m.AddEntry(dbPostgre, dbMySql, L"text", L"longtext");
    // An empty result means that no rule fits. The lowercase type names in the table show that
    // matching ignores case.
    const struct {
        TDbType src, dst;
        const wchar_t* type;
        const wchar_t* out;
    } cases[] = {
        {dbOracle, dbSqlServer, L"NUMBER(10)", L"INT"},             // no precision: bounds 0..0
        {dbOracle, dbSqlServer, L"NUMBER(10,2)", L"DECIMAL(10,2)"}, // bounded beats NUMBER(p,s)
        {dbOracle, dbSqlServer, L"number(50,2)", L"FLOAT"},         // out of bounds: the open rule
        {dbOracle, dbSqlServer, L"varchar2(50)", L"NVARCHAR(50)"},
        {dbOracle, dbSqlServer, L"VARCHAR2(9000)", L""},   // no rule fits
        {dbOracle, dbSqlServer, L"CLOB", L"VARCHAR(255)"}, // literal arguments as written
        {dbOracle, dbSqlServer, L"CHAR(3)", L"CHAR(3)"},   // the later of two equal rules
        {dbOracle, dbSqlServer, L"INTERVAL DAY(2) TO SECOND(6)", L"VARCHAR(6)"},
        {dbOracle, dbSqlServer, L"BLOB", L""},
        {dbSqlServer, dbOracle, L"int", L"NUMBER"},        // no length for the placeholder
        {dbSqlServer, dbOracle, L"NCHAR(7)", L"NCHAR(4)"}, // divided, rounded up
        {dbOracle, dbOracle, L"NUMBER(5)", L"NUMBER(5)"},  // equal kinds: as it stands
        {dbRedshift, dbMySql, L"text", L"longtext"},       // PostgreSQL's rules
        {dbPostgre, dbGreenplum, L"text", L"text"},        // as PostgreSQL to itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.type));
        EXPECT_EQ(m.GetType(c.src, c.dst, c.type), c.out);
    }
}

TEST(DataTypeMap, TheFileIsReadUntilAFaultyEntry) {
    const fs::path d = Scratch("file");
    const fs::path f = d / "map.xml";
    // The third entry has an unknown database code and ends the reading, so the valid fourth one
    // is never delivered. The second shows that the element's name does not matter, and the
    // lowercase code in the first that case does not either. The standard &amp; is decoded, while
    // &x; stays as written.
    std::ofstream(f, std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE root [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n"
           "<root version=\"1.0\">\n"
           "  <map src-db=\"ora\" dst-db=\"SQL\" src-type=\"A&amp;B\" dst-type=\"&x;C\"/>\n"
           "  <any src-db=\"PG\" dst-db=\"MY\" src-type=\"text\" dst-type=\"longtext\"/>\n"
           "  <map src-db=\"XX\" dst-db=\"MY\" src-type=\"t\" dst-type=\"u\"/>\n"
           "  <map src-db=\"PG\" dst-db=\"MY\" src-type=\"never\" dst-type=\"read\"/>\n"
           "</root>\n";
    std::vector<std::wstring> got;
    const std::wstring log = (d / "trace.log").wstring();
    // The reader reports the faulty entry to the log instead of throwing, so the log goes to a
    // file of this test while it reads.
    SetLogFileName(log);
    ReadDataTypeMap(f.wstring(), [&](TDbType s, TDbType t, const std::wstring& a, const std::wstring& b) {
        got.push_back(std::to_wstring(s) + L">" + std::to_wstring(t) + L" " + a + L" " + b);
    });
    ResetLogNames();
    // The numbers are the enum values of the kinds, so renumbering TDbType changes this
    // expectation.
    EXPECT_EQ(got, (std::vector<std::wstring>{L"0>1 A&B &x;C", L"7>2 text longtext"}))
        << "the external entity is never read nor expanded";
    const std::string text = ReadFileBytes(d / "trace.log");
    EXPECT_NE(text.find("Data map entry error (XX, MY, t, u): Invalid DB type: \"XX\""), std::string::npos) << text;
    EXPECT_EQ(text.find("never"), std::string::npos);

    got.clear();
    std::ofstream(d / "broken.xml", std::ios::binary) << "<root><map src-db=\"PG\"";
    // A file cut off inside a tag and a file that does not exist both end without a callback and
    // without an exception.
    ReadDataTypeMap((d / "broken.xml").wstring(),
                    [&](TDbType, TDbType, const std::wstring& a, const std::wstring&) { got.push_back(a); });
    ReadDataTypeMap((d / "missing.xml").wstring(),
                    [&](TDbType, TDbType, const std::wstring& a, const std::wstring&) { got.push_back(a); });
    EXPECT_TRUE(got.empty());
    // Called directly, the code lookup throws; only the map reader turns an unknown code into a
    // log line.
    EXPECT_THROW(DbTypeFromMapCode(L"ZZ"), std::runtime_error);
    EXPECT_EQ(DbTypeFromMapCode(L"gp"), dbGreenplum);
}

TEST(DataTypeMap, WithoutRulesConvertingFallsBackOnVarchar) {
    // An empty map is installed rather than none, so the lookups run and find no rule.
    SetDataTypeMap(std::make_unique<TDataTypeMap>());
    std::wstring out;
    // False says that no rule was found, even though out receives a usable type for SQL Server.
    EXPECT_FALSE(ConvertDataType(dbAccess, dbSqlServer, L"MEMO", out));
    EXPECT_EQ(out, L"VARCHAR(255)");
    // The variable still holds VARCHAR(255) from the call above, so the empty result shows that it
    // is overwritten when there is no fallback.
    EXPECT_FALSE(ConvertDataType(dbAccess, dbPostgre, L"MEMO", out));
    EXPECT_EQ(out, L"");
    EXPECT_EQ(MapDataType(dbPostgre, dbPostgre, L"text"), L"text");
    // The map is global, so it is removed again for the tests that follow.
    SetDataTypeMap(nullptr);
}

// The shipped map carries rules for every code, and the types the compare meets between the
// servers of the tests map both ways as those servers write them.
TEST(DataTypeMap, TheFactoryMapCoversEveryKind) {
    auto m = std::make_unique<TDataTypeMap>();
    TDataTypeMap* map = m.get();
    bool seen[kDataTypeMapKinds] = {};
    ReadDataTypeMap(DecodeUtf8(QV_DTMAP_FILE), [&](TDbType s, TDbType d, const std::wstring& a, const std::wstring& b) {
        // A kind counts as covered when it appears on either side of a rule. Both values index the
        // array, so they must be below kDataTypeMapKinds.
        seen[s] = seen[d] = true;
        map->AddEntry(s, d, a, b);
    });
    for (int k = 0; k < kDataTypeMapKinds; ++k) EXPECT_TRUE(seen[k]) << EncodeUtf8(DataTypeMapDbCodes[k]);
    const struct {
        TDbType src, dst;
        const wchar_t* type;
        const wchar_t* out;
    } cases[] = {
        {dbPostgre, dbMySql, L"integer", L"int(11)"},
        {dbPostgre, dbMySql, L"character varying(40)", L"varchar(40)"},
        {dbPostgre, dbMySql, L"numeric(12,3)", L"decimal(12,3)"},
        {dbPostgre, dbMySql, L"timestamp without time zone", L"datetime"},
        {dbMySql, dbPostgre, L"int(11)", L"integer"},
        {dbMySql, dbPostgre, L"tinyint(1)", L"boolean"},
        {dbMySql, dbPostgre, L"varchar(40)", L"character varying(40)"},
        {dbPostgre, dbSqlite, L"integer", L"INTEGER"},
        {dbSqlite, dbPostgre, L"VARCHAR(10)", L"character varying(10)"},
        {dbOracle, dbSqlServer, L"NUMBER(12,2)", L"decimal(12,2)"},
        {dbSqlServer, dbOracle, L"nvarchar(max)", L"NCLOB"},
        {dbGreenplum, dbMySql, L"bigint", L"bigint(20)"},
        {dbSqlServer, dbDB2, L"binary(16)", L"CHAR(16) FOR BIT DATA"},
    };
    // Some pairs check more than the name: tinyint(1) must become boolean and not a number,
    // nvarchar(max) has no numeric length to carry, and for binary(16) the length lands in the
    // middle of the DB2 type.
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.type));
        EXPECT_EQ(map->GetType(c.src, c.dst, c.type), c.out);
    }
}

} // namespace qv

namespace qv {

// A result's CREATE TABLE for another kind takes each column's type from the map, its length and
// scale carried; a type the map does not know gets its storage kind's own type, never a cut one.
TEST(DataTypeMap, AResultsCreateTableTakesItsTypesFromTheMap) {
    auto m = std::make_unique<TDataTypeMap>();
    TDataTypeMap* map = m.get();
    ReadDataTypeMap(DecodeUtf8(QV_DTMAP_FILE), [&](TDbType s, TDbType d, const std::wstring& a, const std::wstring& b) {
        map->AddEntry(s, d, a, b);
    });
    SetDataTypeMap(std::move(m));
    // The map alone is not enough here: MakeSQLCreate reaches it through this converter, which the
    // compare module installs at its start and a test has to install itself.
    SetDataTypeConverter(&ConvertDataType);
    TTableData t(nullptr);
    t.dbType = dbPostgre;
    t.tblName = L"s.orders";
    // Character columns carry their size in len, decimal ones in prec and scale; a zero means not
    // given.
    auto col = [](const wchar_t* name, const wchar_t* type, TRawStorage st, int len, int prec, int scale, bool null) {
        TDescRec c;
        c.colName = name;
        c.typeName = type;
        c.rawStorage = st;
        c.colLen = len;
        c.precision = prec;
        c.decimals = scale;
        c.isNull = null;
        return c;
    };
    t.cols = {col(L"id", L"integer", rsINT32, 0, 0, 0, false),
              col(L"name", L"character varying", rsCHAR, 40, 0, 0, true),
              col(L"amount", L"numeric", rsDECIMALSTR, 0, 12, 3, true),
              col(L"notes", L"no_such_type", rsCHAR, 0, 0, 0, true)};
    // The schema and table parts of the name are quoted separately. The length 40 and the pair 12
    // and 3 come from the column fields, not from the type names. no_such_type has no rule, so its
    // rsCHAR storage gives text. Nullable columns get no keyword, the others NOT NULL.
    EXPECT_EQ(t.MakeSQLCreate(dbMySql),
              L"CREATE TABLE `s`.`orders` (\r\n\t`id` int(11) NOT NULL,\r\n\t`name` "
              L"varchar(40),\r\n\t`amount` decimal(12,3),\r\n\t`notes` text\r\n)");
    // the same kind: the types as they are
    EXPECT_NE(t.MakeSQLCreate(dbPostgre).find(L"\"name\" character varying,"), std::wstring::npos);
    // Both settings are global, so leaving them would change the SQL that later tests generate.
    SetDataTypeConverter(nullptr);
    SetDataTypeMap(nullptr);
}

} // namespace qv
