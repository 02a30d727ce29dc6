// The database manager of PostgreSQL, Redshift and Greenplum over libpq.
#pragma once
#include "db/DbUnit.h"

#include <memory>

namespace qv {

class TPGSqlClient;
class TPGSqlServer;
class TPgSQLStmt;

enum TPGCopyState { pgcsNone, pgcsNeedOutFile, pgcsCopyInData };

class TPGNative : public TDBManager {
public:
    explicit TPGNative(TDbType _dbType);
    ~TPGNative() override;

    bool Connect(const TDbConnInfo& conn) override;
    void Disconnect() override;
    void StmtClose(bool isFree) override;
    void StmtCancel() override;
    bool Prepare(const std::wstring& stmText, bool undefResSet) override;
    bool Bind(void* bindData) override;
    bool Execute() override;
    // Rows in single-row results (in chunks where the library can) as they arrive.
    bool ExecuteStreamed() override;
    bool Execute(const std::wstring& stmText, bool noLog, bool withInfo) override;
    bool Define(void* defData) override;
    bool Fetch(uint32_t& cnt) override;
    bool Describe(const std::wstring& stmText, TDescArr& descArr) override;
    bool DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) override;
    void GetExecMessages(TExecMsgArr& errs) override;
    // Prepares the statement (nothing runs). Inside the user's transaction the prepare stands
    // between SAVEPOINT and ROLLBACK TO SAVEPOINT, so an error never aborts the transaction;
    // in a transaction an earlier error aborted nothing is sent.
    int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) override;
    uint32_t GetServerVsn() override;
    std::unique_ptr<TDBManager> Clone(bool noLock) override;
    int FetchRow(TRawData& raw) override;
    int64_t RowsAhead() override;

    // Binds libpq (default "libpq.dll" from the data folder's PGx64 folder on Windows, PGx86 in
    // the 32-bit engine; "libpq.so.5" elsewhere) and creates the connection object.
    bool InitClient(const std::wstring& dllName);
    // Drives a waiting COPY. Out files are never replaced silently: an existing file gives an
    // error in data unless overwrite is set; open and write errors come back in data.
    TPGCopyState CopyState(std::wstring& data, bool overwrite = false);
    static TRawStorage RawIdToStorageId(unsigned oid);
    static unsigned RawIdFromStorageId(TRawStorage st);
    // A libpq connection string from the stored connection's fields, values quoted.
    static std::wstring BuildPgConnStr(const TDbConnInfo& c);
    long long AffectedRows() const;
    int64_t RowsAffected() override { return AffectedRows(); }
    // The session's transaction: tsIdle outside one, tsInBlock inside a block that works,
    // tsFailed inside one an error aborted, tsUnknown without a connection or libpq support.
    enum TTxState { tsUnknown, tsIdle, tsInBlock, tsFailed };
    TTxState TransactionState() const;

    std::wstring stdoutFile;
    std::unique_ptr<TPGSqlClient> client;
    std::unique_ptr<TPgSQLStmt> stmt;
    std::unique_ptr<TPGSqlServer> server;

protected:
    void BuildConnStr(TDbConnInfo& conn) const override { conn.connStr = BuildPgConnStr(conn); }
};

} // namespace qv
