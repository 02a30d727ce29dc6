// Type texts to bind types, the default ranges a column's type gives, the merge of types seen in
// imported data, and the type texts a created column gets.
#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "foundation/TextCodec.h"

namespace qv {

// Names that contain one another must not be confused: "long raw" is binary but "long" is text,
// and "point" stays undefined although it ends in "int", as "unsigned int" does. The numeric
// family also depends on its arguments: numeric(9) is an integer, numeric(10,2) a float, and
// decimal(12) a float even without a scale.
TEST(BindTypes, TypeTextsOfEveryDialectResolve) {
    struct Case {
        const wchar_t* text;
        TBindType bt;
        int size, scale; // -1: left as it was
    };
    const Case cases[] = {
        {L"Customers - varchar(40)", btString, 40, -1},
        {L"numeric(10,2)", btFloat, 10, 2},
        {L"numeric(9)", btInteger, 9, -1},
        {L"number", btInteger, -1, -1},
        {L"decimal(12)", btFloat, 12, -1},
        {L"datetime2(7)", btTimestamp, 7, -1}, // the row "date" begins it
        {L"interval day to second", btIntervalDS, -1, -1},
        {L"interval year to month", btIntervalYM, -1, -1},
        {L"interval", btInterval, -1, -1},
        {L"integer", btInteger, -1, -1},
        {L"text(100)", btString, 255, -1}, // the row's own size wins
        {L"nvarchar(50)", btStringW, 50, -1},
        {L"bigserial", btUndefined, -1, -1},
        {L"smallserial", btUndefined, -1, -1},
        {L"", btUndefined, -1, -1},
        {L"unsigned int", btInteger, -1, -1},
        {L"double precision", btFloat, -1, -1},
        {L"character varying(20)", btString, 20, -1},
        {L"national character varying(20)", btStringW, 20, -1},
        {L"timestamp with time zone", btTimestamp, -1, -1},
        {L"uuid", btGUID, -1, -1},
        {L"bytea", btBinary, -1, -1},
        {L"long raw", btBinary, -1, -1},
        {L"long", btString, 255, -1},
        {L"geometry", btUndefined, -1, -1},
        {L"point", btUndefined, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        // Both outputs start at -1 in each round, so a -1 afterwards shows that GetBindType did
        // not write a size or scale, rather than that it wrote a zero.
        int size = -1, scale = -1;
        EXPECT_EQ(GetBindType(c.text, &size, &scale), c.bt);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(scale, c.scale);
    }
    EXPECT_EQ(GetBindType(L"varchar(10)"), btString) << "both outputs may be left out";
}

// This check is stricter than GetBindType: "integer" resolves to a bind type in the test above,
// yet it is no data type name here.
TEST(BindTypes, DataTypeNamesAreTheTableRowsExactly) {
    EXPECT_TRUE(IsDataTypeName(L"interval day"));
    EXPECT_TRUE(IsDataTypeName(L"VARCHAR"));
    EXPECT_FALSE(IsDataTypeName(L"integer"));
    EXPECT_FALSE(IsDataTypeName(L"customers"));
}

// Signed types also start at 0 here, so the default range leaves out negative values. A declared
// width does not widen an integer past its storage: int(11) still ends at 2147483647.
TEST(BindTypes, SetTypeGivesTheTypesDefaultRange) {
    struct Case {
        const wchar_t* type;
        TDbType db;
        const wchar_t* vMin;
        const wchar_t* vMax;
    };
    // How some upper ends come about: number(3) has three nines; numeric(5,2) keeps 5 - 2 = 3
    // digits before the point, so 999; bit(4) gives 2^4 - 1 = 15. An enum counts its members from
    // 1, so two members give 1 to 2, while a set is a bit mask, so three members give 0 to 2^3 - 1
    // = 7.
    const Case cases[] = {
        {L"tinyint(3) unsigned", dbMySql, L"0", L"99"}, // 3 digits less one for unsigned
        {L"int(11)", dbMySql, L"0", L"2147483647"},
        {L"smallint", dbPostgre, L"0", L"32767"},
        {L"smallint unsigned", dbMySql, L"0", L"65535"},
        {L"bigint", dbPostgre, L"0", L"9223372036854775807"},
        {L"number(3)", dbOracle, L"0", L"999"},
        {L"bool", dbMySql, L"0", L"1"},
        {L"enum('a,b','c')", dbMySql, L"1", L"2"}, // the comma inside quotes does not count
        {L"set('x','y','z')", dbMySql, L"0", L"7"},
        {L"bit(4)", dbMySql, L"0", L"15"},
        {L"bit", dbSqlServer, L"0", L"1"},
        {L"numeric(5,2)", dbPostgre, L"", L"999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.type));
        TdgColumn col;
        col.SetType(c.type, c.db);
        EXPECT_EQ(col.datatype, c.type);
        EXPECT_EQ(col.vMin, c.vMin);
        EXPECT_EQ(col.vMax, c.vMax);
    }
    TdgColumn money;
    money.SetType(L"money", dbSqlServer);
    EXPECT_EQ(money.dec_count, 4);
    TdgColumn date;
    date.SetType(L"date", dbPostgre);
    EXPECT_FALSE(date.timePortion);
    // The same column is typed again on purpose: SetType has to set timePortion anew for the other
    // database and not keep the earlier answer.
    date.SetType(L"date", dbOracle);
    EXPECT_TRUE(date.timePortion) << "an Oracle date carries its time";
    TdgColumn rowVersion;
    rowVersion.SetType(L"timestamp", dbSqlServer);
    EXPECT_EQ(rowVersion.bindtype, btUndefined) << "a row version there, no date";
    // Reuse is checked here as well: a column left undefined by one database must become a
    // timestamp under another.
    rowVersion.SetType(L"timestamp", dbPostgre);
    EXPECT_EQ(rowVersion.bindtype, btTimestamp);
}

// The merge only widens, so the order of the imported rows does not narrow a column: an integer
// becomes a float, but a float that meets an integer stays a float. Undefined takes the type seen,
// and a number mixed with a timestamp falls back to text, which can hold both.
TEST(BindTypes, ImportedTypesMergeTowardsText) {
    struct Case {
        TBindType now, seen, after;
    };
    const Case cases[] = {
        {btUndefined, btInteger, btInteger}, {btInteger, btFloat, btFloat},
        {btFloat, btInteger, btFloat},       {btString, btInteger, btString},
        {btString, btStringW, btStringW},    {btInteger, btTimestamp, btString},
        {btTimestamp, btFloat, btString},    {btTimestamp, btTimestamp, btTimestamp},
    };
    for (const Case& c : cases) {
        // Packs the pair into one number for the failure message: values 3 and 5 would show as
        // 305.
        SCOPED_TRACE(int(c.now) * 100 + int(c.seen));
        TdgColumn col;
        col.bindtype = c.now;
        col.SetBindType(c.seen);
        EXPECT_EQ(col.bindtype, c.after);
    }
}

// GetColType goes by the bind type, size, scale and largest value together, and the same column
// can need a different type text for each database.
TEST(BindTypes, CreatedColumnsKeepWhatTheValuesNeed) {
    struct Case {
        TBindType bt;
        int size, scale;
        const wchar_t* vMax;
        TDbType db;
        const wchar_t* text;
    };
    // A size of 0 still has to give a usable type, hence VARCHAR(1). Text too long for the plain
    // type moves to a large one: 5000 is past Oracle's usual 4000, and 9000 is past SQL Server's
    // 8000. An integer turns into BIGINT either through its largest value or through its size,
    // since 12 digits do not fit below 2147483647; SQLite keeps INTEGER, which already holds 64
    // bits.
    const Case cases[] = {
        {btString, 0, 0, L"", dbSqlServer, L"VARCHAR(1)"},
        {btString, 5000, 0, L"", dbOracle, L"CLOB"},
        {btString, 9000, 0, L"", dbSqlServer, L"VARCHAR(MAX)"},
        {btStringW, 40, 0, L"", dbPostgre, L"VARCHAR(40)"},
        {btStringW, 40, 0, L"", dbOracle, L"NVARCHAR2(40)"},
        // A date and time stays a date and time where DATE would drop the time of day.
        {btTimestamp, 0, 0, L"", dbPostgre, L"TIMESTAMP"},
        {btTimestamp, 0, 0, L"", dbDB2, L"TIMESTAMP"},
        {btTimestamp, 0, 0, L"", dbOracle, L"DATE"},
        {btTimestamp, 0, 0, L"", dbMySql, L"DATETIME"},
        // Values past 32 bits get a column that holds them; exact decimals stay exact.
        {btInteger, 0, 0, L"2147483647", dbPostgre, L"INTEGER"},
        {btInteger, 0, 0, L"9223372036854775807", dbPostgre, L"BIGINT"},
        {btInteger, 12, 0, L"", dbMySql, L"BIGINT"},
        {btInteger, 12, 0, L"", dbSqlite, L"INTEGER"},
        {btFloat, 10, 2, L"", dbPostgre, L"DECIMAL(10,2)"},
        {btFloat, 10, 2, L"", dbOracle, L"NUMBER(10,2)"},
        {btFloat, 0, 0, L"", dbMySql, L"FLOAT"},
        {btBinary, 16, 0, L"", dbPostgre, L"bytea"},
        {btBinary, 16, 0, L"", dbDB2, L"VARCHAR(16) FOR BIT DATA"},
        {btGUID, 0, 0, L"", dbMySql, L"VARCHAR(255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        TdgColumn col;
        // The fields are set directly, without SetType, so the expected text depends on just these
        // four values and the database.
        col.bindtype = c.bt;
        col.col_Size = c.size;
        col.dec_count = c.scale;
        col.vMax = c.vMax;
        EXPECT_EQ(col.GetColType(c.db), c.text);
    }
}

} // namespace qv
