// The database manager of Oracle connections through the Oracle Call Interface: logon in the
// normal, SYSDBA and SYSOPER modes or adoption of a host's service context, statements,
// describe and parse-only checks, positioned error messages, and the datetime conversions.
#pragma once
#include "db/DbUnit.h"
#include "db/DbValues.h"

#include <memory>

namespace qv {

class TOciClient;
class TOciServer;
class TOciStmt;
class EOciError;

class TOciDBM : public TDBManager {
public:
    explicit TOciDBM(TDbType _dbType = dbOracle);
    ~TOciDBM() override;

    bool Intercept(IDbTarget* target, bool noConnect) override;
    bool Connect(const TDbConnInfo& conn) override;
    void Disconnect() override;
    void StmtClose(bool isFree) override;
    void StmtCancel() override;
    bool Prepare(const std::wstring& stmText, bool undefResSet) override;
    bool Bind(void* bindData) override; // a TOciBindRec
    bool Execute() override;
    bool Execute(const std::wstring& stmText, bool noLog, bool withInfo) override;
    bool Define(void* defData) override; // a TOciDefRec
    bool Fetch(uint32_t& cnt) override;
    bool Describe(const std::wstring& stmText, TDescArr& descArr) override;
    bool DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) override;
    void GetExecMessages(TExecMsgArr& errs) override;
    int AddError(const EDbError* e, TExecMsgArr& errArr) override;
    int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) override;
    uint32_t GetServerVsn() override;
    int64_t RowsAffected() override;
    std::unique_ptr<TDBManager> Clone(bool noLock) override;

    // Binds dll ("oci.dll" when empty) and creates the environment; replaces both when another
    // library file is named.
    bool InitOci(const std::wstring& dll);
    // Takes the host's service context (null clears an adopted one); the session stays the host's.
    // The library already bound serves, else the default one.
    bool AdoptContext(void* hCtx);
    void GetPieceInfo(void*& hndl, uint8_t& piece);
    // The library fills buf and alen during the next Fetch: both must live until it returns.
    void SetPieceInfo(void* hndl, void* buf, uint32_t& alen, uint8_t piece);
    void OCIDateTimeFromSQL(void* descriptor, const TSQLDateTime& value);
    void OCIDateTimeToSQL(void* descriptor, int type, TSQLDateTime& value);
    void OCIIntervalFromSQL(void* descriptor, int type, const TSQLInterval& value);
    void OCIIntervalToSQL(void* descriptor, int type, TSQLInterval& value);
    // "[-]Y-M" into a year-to-month descriptor.
    void OCIIntervalFromText(void* descriptor, const std::wstring& text);
    // A descriptor of an OCI descriptor type (62, 63, 65-70) for a bound value; raises EOciError.
    // Each one is given back with FreeDescriptor and the same type.
    void* NewDescriptor(int descType);
    void FreeDescriptor(void* descriptor, int descType) noexcept;

    static uint16_t RawIdFromStorageId(TRawStorage st);
    static TRawStorage RawIdToStorageId(int type, int size);
    static void RawTimeFromWinTime(const TSQLDateTime& value, uint8_t* buffer);
    static void RawTimeToWinTime(const uint8_t* buffer, int size, TSQLDateTime& value);
    // ORA-06550 reports: one message per "ORA-06550: line N, column M" piece.
    static bool AddOraLineErrors(const EDbError* e, TExecMsgArr& errArr);

    std::unique_ptr<TOciClient> client;
    std::unique_ptr<TOciServer> server;
    std::unique_ptr<TOciStmt> stmt;
    bool execRes = false;
    int ver = 0;
    int fetch_res = 0;
    int16_t pieceInd = 0; // the indicator of the piece set last

private:
    bool ExecuteStmt();
};

} // namespace qv
