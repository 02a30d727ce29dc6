// The ODBC driver manager bound at run time (odbc32.dll; unixODBC's libodbc.so.2 elsewhere)
// with its wide-character entry points, and its diagnostics decoded per database kind.
#pragma once
#include "db/DbClient.h"
#include "db/DbKinds.h"

#include <string>
#include <vector>

#if defined(_WIN32) && !defined(_WIN64)
#define QV_SQL_API __stdcall
#else
#define QV_SQL_API
#endif

namespace qv {

// The ODBC values the manager passes (no driver-manager header is included).
enum : int16_t { SQL_HANDLE_ENV_ = 1, SQL_HANDLE_DBC_ = 2, SQL_HANDLE_STMT_ = 3 };
enum : uint16_t { SQL_CLOSE_ = 0, SQL_UNBIND_ = 2, SQL_RESET_PARAMS_ = 3 }; // SQLFreeStmt options
enum : int32_t {
    SQL_ATTR_ODBC_VERSION_ = 200,
    SQL_OV_ODBC3_ = 3, // environment
    SQL_ATTR_LOGIN_TIMEOUT_ = 103,
    SQL_ATTR_CONNECTION_DEAD_ = 1209, // connection
    SQL_ATTR_QUERY_TIMEOUT_ = 0,
    SQL_ATTR_NOSCAN_ = 2,
    SQL_NOSCAN_ON_ = 1,
    SQL_ATTR_ROW_BIND_TYPE_ = 5,
    SQL_ATTR_ROWS_FETCHED_PTR_ = 26,
    SQL_ATTR_ROW_ARRAY_SIZE_ = 27,         // statement
    SQL_ATTR_DEFERRED_PREPARE_DB2_ = 1277, // DB2 CLI: prepare on first execute
};

class TOdbcClient : public TDbClient {
public:
    using H = void*;
    using W = char16_t;   // SQLWCHAR: UTF-16 on Windows and in unixODBC's default build
    using Len = intptr_t; // SQLLEN
    struct Procs {
        int16_t(QV_SQL_API* SQLGetDiagRec)(int16_t, H, int16_t, W*, int32_t*, W*, int16_t, int16_t*);
        int16_t(QV_SQL_API* SQLGetDiagField)(int16_t, H, int16_t, int16_t, void*, int16_t, int16_t*);
        int16_t(QV_SQL_API* SQLAllocHandle)(int16_t, H, H*);
        int16_t(QV_SQL_API* SQLFreeHandle)(int16_t, H);
        int16_t(QV_SQL_API* SQLFreeStmt)(H, uint16_t);
        int16_t(QV_SQL_API* SQLSetEnvAttr)(H, int32_t, void*, int32_t);
        int16_t(QV_SQL_API* SQLSetStmtAttr)(H, int32_t, void*, int32_t);
        int16_t(QV_SQL_API* SQLDriverConnect)(H, void*, const W*, int16_t, W*, int16_t, int16_t*, uint16_t);
        int16_t(QV_SQL_API* SQLDisconnect)(H);
        int16_t(QV_SQL_API* SQLPrepare)(H, const W*, int32_t);
        int16_t(QV_SQL_API* SQLExecute)(H);
        int16_t(QV_SQL_API* SQLExecDirect)(H, const W*, int32_t);
        int16_t(QV_SQL_API* SQLBindParameter)(H, uint16_t, int16_t, int16_t, int16_t, uintptr_t, int16_t, void*, Len,
                                              Len*);
        int16_t(QV_SQL_API* SQLBindCol)(H, uint16_t, int16_t, void*, Len, Len*);
        int16_t(QV_SQL_API* SQLFetch)(H);
        int16_t(QV_SQL_API* SQLCloseCursor)(H);
        int16_t(QV_SQL_API* SQLNumResultCols)(H, int16_t*);
        int16_t(QV_SQL_API* SQLColAttribute)(H, uint16_t, uint16_t, void*, int16_t, int16_t*, Len*);
        int16_t(QV_SQL_API* SQLMoreResults)(H);
        int16_t(QV_SQL_API* SQLRowCount)(H, Len*);
        int16_t(QV_SQL_API* SQLGetStmtAttr)(H, int32_t, void*, int32_t, int32_t*);
        int16_t(QV_SQL_API* SQLGetConnectAttr)(H, int32_t, void*, int32_t, int32_t*);
        int16_t(QV_SQL_API* SQLSetConnectAttr)(H, int32_t, void*, int32_t);
        int16_t(QV_SQL_API* SQLTables)(H, const W*, int16_t, const W*, int16_t, const W*, int16_t, const W*, int16_t);
        int16_t(QV_SQL_API* SQLColumns)(H, const W*, int16_t, const W*, int16_t, const W*, int16_t, const W*, int16_t);
        int16_t(QV_SQL_API* SQLForeignKeys)(H, const W*, int16_t, const W*, int16_t, const W*, int16_t, const W*,
                                            int16_t, const W*, int16_t, const W*, int16_t);
        int16_t(QV_SQL_API* SQLGetInfo)(H, uint16_t, void*, int16_t, int16_t*);
        int16_t(QV_SQL_API* SQLCancel)(H);
        int16_t(QV_SQL_API* SQLGetData)(H, uint16_t, int16_t, void*, Len, Len*);
        int16_t(QV_SQL_API* SQLDataSources)(H, uint16_t, W*, int16_t, int16_t*, W*, int16_t, int16_t*);
        int16_t(QV_SQL_API* SQLDrivers)(H, uint16_t, W*, int16_t, int16_t*, W*, int16_t, int16_t*);
    } od{};
    static const TApiDispatch table[];
    static constexpr int tableLen = 31;
    bool Init(const std::wstring& dllName);
    int CheckRes(int res) override;
    template <class Rt, class... P, class... A>
    Rt Chk(int row, Rt(QV_SQL_API* fn)(P...), A&&... a) {
        return Call(table[row], fn, std::forward<A>(a)...);
    }
    H lastAllocInput = nullptr; // the input handle of the SQLAllocHandle in progress
    int16_t lastAllocType = 0;
};

// Row numbers of the entry table.
enum {
    odDiagRec = 1,
    odDiagField,
    odAlloc,
    odFree,
    odFreeStmt,
    odSetEnv,
    odSetStmt,
    odConnect,
    odDisconnect,
    odPrepare,
    odExecute,
    odExecDirect,
    odBindParam,
    odBindCol,
    odFetch,
    odCloseCursor,
    odNumCols,
    odColAttr,
    odMoreResults,
    odRowCount,
    odGetStmtAttr,
    odGetConnAttr,
    odSetConnAttr,
    odTables,
    odColumns,
    odForeignKeys,
    odGetInfo,
    odCancel,
    odGetData,
    odDataSources,
    odDrivers
};

// The driver manager's library: odbc32.dll on Windows, unixODBC's libodbc.so.2 elsewhere.
extern const wchar_t* const kOdbcLib;

// The driver manager's own lists, appended to out: with flags & 1 the data sources as
// "DSN=name" (user ones, then system ones), with flags & 2 the drivers as "Driver={name}".
// A driver manager that cannot be loaded or fails adds nothing. Never throws.
void ReadOdbcLists(unsigned flags, std::vector<std::wstring>& out) noexcept;

class EOdbcError : public EDbError {
public:
    // With a row, diagnostic record 1 is read at once; without one, nothing is read yet.
    EOdbcError(const TApiDispatch* disp, TOdbcClient* client, void* hSql);
    EOdbcError(const TApiDispatch* disp, std::wstring msg, int code) : EDbError(disp, std::move(msg), code) {}
    bool GetError(int recId, int dbType1);
    bool IsOdbc() const override { return true; }
    std::wstring SqlState() const override { return SQLState; }
    std::wstring DetailText() const override;

    void* hSql = nullptr;
    TOdbcClient* client = nullptr;
    int hType = 0;
    int errLevel = 0, errState = 0;
    std::wstring errProc, SQLState;
};

// The error text of an answer that is no ODBC result code (res) from the row's entry; for the
// first environment handle it says that the driver manager cannot be used.
std::wstring NoOdbcResultText(const TApiDispatch* disp, const TOdbcClient* client, int res);

// The per-kind decoding of one diagnostic text (dbType1 = TDbType + 1, 0 none). SQL Server's
// fields come from the driver and are not decoded here.
void DecodeOdbcDiag(int dbType1, EOdbcError& e);

} // namespace qv
