// What the connection dialog decides, apart from its windows: the connection-string keys per
// database kind and client, the field layout per kind, composing and parsing the connection
// string (also the raw view's), the import of MySQL Workbench connections and the detection of
// the server kind. Values are quoted per client, and pairs that would change which driver,
// data source or file the client opens never come from the free-form extra pairs.
#pragma once
#include "db/OraHomes.h"
#include "foundation/Kinds.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TConnectPref;
class TConnectGrPref;
class TDBManager;

// The dialog's fields (the value kinds of the key table).
enum TConnField : uint8_t {
    cfNone,
    cfServer,
    cfPort,
    cfDatabase,
    cfAuth,
    cfUser,
    cfPassword,
    cfLibrary,
    cfTimeConn,
    cfTimeComm,
    cfEncrypt
};

// Client bits of a key row.
constexpr uint8_t ckOdbc = 1, ckAdo = 2, ckPgLib = 4;
// The client bit of a connection's client; 0 for the clients that take no connection string.
uint8_t ClientKeyBit(TDcType dc) noexcept;

struct TConnStrKey {
    TDbType dbType;
    uint8_t clients;
    TConnField kind;
    const wchar_t* key; // with its "="
};
// The table in its order; rows of one kind are contiguous.
const std::vector<TConnStrKey>& ConnStrKeys();

// Field layout flags.
constexpr uint8_t flHidden = 1, flDisabled = 2, flBrowse = 8;
struct TConnFieldLayout {
    TDbType dbType;
    TConnField field;
    uint8_t flags;
    const wchar_t* caption; // nullptr keeps the form's
    const wchar_t* choices; // comma text; nullptr keeps the form's
    const wchar_t* defText; // nullptr: none
};
// The rows of one kind (fields without a row keep the form's state).
std::vector<TConnFieldLayout> ConnFieldLayout(TDbType dbType);

// "Oracle ODBC Driver", "SQL Server" …; empty for Sybase ASA.
std::wstring DefaultOdbcDriver(TDbType dbType);
// The clients the dialog offers for a kind, in order.
std::vector<TDcType> ConnClients(TDbType dbType);
// The client's caption in the list and the dialog's caption.
std::wstring ConnDialogCaption(TDbType dbType, TDcType dcType);
// Whether the raw connection-string view is offered for the client.
bool RawViewOffered(TDcType dc) noexcept;

// The values the connection string is composed of.
struct TConnFields {
    TDbType dbType = dbOracle;
    TDcType dcType = dcOdbc;
    std::wstring server, port, database, user, password;
    std::wstring library; // ODBC: "DSN=" + name or "Driver={" + name + "}"
    uint8_t authType = 0; // index of the authentication choice
    int timeOut1 = 0;     // connection time-out, seconds
    bool encrypt = false;
    std::wstring custVals; // extra pairs, ";"-separated
    std::wstring hostExe;  // the host program's file name without extension (ADO.NET)
};
TConnFields FieldsOfPref(const TConnectPref& p);

// The connection string: for the dialog (dialogForm: Oracle's authentication by its choice,
// extra pairs joined by sep, "Protocol=TCPIP" followed by sep) or for a stored connection
// (sep ";"). Empty for clients that take none. Every value is quoted for its client; extra
// pairs naming a driver, data source or save file are left out.
std::wstring ComposeConnStr(const TConnFields& f, const std::wstring& sep, bool dialogForm);
// Rebuilds p.connStr from its fields (ODBC, ADO.NET and libpq only; others: empty).
void BuildConnStr(TConnectPref& p, const std::wstring& hostExe);

// The raw view's text: one pair per line, passwords masked. lineFromCust[i] is true for the
// lines that come from the extra pairs.
std::wstring RawViewText(const TConnFields& f, std::vector<bool>* lineFromCust = nullptr);
// Parses the raw view back into the fields, except `cause` (the field whose change caused the
// parse). A masked password (only asterisks) keeps the field's password. What remains becomes
// custVals. Returns the keys refused from the extra pairs (driver, data source, save file).
std::vector<std::wstring> ParseRawConnStr(const std::wstring& text, TConnFields& f, TConnField cause = cfNone);

// The ";"-separated pairs of a connection string, a value in braces or quotes (right after
// "=") kept whole with its ";" and its quoting.
std::vector<std::wstring> SplitPairTexts(const std::wstring& s);
// Extra pairs without the keys that redirect the client: "Driver", "DSN", "FILEDSN",
// "SAVEFILE" (any case, blanks around ignored). refused gets the keys left out.
std::wstring SafeCustVals(const std::wstring& custVals, std::vector<std::wstring>* refused = nullptr);
bool IsControlConnKey(const std::wstring& key);
// The library value of an ODBC connection as one "DSN=" or "Driver=" pair: anything after
// the first pair is cut off.
std::wstring SafeOdbcLibrary(const std::wstring& library);

// MySQL Workbench connections of one file ("MySQL\mysqlx_user_connections.xml" under the
// application-data folder when file is empty), imported at the front of group as MySQL
// Native connections; an equal existing connection is not added twice. True when read.
bool LoadMySqlWorkbenchConns(TConnectGrPref& group, const std::wstring& file = {});

// The server kind behind a connection: each probe runs through query (true with its answer
// as text when the statement succeeded); own when none answers.
using TProbeQuery = std::function<bool(const std::wstring& sql, std::wstring& answer)>;
TDbType DetectServerTypeBy(const TProbeQuery& query, TDbType own);
TDbType DetectServerType(TDBManager& dbm);

// A stored connection's fields as plain values (ReadConn and WriteConn below).
struct TConnRecord {
    std::wstring caption;      // as stored: empty = automatic
    std::wstring shownCaption; // the caption shown (automatic when empty)
    bool enabled = true;
    TDbType dbType = dbOracle;
    TDcType dcType = dcOdbc;
    uint8_t authType = 0;
    bool encrypt = false;
    std::wstring srvName, srvPort, dbName, userName, userPswd, dll, custVals;
    bool autoConnect = false, doValDBT = true, isTemporary = false;
    uint8_t appPlatform = 0; // 0 any, 1 x86, 2 x64
    int timeOut1 = 10, timeOut2 = 0;
};
TConnRecord ReadConn(const TConnectPref& c);
void WriteConn(TConnectPref& c, const TConnRecord& r);
// The saved connections the connection belongs with (its root's "conns"); nullptr when none.
TConnectGrPref* SavedConnGroup(const TConnectPref& c);
std::vector<TConnectPref*> GroupConns(const TConnectGrPref& g);
// A new saved connection of like's kind at the end of the group.
TConnectPref* AddSavedConn(TConnectGrPref& g, const TConnectPref& like);
void MakeCaptionUnique(TConnectGrPref& g, TConnectPref& c);
void CopyConn(TConnectPref& dst, const TConnectPref& src);
// Into the stored options file (merged into a fresh copy, or added); false when not stored.
bool StoreSavedConn(const TConnectPref& c);
// A connection made from a record (no group: the caller owns it, FreeConnectPref frees it).
TConnectPref* NewConnectPref(const TConnRecord& r);
void FreeConnectPref(TConnectPref* c);

// ---- Oracle homes and net service names ----
// The OCI libraries offered for a kind's client box: each home's "bin\oci.dll", then the library
// the process has loaded (when any), each once.
std::vector<std::wstring> OciLibraryChoices(const TOciHomes& homes, const std::wstring& loaded);
// The folder of "tnsnames.ora" for an OCI library: the TNS_ADMIN folder when it is set, else the
// "network\admin\" folder of the home whose folder begins the library's path; empty when none.
std::wstring TnsNamesFolder(const TOciHomes& homes, const std::wstring& library);
// The library the names are first read for: the loaded one, else the first home's.
std::wstring FirstOciLibrary(const TOciHomes& homes, const std::wstring& loaded);
// The note shown when the process has OCI loaded from another file than the chosen one; empty
// when nothing is loaded or it is the same file.
std::wstring OciLoadedNote(const std::wstring& loaded, const std::wstring& chosen);

} // namespace qv
