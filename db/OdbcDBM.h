// The database manager of every kind reached through ODBC (SQL Server's own manager derives
// from it): one environment, one connection and the current statement.
#pragma once
#include "db/DbUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TOdbcClient;
class TOdbcServer;
class TOdbcStmt;
struct TSQLDateTime;

class TOdbcDBM : public TDBManager {
public:
    explicit TOdbcDBM(TDbType _dbType);
    ~TOdbcDBM() override;

    // The host's connection handle of the target, adopted; for Access the file the host has
    // open, reconnected (the completion cache cleared) when it is another than the last one.
    bool Intercept(IDbTarget* target, bool noConnect) override;
    bool Connect(const TDbConnInfo& conn) override;
    void Disconnect() override;
    void StmtClose(bool isFree) override;
    void StmtCancel() override;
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
    // qtObjects, qtColumns and qtJoins through the driver's catalogue functions; the caller reads
    // the result with Define and Fetch. col set: the table's own foreign keys; null: the keys
    // that refer to it.
    bool CatalogQuery(int qType, const wchar_t* db, const wchar_t* sch, const wchar_t* tbl,
                      const wchar_t* col) override;
    uint32_t GetServerVsn() override;
    std::unique_ptr<TDBManager> Clone(bool noLock) override;
    // Appends one cell of the current row, read in chunks with SQLGetData: 0 done, 1 failed,
    // 2 out of memory. Date-time columns are stored in their raw cell form.
    int GetColumnData(int colnum, const TDescRec& colInfo, TRawData& buf);
    // The driver's date, time, timestamp and timestamp-with-offset structures (size bytes).
    static TSQLDateTime RawTimeToWinTime(const void* buffer, TRawStorage storage, int size);
    static void RawTimeFromWinTime(const TSQLDateTime& value, void* buffer, TRawStorage storage, int size);
    // Bytes of the driver's structure for a date-time storage: 6 date and time, 16 timestamp,
    // 20 every other (the timestamp with its offset).
    static int RawTimeSize(TRawStorage storage);
    // The C type a described column is read as (uns: the column's unsigned attribute, size: its
    // octet length), and the raw cell storage of a C type.
    static int SqlTypeToRawId(int sqlType, bool uns, int size);
    static TRawStorage RawIdToStorageId(int rawId);
    // The C type a cell of a storage kind is bound as, and the SQL type of a parameter bound
    // with a C type.
    static int RawIdFromStorageId(TRawStorage st);
    static int RawIdToTypeId(int rawId);
    std::wstring ClientVsnText() override;
    int64_t RowsAffected() override;
    std::wstring ServerVsnText() override;

    bool InitOdbc();
    void StmtReset(bool isFree);
    bool IsConnected(); // the driver does not report the connection dead
    // DRIVER={..};SERVER=..;PORT=..;DATABASE=..;UID=..;PWD=.. with every value quoted for ODBC.
    static std::wstring BuildOdbcConnStr(const TDbConnInfo& c);

    std::unique_ptr<TOdbcClient> client;
    std::unique_ptr<TOdbcServer> server; // from the first InitOdbc on
    std::unique_ptr<TOdbcStmt> stmt;     // the current statement, or none
    std::wstring FMdbPath;               // the Access file last connected to through the host

protected:
    void BuildConnStr(TDbConnInfo& c) const override { c.connStr = BuildOdbcConnStr(c); }
    void* Hdbc() const;  // the current connection handle, or none
    void* Hstmt() const; // the current statement handle, or none
    bool descErr_ = false;
};

// SQL Server: FMTONLY around describing and syntax checks, so that nothing runs.
class TMsSqlDBM : public TOdbcDBM {
public:
    explicit TMsSqlDBM(TDbType t) : TOdbcDBM(t) {}
    // In MS Query Analyzer: the editor's own connection, which the host's library is made to
    // use while the interceptor records it, becomes the target's host handle first.
    bool Intercept(IDbTarget* target, bool noConnect) override;
    bool Describe(const std::wstring& stmText, TDescArr& descArr) override;
    int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) override;
};

} // namespace qv
