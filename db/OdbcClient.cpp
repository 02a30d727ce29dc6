// ODBC driver manager binding and diagnostics.
#include "db/OdbcClient.h"
#include "db/DbText.h"

#include <cwctype>
#include <string_view>

namespace qv {

const TApiDispatch TOdbcClient::table[] = {
    {0, L"TOdbcClient.Init", 0}, {0, L"SQLGetDiagRecW", 0},     {0, L"SQLGetDiagFieldW", 0},
    {2, L"SQLAllocHandle", 0},   {0, L"SQLFreeHandle", 0},      {1, L"SQLFreeStmt", 3},
    {1, L"SQLSetEnvAttr", 1},    {0, L"SQLSetStmtAttrW", 3},    {1, L"SQLDriverConnectW", 2},
    {1, L"SQLDisconnect", 2},    {1, L"SQLPrepareW", 3},        {1, L"SQLExecute", 3},
    {1, L"SQLExecDirectW", 3},   {1, L"SQLBindParameter", 3},   {1, L"SQLBindCol", 3},
    {1, L"SQLFetch", 3},         {1, L"SQLCloseCursor", 3},     {1, L"SQLNumResultCols", 3},
    {1, L"SQLColAttributeW", 3}, {0, L"SQLMoreResults", 3},     {0, L"SQLRowCount", 3},
    {0, L"SQLGetStmtAttrW", 3},  {0, L"SQLGetConnectAttrW", 2}, {0, L"SQLSetConnectAttrW", 2},
    {1, L"SQLTablesW", 3},       {1, L"SQLColumnsW", 3},        {1, L"SQLForeignKeysW", 3},
    {0, L"SQLGetInfoW", 2},      {0, L"SQLCancel", 3},          {1, L"SQLGetData", 3},
    {1, L"SQLDataSourcesW", 1},  {1, L"SQLDriversW", 1},
};
static_assert(sizeof(TOdbcClient::table) / sizeof(TApiDispatch) == TOdbcClient::tableLen + 1);
static_assert(sizeof(TOdbcClient::Procs) == sizeof(void*) * TOdbcClient::tableLen);

#ifdef _WIN32
const wchar_t* const kOdbcLib = L"odbc32.dll";
#else
const wchar_t* const kOdbcLib = L"libodbc.so.2";
#endif

bool TOdbcClient::Init(const std::wstring& dllName) { return TDbClient::Init(dllName, table, tableLen, &od); }

void ReadOdbcLists(unsigned flags, std::vector<std::wstring>& out) noexcept {
    enum : uint16_t { kFetchNext = 1, kFetchFirst = 2, kFetchFirstUser = 31, kFetchFirstSystem = 32 };
    TOdbcClient c;
    TOdbcClient::H env = nullptr;
    try {
        c.Init(kOdbcLib);
        c.lastAllocType = 1;
        if (c.Chk(odAlloc, c.od.SQLAllocHandle, SQL_HANDLE_ENV_, nullptr, &env) != 0) return;
        c.Chk(odSetEnv, c.od.SQLSetEnvAttr, env, SQL_ATTR_ODBC_VERSION_,
              reinterpret_cast<void*>(static_cast<intptr_t>(SQL_OV_ODBC3_)), 0);
        char16_t name[512], desc[1024];
        int16_t nameLen = 0, descLen = 0;
        // Walks one list to its end (SQL_NO_DATA); a failure ends it with what it gave so far.
        auto walk = [&](int row, auto list, uint16_t first, const wchar_t* pre, const wchar_t* post) {
            try {
                for (uint16_t dir = first;; dir = kFetchNext) {
                    name[0] = 0;
                    const int16_t rc =
                        c.Chk(row, list, env, dir, name, int16_t(512), &nameLen, desc, int16_t(1024), &descLen);
                    if (rc != 0 && rc != 1) break;
                    out.push_back(pre + Utf16ToWide(name, std::u16string_view(name).size()) + post);
                }
            } catch (const EDbError&) {
                // seam-check: allow empty-catch — the list only offers choices: it keeps the names read before the
                // failure.
            }
        };
        if (flags & 1) {
            walk(odDataSources, c.od.SQLDataSources, kFetchFirstUser, L"DSN=", L"");
            walk(odDataSources, c.od.SQLDataSources, kFetchFirstSystem, L"DSN=", L"");
        }
        if (flags & 2) walk(odDrivers, c.od.SQLDrivers, kFetchFirst, L"Driver={", L"}");
    } catch (...) {
        // seam-check: allow empty-catch — the lists only offer choices: a driver manager that cannot be loaded or asked
        // leaves them empty.
    }
    if (env) c.od.SQLFreeHandle(SQL_HANDLE_ENV_, env);
}

int TOdbcClient::CheckRes(int r) {
    int16_t res = int16_t(r);
    if (raiseLvl < 0) return res;
    if (res == -1 || (res == 1 && raiseLvl > 0)) throw EOdbcError(disp, this, parm);
    if (res == -2) throw EOdbcError(disp, L"SQL_INVALID_HANDLE", 0);
    if (res == 2) throw EOdbcError(disp, L"SQL_STILL_EXECUTING", 0);
    if (res == 99) throw EOdbcError(disp, L"SQL_NEED_DATA", 0);
    // Any other answer than success, success with information and no data is no ODBC result at
    // all, never a success: Wine's odbc32 answers 5 to every call when it found no driver manager.
    if (res != 0 && res != 1 && res != 100) throw EOdbcError(disp, NoOdbcResultText(disp, this, res), 0);
    return res;
}

namespace {
// What a failure without a diagnostic record says: the entry that failed, and for the first
// environment handle that the driver manager itself is not there (Wine's odbc32 answers so when
// it could not load the system's driver manager, and says why only on Wine's own output).
std::wstring NoDiagText(const TApiDispatch* d, const TOdbcClient* c) {
    if (d == &TOdbcClient::table[odAlloc] && c && c->lastAllocType == SQL_HANDLE_ENV_) {
        std::wstring s = L"The ODBC driver manager cannot be used: SQLAllocHandle gave no environment handle";
        if (DbUnderWine())
            s += L" (under Wine, odbc32.dll passes every call to the system's unixODBC driver manager, "
                 L"libodbc.so.2, which could not be loaded)";
        return s;
    }
    return std::wstring(d->name) + L" failed without a diagnostic record";
}
} // namespace

std::wstring NoOdbcResultText(const TApiDispatch* d, const TOdbcClient* c, int res) {
    const std::wstring entry = d ? std::wstring(d->name) : std::wstring(L"An ODBC call");
    const std::wstring answer = entry + L" answered " + std::to_wstring(res) + L", which is no ODBC result";
    if (d != &TOdbcClient::table[odAlloc] || !c || c->lastAllocType != SQL_HANDLE_ENV_) return answer;
    std::wstring s = L"The ODBC driver manager cannot be used: " + answer;
    if (DbUnderWine())
        s += L" (under Wine, odbc32.dll passes every call to the system's unixODBC driver manager, libodbc.so.2, "
             L"which could not be loaded)";
    return s;
}

EOdbcError::EOdbcError(const TApiDispatch* d, TOdbcClient* c, void* h) : EDbError(d, L"", 0), hSql(h), client(c) {
    if (d) {
        if (!GetError(1, c ? c->dbType : 0) && message.empty()) SetMessage(NoDiagText(d, c));
    } else {
        disp = &TOdbcClient::table[odFreeStmt];
    }
}

bool EOdbcError::GetError(int recId, int dbType1) {
    if (recId < 1) recId = 1;
    errRecId = recId;
    if (!hSql || !client) return false;
    int ht = disp ? int(disp->data) : 3;
    if (ht == 0) ht = client->lastAllocType == 2 ? 1 : 2; // allocating a connection / a statement
    void* h = hSql;
    if (disp == &TOdbcClient::table[odAlloc]) h = client->lastAllocInput;
    char16_t state[6] = {};
    int32_t native = 0;
    std::u16string text(4096, u'\0');
    int16_t len = 0;
    int16_t rc;
    try {
        rc = client->od.SQLGetDiagRec(int16_t(ht), h, int16_t(recId), state, &native, text.data(), 4096, &len);
        if ((rc == 0 || rc == 1) && len >= 4096) {
            text.assign(size_t(len) + 1, u'\0');
            rc = client->od.SQLGetDiagRec(int16_t(ht), h, int16_t(recId), state, &native, text.data(), int16_t(len + 1),
                                          &len);
        }
    } catch (...) {
        SetMessage(L"");
        return false;
    }
    if (!((rc == 0 || rc == 1) && len > 0)) return false;
    text.resize(std::min<size_t>(size_t(len), text.size()));
    SQLState = Utf16ToWide(state, 5);
    while (!SQLState.empty() && SQLState.back() == 0) SQLState.pop_back();
    errCode = native;
    SetMessage(Utf16ToWide(text.data(), text.size()));
    if (dbType1 > 0) {
        if (dbType1 == dbSqlServer + 1) {
            auto field = [&](int16_t id) {
                int32_t v = 0;
                int16_t n = 0;
                client->od.SQLGetDiagField(int16_t(ht), h, int16_t(recId), id, &v, 4, &n);
                return v;
            };
            errLine = field(-1154);
            errLevel = field(-1151);
            errState = field(-1150);
            char16_t proc[256] = {};
            int16_t n = 0;
            client->od.SQLGetDiagField(int16_t(ht), h, int16_t(recId), -1153, proc, 255, &n);
            errProc = Utf16ToWide(proc, size_t(std::max<int16_t>(0, n)) / 2);
            isWarning = errLevel <= 10;
        } else if (dbType1 == dbPostgre + 1 || dbType1 == dbRedshift + 1 || dbType1 == dbGreenplum + 1) {
            isWarning = errCode == -1;
            int32_t v = 0;
            int16_t n2 = 0;
            errLine = client->od.SQLGetDiagField(int16_t(ht), h, int16_t(recId), -1154, &v, 4, &n2) == 0 ? v : 0;
        } else {
            DecodeOdbcDiag(dbType1, *this);
        }
    }
    return true;
}

void DecodeOdbcDiag(int dbType1, EOdbcError& e) {
    std::wstring t = e.message;
    switch (dbType1 - 1) {
        case dbDB2: {
            size_t p = 0;
            while (p < t.size() && t[p] < 33) ++p;
            while (p < t.size() && t[p] == L'[') {
                size_t q = t.find(L']', p);
                if (q == std::wstring::npos) break;
                p = q + 1;
                while (p < t.size() && t[p] == L' ') ++p;
            }
            if (p + 7 <= t.size()) {
                size_t q = p + 5;
                while (q < t.size() && std::iswdigit(t[q])) ++q;
                if (q < t.size() && (t[q] == L'I' || t[q] == L'W' || t[q] == L'i' || t[q] == L'w')) e.isWarning = 1;
            }
            size_t ln = PosAsciiText(L"LINE NUMBER=", t);
            if (ln) {
                size_t q = ln - 1 + 12;
                long v = 0;
                bool any = false;
                while (q < t.size() && std::iswdigit(t[q])) {
                    v = v * 10 + (t[q] - L'0');
                    ++q;
                    any = true;
                }
                e.errLine = int(any ? v : 1) - 1;
            }
            break;
        }
        case dbSybASE: {
            for (size_t i = 0; i < t.size(); ++i)
                if (t[i] < 32 && t[i] != L'\t' && t[i] != L'\n' && t[i] != L'\r') {
                    t.resize(i);
                    break;
                }
            e.SetMessage(t);
            e.isWarning = e.errCode == 0 || e.errCode == 1805 || e.errCode == 3444;
            break;
        }
        case dbNetezza: {
            if (PosAsciiText(L"ERROR:  '", t) == 1) {
                std::wstring up = AsciiUpperStr(t);
                size_t lf = up.find(L"\nERROR");
                size_t caret = lf == std::wstring::npos ? lf : t.find(L'^', lf);
                if (caret != std::wstring::npos) {
                    // Positions of the original texts are 1-based.
                    e.errPos = std::max(int(caret + 1) - int(lf + 1) - 9, 0);
                    e.SetMessage(t.substr(caret + 1));
                }
            }
            break;
        }
        default:
            e.isWarning = e.errCode == 0;
            break;
    }
}

std::wstring EOdbcError::DetailText() const {
    std::wstring s;
    if (errLevel > 0) s += L"\nError level: " + IntToW(errLevel);
    if (errState > 0) s += L"\nMessage State: " + IntToW(errState);
    if (!SQLState.empty()) s += L"\nSQL State: " + SQLState;
    if (!errProc.empty()) s += L"\nProcedure: " + errProc;
    return s;
}

} // namespace qv
