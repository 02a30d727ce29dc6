// The script API of extensions: the classes scripts program against (TCommandContext,
// TDataColumn, TDataTable, TSQLConnection, TSQLParser, TScrivlet, TQuorvane), thin wrappers over
// the extension interfaces, registered once in the global unit; the globals of a run
// ("Quorvane", "Connection", "Context", the form as its name and "Self", its components); the
// run's script class TexScript with its resource objects, the run's form (IRunForm), the
// compile error ECompileError and the mapping of unit names to the files of the extensions
// folder.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/ExtInterfaces.h"
#include "extensions/ExtSqlParser.h"
#include "foundation/Kinds.h"
#include "script/Script.h"
#include "ui/rtti/Classes.h"

namespace qv {
QV_ENUM(TDbType, dbOracle, dbSqlServer, dbMySql, dbDB2, dbSybASE, dbSybASA, dbAccess, dbPostgre, dbRedshift, dbSqlite,
        dbNetezza, dbTeradata, dbGreenplum);
QV_ENUM(TDcType, dcOdbc, dcOci, dcAdoNet, dcMySql, dcPgLib);
// The script's names end at otTrigger; a larger kind reaches a script as its number.
QV_ENUM(TObjType, otNone, otServer, otDatabase, otSchema, otRole, otLogin, otTable, otView, otMView, otProc, otFunc,
        otTblFunc, otBuiltFunc, otSynonym, otSynPublic, otSequence, otJoinTbl, otJoinCol, otJoinColM, otObjType,
        otPackage, otPackVar, otPackConst, otPackEx, otPackType, otPackSubtype, otPackRec, otPackCur, otTrigger);
class TfsXMLDocument;
} // namespace qv

namespace qv::ExtIntfFS {

class TCommandContext : public TPersistent {
    QV_CLASS(TCommandContext, TPersistent)
public:
    explicit TCommandContext(IqvContextInfo* intf = nullptr) : FIntf(intf) {}
    IqvContextInfo* Intf() const { return FIntf.get(); }
    std::wstring DBName() const;
    std::wstring SchemaName() const;
    std::wstring ObjectName() const;
    std::wstring SubName() const;
    TObjType ObjType() const { return FIntf ? TObjType(FIntf->GetObjType()) : otNone; }
    int ObjectID() const { return FIntf ? FIntf->GetObjectID() : 0; }
    bool IsCreate() const { return FIntf && FIntf->GetIsCreate(); }

private:
    TIntf<IqvContextInfo> FIntf;
};

class TDataColumn : public TPersistent {
    QV_CLASS(TDataColumn, TPersistent)
public:
    explicit TDataColumn(IqvColumn* intf = nullptr) : FIntf(intf) {}
    std::wstring Name() const;
    std::wstring DataType() const;
    int Length() const { return FIntf ? FIntf->GetLength() : 0; }

private:
    TIntf<IqvColumn> FIntf;
};

class TSQLConnection;

class TDataTable : public TPersistent {
    QV_CLASS(TDataTable, TPersistent)
public:
    explicit TDataTable(IqvTable* intf = nullptr, TSQLConnection* owner = nullptr) : FIntf(intf), FOwner(owner) {}
    ~TDataTable() override;
    int RowCount() const { return FIntf ? FIntf->GetRowCount() : 0; }
    int ColCount() const { return FIntf ? FIntf->GetColCount() : 0; }
    std::wstring AsString() const;
    // The wrapper of column i, made on first use and kept.
    TDataColumn* Column(int64_t i);
    TValue Cell(int64_t col, int64_t row);
    IqvTable* Intf() const { return FIntf.get(); }
    void Detach() { FOwner = nullptr; }

private:
    TIntf<IqvTable> FIntf;
    std::vector<std::unique_ptr<TDataColumn>> FList;
    TSQLConnection* FOwner;
};

class TSQLConnection : public TPersistent {
    QV_CLASS(TSQLConnection, TPersistent)
public:
    explicit TSQLConnection(IqvConnection* intf = nullptr) : FIntf(intf) {}
    ~TSQLConnection() override;
    TDbType DBType() const { return FIntf ? TDbType(FIntf->GetDBType()) : dbOracle; }
    TDcType DCType() const { return FIntf ? TDcType(FIntf->GetDCType()) : dcOdbc; }
    std::wstring LastError() const;
    int DataTableCount() const { return FIntf ? FIntf->GetDataTableCount() : 0; }
    int64_t ServerVsn() const { return FIntf ? int64_t(FIntf->GetServerVsn()) : 0; }
    TDataTable* DataTable(int64_t i);
    bool Execute(const std::wstring& sql);
    void ExecuteInTarget(const std::wstring& sql);
    std::wstring MakeAlterDDL(const std::wstring& ddl, bool isOraPack);
    TSQLParser* ParseSQL(const std::wstring& sql, bool skipComments);
    // A table wrapper a script freed leaves its slot.
    void Forget(TDataTable* t);

private:
    TIntf<IqvConnection> FIntf;
    std::vector<int> FList; // per data-table index: 0 none yet, n the wrapper at FPersistList[n - 1]
    std::vector<std::unique_ptr<TDataTable>> FPersistList;
    std::unique_ptr<TSQLParser> FParser;
};

class TScrivlet : public TPersistent {
    QV_CLASS(TScrivlet, TPersistent)
public:
    explicit TScrivlet(IqvEditor* intf = nullptr) : FIntf(intf) {}
    std::wstring Text() const;
    std::wstring Line() const;
    std::wstring SelText() const;
    void SetSelText(const std::wstring& s);
    std::wstring NextToken();
    std::wstring PrevToken();
    TqvPoint CurPos() const;
    void SetCurPos(TqvPoint p);

private:
    TIntf<IqvEditor> FIntf;
};

class TQuorvane : public TComponent {
    QV_CLASS(TQuorvane, TComponent)
public:
    explicit TQuorvane(TComponent* owner, IqvExtenstionInterface* intf = nullptr);
    ~TQuorvane() override;
    IqvExtenstionInterface* Intf() const { return FIntf.get(); }
    TCommandContext* Context() const { return FContext.get(); }
    TSQLConnection* Connection() const { return FConnection.get(); }
    TScrivlet* Editor() const { return FEditor.get(); }
    // The input data document, asked for once and kept (null when the interface gives none).
    TfsXMLDocument* InputData();
    void ReloadInputData();
    void EditSQL(const std::wstring& sql, const std::wstring& docName);
    int EditObject(const std::wstring& objName, const std::wstring& objType, bool isNew);

private:
    TIntf<IqvExtenstionInterface> FIntf;
    std::unique_ptr<TCommandContext> FContext;
    std::unique_ptr<TSQLConnection> FConnection;
    std::unique_ptr<TScrivlet> FEditor;
    std::unique_ptr<TfsXMLDocument> FInputData;
    std::vector<std::unique_ptr<TfsXMLDocument>> FUnusedObjs;
};

// The member dispatcher of the API classes (CallMethod of the Part's handler): class by
// identity, then the member name in capitals; anything else gives an empty value.
class TAPIHandler {
public:
    static TValue CallMethod(TfsCall& call);
};

} // namespace qv::ExtIntfFS

namespace qv {

// The script of one extension unit in a run: the resource objects it owns and its form.
class IRunForm;
class TexScript : public TfsScript {
public:
    using TfsScript::TfsScript;
    ~TexScript() override;
    // Keeps resObj and declares a variable resName of its class holding it.
    void AddResObj(const std::wstring& resName, TObject* resObj);
    void Clear() override;
    IRunForm* Form = nullptr;
    const std::vector<std::unique_ptr<TObject>>& ResObjects() const { return FResObjects; }

private:
    std::vector<std::unique_ptr<TObject>> FResObjects;
};

// The form of a run: a form of the forms layer on Windows (TRunForm), a plain component where
// there are no windows. It owns its script; an unowned one frees itself when closed.
class IRunForm {
public:
    virtual ~IRunForm() = default;
    virtual TComponent& Component() = 0;
    virtual TexScript* Script() const = 0;
    virtual void SetScript(std::unique_ptr<TexScript> script) = 0;
    // The form is shown (its script showed it without waiting).
    virtual bool Shown() = 0;
    // The unique-name rule of top-level forms is off while a unit builds (several instances).
    virtual void SuspendUniqueNames(bool suspend) { (void)suspend; }
};
using TRunFormFactory = std::function<IRunForm*(TComponent* owner)>;
// Sets the factory of run forms (none: the portable plain form); the previous one.
TRunFormFactory SetRunFormFactory(TRunFormFactory factory);
IRunForm* CreateRunForm(TComponent* owner);
// The portable run form (a component), as tests and window-less hosts use it.
IRunForm* CreatePlainRunForm(TComponent* owner);

class ECompileError : public fs::EScriptError {
public:
    ECompileError(const std::wstring& msg, const std::wstring& errPos, const std::wstring& uName)
        : fs::EScriptError(msg, L"ECompileError"), ErrorPos(errPos), UnitName(uName) {}
    std::wstring ErrorPos, UnitName;
};

// The extensions folder, full path, no trailing separator.
std::wstring& ExtensionsDir();
// A unit name to its file: taken from the extensions folder when relative, ".pas" added
// unless present. The process's current folder is never changed.
std::wstring GetUnitFileName(const std::wstring& name);
std::wstring GetExtFileName(const std::wstring& name);
// The unit name of a file: its path below the extensions folder without ".pas" (sub\MyUnit);
// outside the folder, the path up to its last ".".
std::wstring GetUnitNameOfFile(const std::wstring& path);

// Registers the script API classes, their members and the enumerations in the global unit
// (once per process; the form palettes and the standard library come first).
void InitScriptApi();
// The registration of the form palettes (the Windows layer sets it before the first run).
void SetPaletteRegistrar(std::function<void(TfsScript&)> reg);
// The globals of a run (see the header's opening).
void AddScriptGlobals(TfsScript& script, TComponent* form, IqvExtenstionInterface* intf);

} // namespace qv
