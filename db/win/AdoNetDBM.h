// The database manager of ADO.NET connections: every operation is forwarded to a .NET add-in's
// IDbManager object (created in-process through COM), which may also join the connection of
// the host's own editor window.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "db/AdoNet.h"
#include "db/DbUnit.h"
#include "db/win/AdoNetIntf.h"
#include "foundation/win/ComClient.h"

namespace qv {

class TAdoNetDBM : public TDBManager {
public:
    explicit TAdoNetDBM(TDbType _dbType);
    // A manager over an object a host add-in handed over (one reference taken).
    TAdoNetDBM(TDbType _dbType, IDbManager* given);
    ~TAdoNetDBM() override;

    bool Intercept(TTargetManager* trm, bool noConnect) override;
    bool Connect(const TDbConnInfo& conn) override;
    void Disconnect() override;
    void StmtClose(bool isFree) override;
    void StmtCancel() override;
    bool Prepare(const std::wstring& stmText, bool undefResSet) override;
    bool Bind(void* bindData) override; // a TOdbcBindRec
    bool Execute() override;
    bool Execute(const std::wstring& stmText, bool noLog, bool withInfo) override;
    bool Define(void* defData) override; // a TOdbcDefRec
    bool Fetch(uint32_t& cnt) override;
    bool Describe(const std::wstring& stmText, TDescArr& descArr) override;
    bool DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) override;
    void GetExecMessages(TExecMsgArr& errs) override;
    int AddError(const EDbError* e, TExecMsgArr& errArr) override;
    int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) override;
    uint32_t GetServerVsn() override;
    std::unique_ptr<TDBManager> Clone(bool noLock) override;

    bool InitNet();
    bool PrepareW(const std::wstring& text);
    bool ExecuteBuf(const std::wstring& stmText, bool noLog, int descType);
    void FetchRow(IDbManagerFetch* fetch);
    // The add-in's data providers as the connection dialog offers them; empty without an object.
    std::vector<std::wstring> Providers(const std::wstring& assembly);

    IDbManager* idb = nullptr; // one reference held
    std::unique_ptr<TComClient> com;
    std::wstring comDll, comCls;
    GUID comClsId{};
    int defTimeOut = 0;

private:
    void SetAddin(const TAdoAddin& a);
    IDbManager& Obj(); // throws without an object
};

// Creates the add-in's object of a class id; the default goes through COM (com is initialised
// on first use). Tests put their own stand-in here.
using TAdoNetCreate = std::function<IDbManager*(const GUID& clsId, TComClient& com)>;
TAdoNetCreate& AdoNetCreateObject();
// Set while the library closes: the object is dropped without a release.
extern bool AdoNetLibClosing;

} // namespace qv

// The core library's export for the add-ins: finds in table the first object whose type lives in
// the loaded .NET data library.
extern "C" int WINAPI SetConnCallback(UINT_PTR table, UINT_PTR* found, int first, int count);
