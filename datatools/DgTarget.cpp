// Target tables: the run's own connection, the PostgreSQL database switch, the existence check,
// CREATE TABLE and TRUNCATE per database kind, and the insert data of a table's rows.
//
// Names reach the statements quoted for their place (identifiers by DelimName, which doubles the
// closing quote; texts inside literals with their single quotes doubled, the whole body too
// where a wrapper runs it as a string), and a column's type text is written only when it reads
// as a type: words, a precision in parentheses, quoted enumeration items.
#include <cmath>

#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/OraManager.h"
#include "db/PgNative.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Prepares what a target database needs before rows are written: a connection, the table
// statements in its dialect, and a typed block of rows. SetTarget comes first and leaves the
// connection and the server version in the project; a version passed to the statement builders
// decides which syntax they may use. Type texts are checked before they are copied into a
// statement. MakeDataTable turns a table's rows into a TTableData whose column storage follows the
// declared type and, for some integers, the range of values, and it leaves out rows with a value
// that cannot be stored.
constexpr const wchar_t* kCrLf = L"\r\n";

// Doubles single quotes for text that is placed inside a literal: O'Neil becomes O''Neil. The
// quotes around the literal are the caller's to write.
std::wstring Lit(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s) {
        r += c;
        if (c == L'\'') r += L'\'';
    }
    return r;
}

// Words, blanks, points and array brackets, and parenthesised lists of numbers, "max" and
// quoted items: what a column type looks like, never a statement.
bool IsTypeText(const std::wstring& t) {
    // One pass with a bracket depth of 0 or 1: "varchar(20)" and "enum('a','b')" are accepted,
    // "int)" fails at its closing bracket.
    if (TrimStr(t).empty()) return false;
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const wchar_t c = t[i];
        if (c == L'(') {
            if (++depth > 1) return false;
        } else if (c == L')') {
            if (--depth < 0) return false;
        } else if (c == L'\'') {
            if (depth != 1) return false;
            // Runs i to the closing quote, so commas and brackets within an item are not judged by
            // the rules outside it. A doubled quote stays part of the item, and an item that is
            // never closed fails.
            for (++i;; ++i) {
                if (i >= t.size()) return false;
                // MySQL can read a backslash in a literal as an escape, and the item would then
                // end elsewhere than this loop finds.
                if (t[i] == L'\\' || t[i] < 32) return false;
                if (t[i] == L'\'') {
                    if (i + 1 < t.size() && t[i + 1] == L'\'') {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (depth == 1) {
            if (!(IsIdentChar(c) || c == L',' || c == L' ')) return false;
        } else if (!(IsIdentChar(c) || c == L' ' || c == L'.' || c == L'[' || c == L']' || c > 127)) {
            return false;
        }
    }
    // Catches a bracket left open, as in "char(20".
    return depth == 0;
}

} // namespace

// SQLite works on the caller's own connection, which must therefore outlive its use here; the
// other kinds get a clone that the project owns. When the result is false FDbm may still be set,
// and MoveData reads its lastError for the message.
bool TdgProject::SetTarget(TDBManager& dbm) {
    ReleaseTarget();
    if (dbm.dbType == dbSqlite) {
        FDbm = &dbm;
    } else {
        FOwnDbm = dbm.Clone(false);
        FDbm = FOwnDbm.get();
    }
    // The server is asked only when the manager holds no version yet. Without a connection the
    // version is 0, which selects the more modest syntax in SQLCreate and SQLTruncate.
    FSrvVsn = FDbm && FDbm->connected ? (FDbm->ServerVsn ? FDbm->ServerVsn : FDbm->GetServerVsn()) : 0;
    return FDbm && FDbm->connected;
}

// Serves both cases: a clone is destroyed, a borrowed connection is merely forgotten.
void TdgProject::ReleaseTarget() {
    FOwnDbm.reset();
    FDbm = nullptr;
}

// A PostgreSQL connection is tied to one database, so a table in another one needs a reconnect.
// Other kinds, a path without a database and a database already in use return true at once. dbName
// is changed before the attempt and keeps the new name if that fails.
bool TdgProject::SwitchDatabase(const std::wstring& path, TDBManager* dbm) {
    if (!dbm) dbm = FDbm;
    if (!dbm) return false;
    if (!dbm->isPG()) return true;
    const std::wstring db = DbNameOfQualName(path);
    if (db.empty() || EqualIdentText(db, dbm->dbConn.dbName)) return true;
    dbm->dbConn.dbName = db;
    return dbm->Reconnect();
}

// True when at least one table is missing; a project without tables gives false. The loop goes on
// after the first missing table, because each table's invalid flag is set anew here.
bool TdgProject::CheckTablesExist(TDBManager& dbm, bool isImp) {
    if (Tables.empty()) return false;
    const std::wstring ownDb = dbm.dbConn.dbName;
    bool missing = false;
    for (auto& t : Tables) {
        const std::wstring path = isImp ? t->objPath : t->name;
        SwitchDatabase(path, &dbm);
        TDescArr d;
        TNoLog quiet(dbm);
        t->invalid = !dbm.Describe(L"SELECT * FROM " + DelimQualName(path, dbm.dbType, false), d);
        dbm.StmtClose(false);
        missing = missing || t->invalid;
    }
    // The checks may have moved a PostgreSQL connection to another database, so it is sent back to
    // the one the caller had.
    if (dbm.isPG() && !EqualIdentText(dbm.dbConn.dbName, ownDb)) {
        dbm.dbConn.dbName = ownDb;
        (void)dbm.Reconnect();
    }
    return missing;
}

// Joins three pieces: the CREATE TABLE body and, around it, the prefix and suffix of the dialect's
// existence test. A kind that has no case in the switch gets the plain statement even when
// conditional is set.
std::wstring TdgTable::SQLCreate(TDbType dbType, uint32_t srvVsn, bool conditional) const {
    const std::wstring qname = DelimQualName(objPath, dbType, false);
    std::wstring prefix, suffix;
    bool ifNotExists = false;
    // Sybase's existence tests name the owner and the table as literals.
    const TStringArr parts = SplitQualName(objPath, false); // last part first
    const std::wstring tbl = parts.empty() ? std::wstring() : parts[0];
    const std::wstring owner = parts.size() > 1 ? parts[1] : std::wstring();
    // Left open after the owner's name, because the two Sybase cases close it differently, one
    // going on with BEGIN and the other with THEN.
    const std::wstring sysTest = std::wstring(L"IF NOT EXISTS ( SELECT 1") + kCrLf +
                                 L"\tFROM sysobjects o LEFT JOIN sysusers s ON s.uid = o.uid" + kCrLf +
                                 L"\tWHERE o.type='U' AND o.name = '" + Lit(tbl) + L"' AND s.name = '" + Lit(owner);
    bool quoteBody = false;
    if (conditional) {
        switch (dbType) {
            case dbOracle:
                // Oracle runs the statement as a string and passes over error -955, a name already
                // in use; other errors are raised again.
                prefix = std::wstring(L"BEGIN") + kCrLf + L"EXECUTE IMMEDIATE ('" + kCrLf;
                suffix = std::wstring(L"');") + kCrLf + L"EXCEPTION" + kCrLf + L"\tWHEN OTHERS THEN" + kCrLf +
                         L"\t\tIF SQLCODE != -955 then" + kCrLf + L"\t\t\tRAISE;" + kCrLf + L"\t\tEND IF;" + kCrLf +
                         L"END";
                quoteBody = true;
                break;
            case dbSqlServer:
                // The name is text inside a literal here and has its quotes doubled, while the
                // body runs directly and stays as it is.
                prefix = L"IF OBJECT_ID('" + Lit(qname) + L"') IS NULL" + kCrLf;
                break;
            case dbSybASE:
                prefix = sysTest + L"')" + kCrLf + L"BEGIN" + kCrLf + L"EXEC('" + kCrLf;
                suffix = std::wstring(L"')") + kCrLf + L"END";
                quoteBody = true;
                break;
            case dbSybASA:
                prefix = sysTest + L"') THEN" + kCrLf;
                suffix = std::wstring(L";") + kCrLf + L"END IF";
                break;
            case dbMySql:
                ifNotExists = true;
                break;
            case dbPostgre:
                // An unknown version of 0 fails this test and gets the plain form.
                ifNotExists = srvVsn > 0x90000;
                break;
            default:
                break;
        }
    }
    std::wstring body =
        L"CREATE TABLE " + std::wstring(ifNotExists ? L"IF NOT EXISTS " : L"") + qname + L" (" + kCrLf + L"\t";
    std::wstring pk;
    bool first = true;
    for (auto& cp : Columns) {
        const TdgColumn& c = *cp;
        if (c.genType == gtSkip) continue;
        if (!IsTypeText(c.datatype))
            throw std::runtime_error(
                EncodeUtf8(L"The data type \"" + c.datatype + L"\" of column " + c.name + L" is not a type name."));
        // A flag decides on the comma, not the column's index, since skipped columns may stand at
        // the front.
        if (!first) body += std::wstring(L",") + kCrLf + L"\t";
        first = false;
        body += DelimName(c.name, dbType) + L" " + c.datatype;
        if (c.not_null) body += L" NOT NULL";
        // Primary-key columns are gathered for one clause at the end, because a key of several
        // columns cannot be declared column by column: a and b give PRIMARY KEY (a, b).
        if (c.keys == L'P') {
            pk += (pk.empty() ? L"" : L", ") + DelimName(c.name, dbType);
        } else if (c.keys == L'U') {
            body += L" UNIQUE";
        } else if (c.keys == L'F' && master) {
            // A master without a primary-key column leaves the reference out, and the column is
            // created plain.
            if (const TdgColumn* mk = master->FindKeyCol(L'P'))
                body += L" REFERENCES " + DelimQualName(master->objPath, dbType, false) + L"(" +
                        DelimName(mk->name, dbType) + L")";
        }
    }
    if (!pk.empty()) body += std::wstring(L",") + kCrLf + L"\tPRIMARY KEY (" + pk + L")";
    body += std::wstring(kCrLf) + L")";
    // Inside a string wrapper the body's quotes are doubled, so enum('a') is written as
    // enum(''a'') and reaches the server in its first form.
    return prefix + (quoteBody ? Lit(body) : body) + suffix;
}

std::wstring TdgTable::SQLTruncate(TDbType dbType, uint32_t srvVsn, bool onlyDelete) const {
    const std::wstring qname = DelimQualName(objPath, dbType, false);
    // SQLite has no TRUNCATE statement. A DB2 version below the one tested, or an unknown version
    // of 0, gets DELETE too.
    if (onlyDelete || dbType == dbSqlite || (dbType == dbDB2 && srvVsn < 0x90007)) return L"DELETE FROM " + qname;
    return L"TRUNCATE TABLE " + qname;
}

namespace {

// The storage of a column's values in the insert data: from its declared type first, then,
// for generated integers, from the range that was asked for (negative values and values past
// 32 bits keep their place).
void SetStorage(const TdgColumn& c, TDescRec& d) {
    const std::wstring t = TrimStr(c.datatype);
    switch (c.bindtype) {
        case btString:
        case btUndefined:
            d.rawStorage = rsCHAR;
            if (d.colSize <= 0) d.colSize = d.colLen = 255;
            break;
        case btStringW:
            d.rawStorage = rsWCHAR;
            if (d.colSize <= 0) d.colSize = d.colLen = 255;
            break;
        case btInteger: {
            if (StartsAsciiText(t, L"bool")) {
                d.rawStorage = rsBOOL;
                break;
            }
            if (StartsAsciiText(t, L"bit")) {
                d.rawStorage = c.col_Size < 2 ? rsBIT : rsBITSTR;
                break;
            }
            d.rawStorage = rsINT64;
            // Random and cyclic columns have bounds to go by: 0 to 300 gives rsUINT16, while 0 to
            // 5000000000 stays rsINT64. A lower bound of -1 also keeps rsINT64, as the smaller
            // types chosen here have no sign.
            const bool ranged = c.genType == gtRandom || c.genType == gtCycle;
            if (ranged && c._v1.IsNumeric() && c._v2.IsNumeric() && c._v1.ToInt64() >= 0) {
                const int64_t mx = c._v2.ToInt64();
                d.rawStorage = mx <= 255 ? rsUINT8 : mx <= 65535 ? rsUINT16 : mx <= 4294967295LL ? rsUINT32 : rsINT64;
            }
            break;
        }
        case btFloat: {
            if (StartsAsciiText(t, L"num") || StartsAsciiText(t, L"dec")) {
                d.rawStorage = rsDECIMALSTR;
                const size_t open = t.find(L'(');
                if (open != std::wstring::npos) {
                    // For "numeric(10, 2)" this reads 10 as the precision, then skips the comma
                    // and the blank to read 2 as the decimals.
                    d.precision = DigitsToInt(t.c_str() + open + 1, 9, 0);
                    const size_t comma = t.find(L',', open);
                    if (comma != std::wstring::npos) {
                        size_t i = comma + 1;
                        while (i < t.size() && t[i] == L' ') ++i;
                        d.decimals = DigitsToInt(t.c_str() + i, 9, 0);
                    }
                }
            } else if (EqualAsciiText(t, L"money") || EqualAsciiText(t, L"smallmoney")) {
                d.rawStorage = rsDECIMALSTR;
                d.decimals = 4;
            } else {
                d.rawStorage = rsDOUBLE;
            }
            break;
        }
        case btTimestamp:
            d.rawStorage = rsDATETIME;
            // Imported values keep their fractions of a second (to microseconds); generated
            // ones are whole seconds as before.
            if (c.genType == gtData) d.decimals = 6;
            break;
        case btGUID:
            d.rawStorage = rsGUID;
            break;
        case btBinary:
            d.rawStorage = rsBINARY;
            break;
        case btInterval:
            d.rawStorage = rsINTERVAL;
            break;
        case btIntervalYM:
            d.rawStorage = rsINTERVALYM;
            break;
        case btIntervalDS:
            d.rawStorage = rsINTERVALDS;
            break;
    }
}

// Drivers number their types in their own ways, so the neutral storage is translated for the
// connection in use. Without a connection the storage's own number serves as the id.
int RawIdOf(TDBManager* dbm, TRawStorage st) {
    if (!dbm) return int(st);
    switch (dbm->dcType) {
        case dcOdbc:
            return TOdbcDBM::RawIdFromStorageId(st);
        case dcOci:
            return TOciDBM::RawIdFromStorageId(st);
        case dcMySql: {
            bool uns = false;
            return TMySqlNative::RawIdFromStorageId(st, uns);
        }
        case dcPgLib:
            return int(TPGNative::RawIdFromStorageId(st));
        default:
            return int(st);
    }
}

} // namespace

// failedRows is set to zero first, but failedAt is only appended to, so a caller that uses the
// vector again must clear it. Its entries are indexes into Data, in which a skipped first row
// still counts.
std::unique_ptr<TTableData> TdgTable::MakeDataTable(TDBManager* dbm, int* failedRows, std::vector<int>* failedAt) {
    auto td = std::make_unique<TTableData>(dbm);
    td->tblName = objPath;
    for (TdgColumn* c : selCols) {
        TDescRec d;
        d.colName = c->name;
        d.typeName = c->datatype;
        d.colSize = d.colLen = c->col_Size;
        // Must come before RawIdOf, which derives the driver's type id from the storage chosen
        // here.
        SetStorage(*c, d);
        d.rawTypeId = RawIdOf(dbm, d.rawStorage);
        td->cols.push_back(d);
    }
    if (failedRows) *failedRows = 0;
    const size_t first = firstrow ? 1 : 0;
    for (size_t r = first; r < Data.size(); ++r) {
        const int mr = td->AddRow();
        bool failed = false;
        for (size_t k = 0; k < selCols.size() && !failed; ++k) {
            const TdgColumn* c = selCols[k];
            const size_t at = size_t(c->data_index);
            // A row with fewer values than the table has columns leaves the cell unset and does
            // not fail.
            if (at >= Data[r].size()) continue;
            try {
                td->SetCell(int(k), mr, Data[r][at]);
            } catch (const std::exception& e) {
                // The row fails as a whole: a value never turns into a NULL unseen.
                if (FProject && FProject->Process)
                    FProject->Process->LogMsg(
                        L"Column: " + c->name + L"; row: " + std::to_wstring(mr + 1) + L"; Error: " + ExceptionText(e),
                        2);
                failed = true;
            }
        }
        if (failed) {
            // The half-filled row is taken out at once, so the block keeps only rows whose values
            // were all accepted.
            td->DeleteRow(mr, true);
            if (failedRows) ++*failedRows;
            if (failedAt) failedAt->push_back(int(r));
        }
    }
    return td;
}

} // namespace qv
