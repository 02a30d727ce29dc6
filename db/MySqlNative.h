// The database manager of MySQL and MariaDB over their C client: prepared statements first,
// a plain query for what the prepared protocol refuses (error 1295).
#pragma once
#include "db/DbUnit.h"

#include <memory>
#include <deque>
#include <string>
#include <vector>

namespace qv {

class TMySqlClient;
class TMySqlServer;
class TMySqlStmt;

} // namespace qv

struct st_mysql;

namespace qv {

struct TSQLDateTime;

// The client's MYSQL_TIME: unsigned long is the client's own width on each platform.
struct TMySqlTime {
    unsigned year, month, day, hour, minute, second;
    unsigned long second_part; // microseconds
    char neg;
    int time_type; // 0 date, 1 date-time, 2 time
};

// A defined column's BufLen marker: fetch only the value's length now; FetchColumn reads it later.
constexpr intptr_t kMySqlDeferredCol = -777;

// Servers up to 5.0.36 may crash on a syntax check; v as mysql_get_server_version gives it.
inline bool MySqlServerCanCheck(unsigned long v) { return v == 0 || v > 50036; }

class TMySqlNative : public TDBManager {
public:
    explicit TMySqlNative(TDbType _dbType);
    ~TMySqlNative() override;

    // Adopts the target's host connection handle when it answers (the default client library,
    // which the host has loaded); lets an adopted one go when the target has none any more.
    bool Intercept(IDbTarget* target, bool noConnect) override;
    bool Connect(const TDbConnInfo& conn) override;
    void Disconnect() override;
    void StmtClose(bool isFree) override;
    void StmtCancel() override; // KILL QUERY over a second connection
    bool Prepare(const std::wstring& stmText, bool undefResSet) override;
    bool Bind(void* bindData) override;
    bool Execute() override;
    bool Execute(const std::wstring& stmText, bool noLog, bool withInfo) override;
    bool Define(void* defData) override;
    bool Fetch(uint32_t& cnt) override;
    bool Describe(const std::wstring& stmText, TDescArr& descArr) override;
    bool DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) override;
    void GetExecMessages(TExecMsgArr& errs) override;
    int AddError(const EDbError* e, TExecMsgArr& errArr) override;
    int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) override;
    // The server's version as mysql_get_server_version gives it (100611 for 10.6.11); 0 unconnected.
    unsigned long ServerVersionNumber();
    uint32_t GetServerVsn() override;
    std::unique_ptr<TDBManager> Clone(bool noLock) override;
    int FetchRow(TRawData& raw) override;
    std::wstring ClientVsnText() override;
    unsigned WarningCount() override;
    int64_t RowsAffected() override;
    // Rows of the held result not fetched yet: a stored plain result or a prepared statement's
    // (its rows are always stored); -1 while rows stream.
    int64_t RowsAhead() override;
    std::wstring ServerVsnText() override;

    bool InitClient(const std::wstring& dllName);
    bool IsReal() const; // the current statement holds a plain query's rows
    // A plain query; with stream its rows are read from the server as they are fetched.
    bool ExecuteReal(const std::wstring& stmText, bool noLog, bool stream = false);
    bool ExecuteMulti(const std::wstring& stmText, bool noLog);
    // Calls into the client from a thread of its own: false before the first call, true at the end.
    void ThreadInit(bool isEnd);
    unsigned long ConnectionId();
    // False (with the warning) for servers known to crash on syntax checks; true when not
    // connected.
    bool CanSyntaxCheck();
    static TRawStorage RawIdToStorageId(int rawId, bool isUnsigned, bool isBinary);
    static int RawIdFromStorageId(TRawStorage st, bool& isUnsigned);
    static void RawTimeFromWinTime(const TSQLDateTime& t, TMySqlTime& ptime);
    static TSQLDateTime RawTimeToWinTime(const TMySqlTime* ptime);
    // One column of the current row of a prepared statement into TargetValue / BufLen, with
    // TargetType a MySQL field type; StrInd, when given, gets the value's length or -1 for NULL.
    bool FetchColumn(void* defData);

    int execRes = 0; // 0 none, 1 prepared done, 2 plain failed, 3 plain done
    unsigned long ClientVersion = 0;
    std::unique_ptr<TMySqlClient> client;
    std::unique_ptr<TMySqlServer> server; // once the library is bound
    st_mysql* Conn() const;               // the session's handle, or none
    // The current statement, made on the session's handle and reused between texts; a plain
    // query's rows streaming from the server (quiet executions, which the store reads to the end
    // or drops) keep the connection until they are read or freed, which StmtClose and every
    // sending call here do first.
    std::unique_ptr<TMySqlStmt> stmt;

protected:
    void BuildConnStr(TDbConnInfo&) const override {}

private:
    void CloseSession();
    bool FetchRealBlock(uint32_t& cnt);
    bool RealFetchFailed(); // logged
    void FreeStmt();
    TMySqlStmt& Stmt(); // the current statement, made on the session when there is none
    struct Def {
        uint16_t col;
        int16_t target;
        char* buf;
        intptr_t bufLen;
        intptr_t* ind;
        uint32_t rowSize;
    };
    std::vector<uint8_t> binds_, defs_;
    std::vector<unsigned long long> defLens_;
    std::vector<char> defNulls_;
    std::vector<Def> defList_;
    std::deque<std::string> ansiStrBuf_; // a deque: bound pointers stay put as it grows
    bool binded_ = false;
    bool passPlain_ = false;
    uint32_t defSize_ = 0;
};

} // namespace qv
