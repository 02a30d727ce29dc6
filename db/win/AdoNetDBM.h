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

    bool Intercept(IDbTarget* target, bool noConnect) override;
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
    // The prepared statement with the values bound: ExecuteBuf("--prepared--", no log, 3), a
    // success only when the add-in reports no error message with it.
    bool ExecuteBuffered() override;

    bool InitNet();
    bool PrepareW(const std::wstring& text);
    bool ExecuteBuf(const std::wstring& stmText, bool noLog, int descType);
    void FetchRow(IDbManagerFetch* fetch);
    // One row through a TDbManagerFetch sink: 0 appended, 1 no further row, 3 failed (the
    // add-in's error, an exception in the sink, or a row of another cell count than columns).
    int FetchRow(TRawData& raw) override;
    // The add-in's data providers as the connection dialog offers them; empty without an object.
    std::vector<std::wstring> Providers(const std::wstring& assembly);

    IDbManager* idb = nullptr; // one reference held
    std::unique_ptr<TComClient> com;
    std::wstring comDll, comCls;
    GUID comClsId{};
    int defTimeOut = 0;

private:
    std::vector<TRawStorage> colKinds_; // of the result described last
    void SetAddin(const TAdoAddin& a);
    IDbManager& Obj(); // throws without an object
};

// The sink through which the .NET manager delivers the cells of one row (AllocCell appends a
// cell to the row and returns where its bytes go; -1 is a NULL cell without bytes). It lives on
// the stack of TAdoNetDBM::FetchRow: the add-in uses it synchronously and keeps no reference.
// An exception inside it is logged ("Data fetch"), the row is dropped (wasException) and the
// add-in gets a null buffer, never an exception across the COM boundary.
class TDbManagerFetch : public IDbManagerFetch {
public:
    TDbManagerFetch(TDBManager& dbm, TRawData& row, const std::vector<TRawStorage>& kinds)
        : dbm_(dbm), row_(row), kinds_(kinds), start_(row.size()) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE AllocCell(int size, void** buffer) override;
    HRESULT STDMETHODCALLTYPE GetColumnKind(int index, int* storage) override;
    size_t cells = 0;
    bool wasException = false;

private:
    TDBManager& dbm_;
    TRawData& row_;
    const std::vector<TRawStorage>& kinds_;
    size_t start_;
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
