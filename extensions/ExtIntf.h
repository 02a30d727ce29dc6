// The implementations of the extension interfaces over a target: the command context of a
// database object, the result tables of the last Execute with their columns, the target's
// connection and editor, and TQuorvane, the object an extension run is handed.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "edit/EditCtrl.h"
#include "extensions/ExtInterfaces.h"
#include "extensions/ExtTarget.h"
#include "script/ScriptXml.h"

namespace qv {
class TTableData;
} // namespace qv

namespace qv::ExtIntf {

// Reference counting and QueryInterface of one interface.
template <class I>
class TInterfaced : public I {
public:
    int32_t QV_INTF_CALL QueryInterface(const TqvGuid& iid, void** out) override {
        if (!out) return int32_t(0x80004003); // E_POINTER
        if (iid == IID_IqvUnknown || iid == Iid()) {
            *out = static_cast<I*>(this);
            AddRef();
            return 0;
        }
        *out = nullptr;
        return int32_t(0x80004002); // E_NOINTERFACE
    }
    uint32_t QV_INTF_CALL AddRef() override { return ++FRefs; }
    uint32_t QV_INTF_CALL Release() override {
        uint32_t n = --FRefs;
        if (n == 0) delete this;
        return n;
    }

protected:
    virtual ~TInterfaced() = default;
    virtual const TqvGuid& Iid() const = 0;
    // Keeps text for the caller until the next text-returning call.
    const char16_t* Keep(std::u16string& buf, const std::wstring& s);

private:
    std::atomic<uint32_t> FRefs{0};
};

class TCommandContext : public TInterfaced<IqvContextInfo> {
public:
    // From a request whose levels 1..4 hold the database, schema, object and sub-object.
    TCommandContext(const TAssistData& ad, const std::wstring& subName);
    static TCommandContext* CreateNew(const std::wstring& db, const std::wstring& sch, const std::wstring& obj,
                                      const std::wstring& sub, int objType, int objId);
    const char16_t* QV_INTF_CALL GetDBName() override { return Keep(FBuf, FDBName); }
    const char16_t* QV_INTF_CALL GetSchemaName() override { return Keep(FBuf, FSchemaName); }
    const char16_t* QV_INTF_CALL GetObjectName() override { return Keep(FBuf, FObjectName); }
    const char16_t* QV_INTF_CALL GetSubName() override { return Keep(FBuf, FSubName); }
    int32_t QV_INTF_CALL GetObjType() override { return FObjType; }
    int32_t QV_INTF_CALL GetObjectID() override { return FObjID; }
    bool QV_INTF_CALL GetIsCreate() override { return FIsCreate; }
    void QV_INTF_CALL SetIsCreate(bool v) override { FIsCreate = v; }

    std::wstring FSchemaName, FDBName, FSubName, FObjectName;
    int32_t FObjType = 0, FObjID = 0;
    bool FIsCreate = false;

protected:
    TCommandContext() = default;
    const TqvGuid& Iid() const override { return IID_IqvContextInfo; }

private:
    std::u16string FBuf;
};

class TDataTable;

class TDataColumn : public TInterfaced<IqvColumn> {
public:
    // The column keeps its table alive (a read through a released table would read freed rows).
    TDataColumn(TDataTable* table, int index);
    const char16_t* QV_INTF_CALL GetDataType() override;
    int32_t QV_INTF_CALL GetLength() override;
    const char16_t* QV_INTF_CALL GetName() override;

protected:
    ~TDataColumn() override;
    const TqvGuid& Iid() const override { return IID_IqvColumn; }

private:
    TDataTable* FTable;
    int FColIdx;
    std::u16string FBuf;
};

class TDataTable : public TInterfaced<IqvTable> {
public:
    explicit TDataTable(std::unique_ptr<TTableData> data);
    const char16_t* QV_INTF_CALL GetAsString() override;
    void QV_INTF_CALL GetCell(int32_t col, int32_t row, TVariant* out) override;
    int32_t QV_INTF_CALL GetColCount() override;
    void QV_INTF_CALL GetColumn(int32_t index, IqvColumn** out) override;
    int32_t QV_INTF_CALL GetRowCount() override;
    TTableData& Data() { return *FData; }

protected:
    ~TDataTable() override;
    const TqvGuid& Iid() const override { return IID_IqvTable; }

private:
    std::unique_ptr<TTableData> FData;
    std::u16string FBuf;
};

class TSQLConnection : public TInterfaced<IqvConnection> {
public:
    explicit TSQLConnection(std::shared_ptr<IExtTarget> target) : FRefTarget(std::move(target)) {}
    int32_t QV_INTF_CALL GetDBType() override;
    int32_t QV_INTF_CALL GetDCType() override;
    void QV_INTF_CALL GetDataTable(int32_t index, IqvTable** out) override;
    int32_t QV_INTF_CALL GetDataTableCount() override { return int32_t(FTables.size()); }
    const char16_t* QV_INTF_CALL GetLastError() override;
    uint32_t QV_INTF_CALL GetServerVsn() override;
    bool QV_INTF_CALL Execute(const char16_t* sql) override;
    void QV_INTF_CALL ExecuteInTarget(const char16_t* sql) override;
    const char16_t* QV_INTF_CALL MakeAlterDDL(const char16_t* ddl, bool isOraPack) override;

protected:
    const TqvGuid& Iid() const override { return IID_IqvConnection; }

private:
    std::shared_ptr<IExtTarget> FRefTarget;
    std::vector<TIntf<IqvTable>> FTables;
    std::u16string FStrBuf;
};

class TScrivlet : public TInterfaced<IqvEditor> {
public:
    TScrivlet(std::shared_ptr<IExtTarget> target, TEditManager* editor) : FKeep(std::move(target)), FEditor(editor) {}
    TqvPoint QV_INTF_CALL GetCurPos() override;
    void QV_INTF_CALL SetCurPos(TqvPoint value) override;
    const char16_t* QV_INTF_CALL GetLine() override;
    const char16_t* QV_INTF_CALL GetText() override;
    const char16_t* QV_INTF_CALL GetSelText() override;
    void QV_INTF_CALL SetSelText(const char16_t* value) override;
    const char16_t* QV_INTF_CALL NextToken() override;
    const char16_t* QV_INTF_CALL PrevToken() override;

protected:
    const TqvGuid& Iid() const override { return IID_IqvEditor; }

private:
    std::shared_ptr<IExtTarget> FKeep; // the owner of the editor manager
    TEditManager* FEditor;
    TEditToken FToken;
    std::u16string FBuf;
};

class TQuorvane : public TInterfaced<IqvExtenstionInterface> {
public:
    // Takes over the input data document (owned until GetInputData hands it over).
    // The target is shared with the objects it hands out: a form left open outlives the call.
    TQuorvane(std::shared_ptr<IExtTarget> target, IqvContextInfo* ctx, std::unique_ptr<TfsXMLDocument> xmlData);
    void QV_INTF_CALL GetEditor(IqvEditor** out) override;
    void QV_INTF_CALL GetConnection(IqvConnection** out) override;
    void QV_INTF_CALL GetContext(IqvContextInfo** out) override;
    void QV_INTF_CALL GetInputData(TObject** out) override;
    void QV_INTF_CALL EditSQL(const char16_t* sql, const char16_t* docName) override;
    int32_t QV_INTF_CALL EditObject(const char16_t* objName, const char16_t* objType, bool isNew) override;
    void QV_INTF_CALL AttachEditorWindow(void* wnd) override;
    IExtTarget* Target() const { return FTarget.get(); }

protected:
    ~TQuorvane() override;
    const TqvGuid& Iid() const override { return IID_IqvExtenstionInterface; }

private:
    std::shared_ptr<IExtTarget> FTarget;
    TIntf<IqvContextInfo> FContext;
    TIntf<IqvConnection> FConnection;
    TIntf<IqvEditor> FEditor;
    std::unique_ptr<TfsXMLDocument> FXmlData;
};

// The document name EditSQL gives an unnamed text: the context object's name (else "ddl")
// stamped with the date and time, ".sql".
std::wstring EditSqlDocName(const std::wstring& objectName);
// The connection text without its secrets (PWD and PASSWORD keys).
std::wstring ConnInfoWithoutSecrets(const std::wstring& connInfo);
// SQL for the log: the contents of string literals are hidden.
std::wstring RedactSqlLiterals(const std::wstring& sql);

} // namespace qv::ExtIntf

namespace qv {
// The empty context of a run that names no object (unit ExtIntfFS).
class TCommandContextStub : public ExtIntf::TInterfaced<IqvContextInfo> {
public:
    const char16_t* QV_INTF_CALL GetDBName() override { return u""; }
    const char16_t* QV_INTF_CALL GetSchemaName() override { return u""; }
    const char16_t* QV_INTF_CALL GetObjectName() override { return u""; }
    const char16_t* QV_INTF_CALL GetSubName() override { return u""; }
    int32_t QV_INTF_CALL GetObjType() override { return 0; }
    int32_t QV_INTF_CALL GetObjectID() override { return 0; }
    bool QV_INTF_CALL GetIsCreate() override { return FIsCreate; }
    void QV_INTF_CALL SetIsCreate(bool v) override { FIsCreate = v; }
    bool FIsCreate = false;

protected:
    const TqvGuid& Iid() const override { return IID_IqvContextInfo; }
};
} // namespace qv
