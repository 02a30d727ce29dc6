/*
 * Fills a property grid from one stored connection and writes the edited cells back. ConnsPageRows
 * builds the rows, ConnsPageLoad adapts captions, lists and visibility to the connection's kinds
 * and sets the values, and ConnsPageStore compares cells with fields and assigns where they
 * differ. They all rely on the TConnRow number being the row's position in the grid. What the load
 * leaves in the grid matters to the store: the password mask and the zero height of a hidden
 * encryption row are both tested there.
 */
#include "options/ConnsPage.h"

#include <climits>
#include <string>

#include "foundation/Kinds.h"
#include "foundation/prefs/ConnectPref.h"
#include "options/PrefsPages.h"

namespace qv {

namespace {

// The rows by their place; captions change with the kinds, so rows are found by place.
enum TConnRow {
    crDbType,
    crDcType,
    crLibrary,
    crServer,
    crPort,
    crDatabase,
    crAuth,
    crUser,
    crPassword,
    crTimeout1,
    crTimeout2,
    crPlatform,
    crEncrypt,
    // Also the least number of rows a grid must have before it is indexed by place.
    crCount
};

std::vector<TPropPick> DcTypePicks() {
    return {{L"ODBC", dcOdbc},
            {L"ADO.NET", dcAdoNet},
            {L"OCI", dcOci},
            {L"MySQL Native", dcMySql},
            {L"PostgreSQL Native", dcPgLib}};
}

// The same number means different things by kind: 1 is SYSDBA for Oracle and Windows
// Authentication for SQL Server, so the list has to follow the connection's database kind.
std::vector<TPropPick> AuthPicks(TDbType db) {
    switch (db) {
        case dbOracle:
            return {{L"Normal", 0}, {L"SYSDBA", 1}, {L"SYSOPER", 2}};
        case dbSqlServer:
            return {{L"SQL Server Authentication", 0}, {L"Windows Authentication", 1}};
        case dbDB2:
        case dbSybASE:
        case dbSybASA:
            return {{L"DB Authentication", 0}, {L"OS Authentication", 1}};
        default:
            return {{L"Normal", 0}};
    }
}

const wchar_t* LibraryCaption(TDcType dc) {
    switch (dc) {
        case dcOci:
            return L"OCI DLL";
        case dcAdoNet:
            return L"Data Provider";
        case dcMySql:
            return L"MySQL DLL";
        case dcPgLib:
            return L"Client Library"; // the native PostgreSQL client names its library here
        default:
            return L"DSN / Driver";
    }
}

TPropRow Row(const wchar_t* key, TPropEditor editor, std::vector<TPropPick> picks = {}) {
    TPropRow r;
    r.key = key;
    r.editor = editor;
    r.picks = std::move(picks);
    return r;
}

// Does not check the index; both users first make sure that the grid holds crCount rows.
std::wstring& Cell(TPageContent& c, TConnRow r) { return c.grid.rows[size_t(r)].value; }

} // namespace

// The order of the calls must match TConnRow, since the rows are addressed by that number.
std::vector<TPropRow> ConnsPageRows() {
    std::vector<TPropRow> rows;
    rows.push_back(Row(L"DB Type", peFixedList, PickListOf(L"DB Type=")));
    rows.push_back(Row(L"Connection Type", peFixedList, DcTypePicks()));
    rows.push_back(Row(L"DSN / Driver", peText));
    rows.push_back(Row(L"Server Name", peText));
    rows.push_back(Row(L"Server Port", peText));
    rows.push_back(Row(L"Database", peText));
    // A starting list; ConnsPageLoad replaces it.
    rows.push_back(Row(L"Authentication", peFixedList, AuthPicks(dbPostgre)));
    rows.push_back(Row(L"User Name", peText));
    rows.push_back(Row(L"User Password", peText));
    rows.push_back(Row(L"Connect Timeout", peText));
    rows.push_back(Row(L"Command Timeout", peText));
    rows.push_back(Row(L"Platform", peFixedList, {{L"Any CPU", pfAny}, {L"x86 CPU", pfx86}, {L"x64 CPU", pfx64}}));
    rows.push_back(Row(L"Encrypt Connection", peYesNo, {{L"No", 0}, {L"Yes", 1}}));
    return rows;
}

void ConnsPageLoad(TPageContent& c, const TConnectPref& conn) {
    if (c.grid.Count() < crCount) c.grid.rows = ConnsPageRows();
    auto& rows = c.grid.rows;
    rows[crLibrary].key = LibraryCaption(conn.dcType);
    rows[crServer].key = conn.dbType == dbOracle ? L"TNS Name" : conn.dbType == dbAccess ? L"Database" : L"Server Name";
    rows[crAuth].key = conn.dbType == dbOracle ? L"Connect As" : L"Authentication";
    // The list goes in before the authentication value is set further down, so that the number is
    // looked up among the entries of this kind.
    rows[crAuth].picks = AuthPicks(conn.dbType);
    rows[crEncrypt].key = conn.dbType == dbMySql ? L"Use Compression Protocol" : L"Encrypt Connection";
    // Height 0 hides the row and -1 shows it.
    rows[crEncrypt].height = conn.dbType == dbSqlServer || conn.dbType == dbMySql ? -1 : 0;
    c.grid.SetPickValue(crDbType, conn.dbType);
    c.grid.SetPickValue(crDcType, conn.dcType);
    Cell(c, crLibrary) = conn.dll;
    Cell(c, crServer) = conn.srvName;
    Cell(c, crPort) = conn.srvPort;
    Cell(c, crDatabase) = conn.dbName;
    c.grid.SetPickValue(crAuth, conn.authType);
    Cell(c, crUser) = conn.userName;
    Cell(c, crPassword) = conn.userPswd.empty() ? std::wstring() : std::wstring(kPasswordMask);
    c.grid.SetInt(crTimeout1, conn.TimeOut1());
    c.grid.SetInt(crTimeout2, conn.TimeOut2());
    c.grid.SetPickValue(crPlatform, conn.appPlatform);
    c.grid.SetYesNo(crEncrypt, conn.encrypt);
}

bool ConnsPageStore(TPageContent& c, TConnectPref& conn) {
    if (c.grid.Count() < crCount) return false;
    bool changed = false;
    // Assigns only on a difference, so cells that still match their fields leave the result false.
    auto set = [&changed](auto& field, auto value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    set(conn.dbType, TDbType(c.grid.PickValue(crDbType, conn.dbType)));
    set(conn.dcType, TDcType(c.grid.PickValue(crDcType, conn.dcType)));
    set(conn.dll, Cell(c, crLibrary));
    set(conn.srvName, Cell(c, crServer));
    set(conn.srvPort, Cell(c, crPort));
    set(conn.dbName, Cell(c, crDatabase));
    set(conn.authType, uint8_t(c.grid.PickValue(crAuth, conn.authType)));
    set(conn.userName, Cell(c, crUser));
    // The mask keeps the stored password; an emptied row clears it.
    if (const std::wstring& p = Cell(c, crPassword); p != kPasswordMask) set(conn.userPswd, p);
    auto timeout = [&](TConnRow r, int32_t now) {
        // INT32_MIN marks text that is no number. With 30 stored, "abc" and "-5" keep 30, while
        // "0" is taken as 0.
        const int32_t v = c.grid.IntValue(r, INT32_MIN);
        return v == INT32_MIN || v < 0 ? now : v;
    };
    set(conn.FtimeOut1, timeout(crTimeout1, conn.TimeOut1()));
    set(conn.FtimeOut2, timeout(crTimeout2, conn.TimeOut2()));
    set(conn.appPlatform, TAppPlatform(c.grid.PickValue(crPlatform, conn.appPlatform)));
    // A hidden row is not read, so the flag of a kind without this setting stays as stored.
    if (c.grid.rows[crEncrypt].height != 0) set(conn.encrypt, c.grid.YesNo(crEncrypt));
    return changed;
}

} // namespace qv
