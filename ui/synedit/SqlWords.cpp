/*
 * Maps an upper-case word to its style in one SQL dialect. Word lists, some shared and some per
 * dialect, are poured by BuildMap into one hash table a dialect, and a word that stands in several
 * lists keeps the style of the list added last. SqlWordStyle builds the tables of all dialects on
 * its first call and from then on only reads them. The tables hold views into the string literals,
 * so no word is copied, and a word found in no list comes back as ssIdentifier.
 */
#include "ui/synedit/SqlWords.h"

#include <array>
#include <string>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

// Words every dialect shares.
constexpr const char* kCoreKeywords =
    "ADD ALTER AS ASC BEGIN BY CASE CHECK COLUMN COMMIT CONSTRAINT CREATE CROSS CURSOR DECLARE "
    "DEFAULT DELETE DESC DISTINCT DROP ELSE END ESCAPE EXCEPT EXEC EXECUTE FETCH FOR FOREIGN FROM "
    "FULL FUNCTION GRANT GROUP HAVING IF INDEX INNER INSERT INTERSECT INTO JOIN KEY LEFT NULL OF ON "
    "OPEN OR ORDER OUTER PRIMARY PROCEDURE REFERENCES RETURN RETURNS REVOKE RIGHT ROLLBACK SCHEMA "
    "SELECT SET TABLE THEN TO TRANSACTION TRIGGER TRUNCATE UNION UNIQUE UPDATE USING VALUES VIEW "
    "WHEN WHERE WHILE WITH";
// BuildMap adds this list last, so OR, which is a core keyword too, comes out as ssOperator in
// every dialect, and so does IS from Oracle's keywords.
constexpr const char* kCoreOperators = "AND OR NOT IN IS LIKE BETWEEN EXISTS ALL ANY SOME";
constexpr const char* kCoreFunctions =
    "ABS AVG CAST COALESCE COUNT LOWER LTRIM MAX MIN NULLIF ROUND RTRIM SUBSTRING SUM TRIM UPPER";
constexpr const char* kCoreTypes =
    "BIGINT BINARY BIT BLOB BOOLEAN CHAR CHARACTER CLOB DATE DECIMAL DOUBLE FLOAT INT INTEGER "
    "NUMERIC REAL SMALLINT TIME TIMESTAMP VARCHAR";

// What one dialect adds to the core lists, each list a single string of upper-case words parted by
// blanks. The tables below fill the fields by position, and as all four have the same type, two
// lists in swapped order would still compile and only give wrong styles. A list that runs over
// several literals needs the blank at the end of each piece: without it the last word of one line
// and the first of the next would join into one.
struct TDialectWords {
    const char* keywords;
    const char* functions;
    const char* types;
    const char* systemObjects;
};

constexpr TDialectWords kTSqlWords = {
    "BACKUP BREAK BROWSE BULK CHECKPOINT CLUSTERED CONTINUE DATABASE DBCC DEALLOCATE DENY DISK "
    "DUMP ERRLVL EXIT FILE FILLFACTOR GO GOTO HOLDLOCK IDENTITY IDENTITY_INSERT KILL LINENO "
    "NOCHECK NOCOUNT NOLOCK NONCLUSTERED OFF OFFSETS OPENQUERY OUTPUT OVER PERCENT PIVOT PLAN "
    "PRINT PROC RAISERROR READTEXT RECONFIGURE REPLICATION RESTORE REVERT ROWCOUNT RULE SAVE "
    "SETUSER SHUTDOWN STATISTICS TOP TRAN TRY CATCH THROW UNPIVOT USE WAITFOR WRITETEXT MERGE",
    "CHARINDEX CONVERT DATEADD DATEDIFF DATENAME DATEPART GETDATE GETUTCDATE ISNULL LEN NEWID "
    "OBJECT_ID OBJECT_NAME REPLACE ROW_NUMBER SCOPE_IDENTITY STUFF SUSER_SNAME DB_NAME IIF "
    "STRING_AGG FORMAT",
    "DATETIME DATETIME2 DATETIMEOFFSET IMAGE MONEY NCHAR NTEXT NVARCHAR SMALLDATETIME SMALLMONEY "
    "SQL_VARIANT TEXT TINYINT UNIQUEIDENTIFIER VARBINARY XML SYSNAME ROWVERSION",
    "SYSOBJECTS SYSCOLUMNS SYSINDEXES SYSUSERS SYSDATABASES SP_HELP SP_HELPTEXT SP_WHO "
    "SP_EXECUTESQL SP_RENAME SYS INFORMATION_SCHEMA MASTER MSDB TEMPDB",
};
// Serves both Sybase dialects, so a word added here changes sdSybASA and sdSybASE alike.
constexpr TDialectWords kSybaseWords = {
    "BREAK CONTINUE DATABASE DUMP GO GOTO HOLDLOCK IDENTITY LOAD NOHOLDLOCK PRINT PROC RAISERROR "
    "ROWCOUNT TOP TRAN USE WAITFOR CALL MESSAGE",
    "CHARINDEX CONVERT DATEADD DATEDIFF DATENAME DATEPART GETDATE ISNULL LEN REPLACE STUFF",
    "DATETIME IMAGE MONEY NCHAR NVARCHAR SMALLDATETIME SMALLMONEY TEXT TINYINT UNICHAR UNIVARCHAR "
    "VARBINARY LONG",
    "SYSOBJECTS SYSCOLUMNS SYSINDEXES SYSUSERS SYSTABLE SYSCOLUMN SP_HELP SP_HELPTEXT SYS DBO",
};
constexpr TDialectWords kOracleWords = {
    "BODY BULK COLLECT CONNECT CONSTANT EXCEPTION EXCEPTIONS EXIT FORALL GOTO IMMEDIATE LOOP "
    "MERGE MINUS NOCOPY OTHERS PACKAGE PRAGMA PRIOR RAISE RECORD REPLACE ROWNUM SEQUENCE START "
    "SYNONYM TYPE ELSIF IS REF",
    "DECODE INSTR LENGTH NVL NVL2 SUBSTR SYSDATE SYSTIMESTAMP TO_CHAR TO_DATE TO_NUMBER TRUNC "
    "LISTAGG REGEXP_LIKE REGEXP_REPLACE ROW_NUMBER",
    "BINARY_INTEGER NUMBER PLS_INTEGER RAW ROWID VARCHAR2 NVARCHAR2 NCHAR LONG XMLTYPE BFILE",
    "DUAL SYS SYSTEM ALL_OBJECTS ALL_TABLES ALL_TAB_COLUMNS USER_OBJECTS USER_TABLES DBA_OBJECTS "
    "DBMS_OUTPUT DBMS_SQL V$SESSION",
};
constexpr TDialectWords kMySqlWords = {
    "AUTO_INCREMENT CALL CHANGE DATABASE DATABASES DELIMITER DESCRIBE DO DUPLICATE ENGINE "
    "EXPLAIN HANDLER IGNORE ITERATE LEAVE LIMIT LOCK LOOP MODIFY OFFSET RENAME REPEAT REPLACE "
    "SHOW SIGNAL UNSIGNED UNTIL USE ZEROFILL DETERMINISTIC",
    "CONCAT CONCAT_WS CURDATE DATE_FORMAT DATE_ADD GROUP_CONCAT IFNULL LAST_INSERT_ID LENGTH NOW "
    "STR_TO_DATE UNIX_TIMESTAMP",
    "DATETIME ENUM JSON LONGBLOB LONGTEXT MEDIUMBLOB MEDIUMINT MEDIUMTEXT TEXT TINYBLOB TINYINT "
    "TINYTEXT VARBINARY YEAR",
    "INFORMATION_SCHEMA MYSQL PERFORMANCE_SCHEMA SYS",
};
constexpr TDialectWords kDB2Words = {
    "CALL CONNECT FETCH FIRST ITERATE LEAVE LOOP MERGE ONLY OPTIMIZE REPEAT ROWS SIGNAL UNTIL "
    "WORK",
    "CHAR_LENGTH CURRENT_DATE DAYS DIGITS LENGTH LOCATE POSSTR SUBSTR VALUE",
    "DBCLOB GRAPHIC LONG VARGRAPHIC XML",
    "SYSCAT SYSIBM SYSSTAT SYSFUN SYSPROC",
};
constexpr TDialectWords kPgWords = {
    "ANALYZE COPY DO EXPLAIN ILIKE LANGUAGE LIMIT LISTEN NOTIFY OFFSET PERFORM RAISE REINDEX "
    "RETURNING SEQUENCE SIMILAR VACUUM VOLATILE STABLE IMMUTABLE PLPGSQL LOOP NOTICE REPLACE",
    "ARRAY_AGG CURRENT_DATE LENGTH NOW STRING_AGG TO_CHAR TO_DATE GENERATE_SERIES UNNEST",
    "BIGSERIAL BYTEA CIDR INET INTERVAL JSON JSONB SERIAL TEXT TIMESTAMPTZ UUID",
    "PG_CATALOG INFORMATION_SCHEMA PG_CLASS PG_NAMESPACE PG_PROC PG_TABLES",
};
// LEFT and RIGHT are core keywords as well; the function list is added later, so in this dialect
// they come out as ssFunction.
constexpr TDialectWords kAccessWords = {
    "DISTINCTROW PARAMETERS PIVOT TOP TRANSFORM",
    "IIF NZ FORMAT LEN MID LEFT RIGHT DATEADD DATEDIFF NOW",
    "COUNTER CURRENCY MEMO TEXT YESNO LONG BYTE",
    "MSYSOBJECTS",
};
constexpr TDialectWords kSqliteWords = {
    "ABORT ATTACH AUTOINCREMENT CONFLICT DETACH EXPLAIN GLOB IGNORE LIMIT OFFSET PRAGMA RAISE "
    "REINDEX REPLACE VACUUM VIRTUAL WITHOUT ROWID",
    "DATETIME GROUP_CONCAT IFNULL JULIANDAY LENGTH PRINTF STRFTIME TYPEOF",
    "TEXT",
    "SQLITE_MASTER SQLITE_SEQUENCE SQLITE_SCHEMA",
};
constexpr TDialectWords kTeradataWords = {
    "COLLECT HELP LOCKING MULTISET QUALIFY SAMPLE SEL SHOW STATISTICS TOP VOLATILE",
    "CHARACTERS INDEX OREPLACE POSITION ZEROIFNULL NULLIFZERO",
    "BYTEINT GRAPHIC PERIOD",
    "DBC",
};
constexpr TDialectWords kNetezzaWords = {
    "DISTRIBUTE GENERATE GROOM LIMIT OFFSET ORGANIZE RANDOM",
    "NVL DECODE LENGTH TO_CHAR",
    "BYTEINT NCHAR NVARCHAR",
    "_V_TABLE _V_VIEW _V_RELATION_COLUMN",
};

// The default case is there for sdNetezza but takes any dialect without a case of its own, so a
// new TSqlDialect value needs a case here or it silently gets Netezza's words.
const TDialectWords& WordsOf(TSqlDialect d) {
    switch (d) {
        case sdTSql:
            return kTSqlWords;
        case sdOracle:
            return kOracleWords;
        case sdMySql:
            return kMySqlWords;
        case sdDB2:
            return kDB2Words;
        case sdPostgreSQL:
            return kPgWords;
        case sdAccess:
            return kAccessWords;
        case sdSybASA:
        case sdSybASE:
            return kSybaseWords;
        case sdSQLite:
            return kSqliteWords;
        case sdTeradata:
            return kTeradataWords;
        default:
            return kNetezzaWords;
    }
}

// The words of one dialect in an open-addressing table: the lexer looks up every word of the
// text here, so the lookup is one short hash and mostly one compare, without allocation.
class TWordMap {
public:
    // Adds a word or, when it is already there, only changes its style. The word must not be
    // empty, since an empty word marks a free slot, and its characters must outlive the map, as
    // only the view is stored.
    void Set(std::string_view w, TSqlStyle style) {
        // Keeps at least half of the slots free, which Find needs to end its search. The first
        // word makes 64 slots; with 32 words in them the next call finds 2 * 33 = 66 > 64 and
        // doubles the table to 128.
        if (2 * (FCount + 1) > FSlots.size()) Grow();
        const uint32_t h = Hash(w);
        // Taken after Grow, which replaces FSlots and would leave an earlier reference dangling.
        TSlot& slot = Find(w, h);
        if (slot.word.empty()) {
            slot.word = w;
            slot.hash = h;
            ++FCount;
            FLongest = std::max(FLongest, w.size());
        }
        slot.style = style; // later lists win over earlier ones
    }
    TSqlStyle Get(std::string_view w) const {
        // Without slots Find would compute its mask from a size of 0. A word longer than the
        // longest listed one can't be in the table, so long names in the text are turned away
        // without hashing them.
        if (FSlots.empty() || w.size() > FLongest) return ssIdentifier;
        // Find is not const because Set writes through the slot it returns; it changes nothing
        // itself, so the cast leaves the table as it was.
        const TSlot& slot = const_cast<TWordMap*>(this)->Find(w, Hash(w));
        return slot.word.empty() ? ssIdentifier : slot.style;
    }

private:
    struct TSlot {
        std::string_view word; // static text; empty: a free slot
        uint32_t hash = 0;
        TSqlStyle style = ssIdentifier;
    };
    std::vector<TSlot> FSlots;
    std::size_t FCount = 0, FLongest = 0;

    static uint32_t Hash(std::string_view w) {
        uint32_t h = 2166136261u; // FNV-1a
        // The product wraps modulo 2^32, as the algorithm expects. The cast gives bytes from 0x80
        // up the same value whether char is signed or not.
        for (char c : w) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }
    // The word's slot, or the free one where it would go; the bytes are compared only when the
    // hash and the length agree.
    TSlot& Find(std::string_view w, uint32_t h) {
        // The size is 64 or a doubling of it, so the mask can stand in for a modulo: with 64 slots
        // a hash of 200 starts at slot 200 & 63 = 8. A slot taken by another word moves the search
        // one on, from the last slot back to 0.
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            TSlot& s = FSlots[i];
            if (s.word.empty() || (s.hash == h && s.word.size() == w.size() && s.word == w)) return s;
        }
    }
    // Doubles the table and enters the words again, because a new mask gives many of them another
    // starting slot. Set counts them afresh, hence the zeroed FCount and FLongest. They fill at
    // most half of the old table, so these calls of Set don't grow it again.
    void Grow() {
        std::vector<TSlot> old = std::move(FSlots);
        FSlots.assign(std::max<std::size_t>(64, old.size() * 2), TSlot{});
        FCount = 0;
        FLongest = 0;
        for (const TSlot& s : old)
            if (!s.word.empty()) Set(s.word, s.style);
    }
};

// Cuts the list at blanks. Two blanks in a row give an empty piece, which is skipped because Set
// can't take one. After the last word find gives npos, so substr takes the rest and the loop
// stops.
void AddWords(TWordMap& m, const char* list, TSqlStyle style) {
    std::string_view s(list);
    while (!s.empty()) {
        const auto sp = s.find(' ');
        const std::string_view w = s.substr(0, sp);
        if (!w.empty()) m.Set(w, style);
        if (sp == std::string_view::npos) break;
        s.remove_prefix(sp + 1);
    }
}

// The order of the calls decides the style of a word in more than one list. For Teradata, INDEX is
// set to ssKeyword by the core keywords and then to ssFunction by the dialect's functions, which
// stays. Moving a call changes such words.
TWordMap BuildMap(TSqlDialect d) {
    TWordMap m;
    const TDialectWords& w = WordsOf(d);
    AddWords(m, kCoreKeywords, ssKeyword);
    AddWords(m, w.keywords, ssKeyword);
    AddWords(m, kCoreTypes, ssType);
    AddWords(m, w.types, ssType);
    AddWords(m, kCoreFunctions, ssFunction);
    AddWords(m, w.functions, ssFunction);
    AddWords(m, w.systemObjects, ssSystemObject);
    AddWords(m, kCoreOperators, ssOperator);
    return m;
}

} // namespace

TSqlStyle SqlWordStyle(TSqlDialect dialect, std::string_view upper) {
    // Initialised once; C++ makes other threads that arrive meanwhile wait until the tables are
    // complete.
    static const auto maps = [] {
        std::array<TWordMap, sdCount> a;
        for (int i = 0; i < sdCount; ++i) a[std::size_t(i)] = BuildMap(TSqlDialect(i));
        return a;
    }();
    if (upper.empty()) return ssIdentifier;
    // A dialect out of range falls back to index 0, the T-SQL words. Get compares bytes without
    // folding case, so a lower-case "select" would come back as ssIdentifier.
    return maps[std::size_t(dialect < sdCount ? dialect : 0)].Get(upper);
}

} // namespace qv
