/*
 * Lets extension scripts work with the host through wrapper objects, each holding one host
 * interface and answering with an empty, zero or null result when it has none. InitScriptApi runs
 * once and registers the classes; DeclareScriptApi stores their class variables in the record
 * behind Api(), and TAPIHandler::CallMethod later compares a call's class against that record to
 * find the wrapper to use. Plain properties skip this dispatcher and go straight to the getters
 * bound in DefineProps. Before a run, AddScriptGlobals puts the wrappers and the form into the
 * script. Wrappers announce their end through fsForgetObject, since scripts may still hold handles
 * to them.
 */
#include "extensions/ExtIntfFS.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "extensions/ExtBridges.h"
#include "extensions/ExtIntf.h"
#include "extensions/ScriptReg.h"
#include "extensions/StdLib.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "script/ScriptObjects.h"
#include "script/ScriptXml.h"

namespace qv {

using namespace fs;

namespace ExtIntfFS {

namespace {
// A null string from an interface becomes an empty one, so the getters below need no check of
// their own beyond the one on FIntf.
std::wstring W(const char16_t* s) { return s ? FromU(std::u16string_view(s)) : std::wstring(); }
fs::TUStr U(const std::wstring& s) { return ToU(s); }
// What a script asks of its connection reaches the log at the detailed level only.
void TraceDetail(const std::wstring& title, const std::wstring& text) {
    if (TraceLogLevel >= 5) TraceTitled(title, text, 5);
}

// The class variables the dispatcher tells members apart by.
struct TApiClasses {
    // Filled by DeclareScriptApi and shared by the whole process. TCommandContext and TDataColumn
    // have no entry because they offer properties only, which never reach CallMethod.
    TfsClassVariable *table = nullptr, *parser = nullptr, *conn = nullptr, *scriv = nullptr, *quorvane = nullptr;
};
TApiClasses& Api() {
    static TApiClasses a;
    return a;
}
} // namespace

QV_IMPLEMENT_CLASS(TCommandContext);
void TCommandContext::DefineProps(TClassBuilder<TCommandContext>& b) {
    b.Prop(L"DBName", &TCommandContext::DBName);
    b.Prop(L"SchemaName", &TCommandContext::SchemaName);
    b.Prop(L"ObjectName", &TCommandContext::ObjectName);
    b.Prop(L"SubName", &TCommandContext::SubName);
    b.Prop(L"ObjType", &TCommandContext::ObjType);
    b.Prop(L"ObjectID", &TCommandContext::ObjectID);
    b.Prop(L"IsCreate", &TCommandContext::IsCreate);
}
std::wstring TCommandContext::DBName() const { return FIntf ? W(FIntf->GetDBName()) : L""; }
std::wstring TCommandContext::SchemaName() const { return FIntf ? W(FIntf->GetSchemaName()) : L""; }
std::wstring TCommandContext::ObjectName() const { return FIntf ? W(FIntf->GetObjectName()) : L""; }
std::wstring TCommandContext::SubName() const { return FIntf ? W(FIntf->GetSubName()) : L""; }

QV_IMPLEMENT_CLASS(TDataColumn);
void TDataColumn::DefineProps(TClassBuilder<TDataColumn>& b) {
    b.Prop(L"Name", &TDataColumn::Name);
    b.Prop(L"DataType", &TDataColumn::DataType);
    b.Prop(L"Length", &TDataColumn::Length);
}
std::wstring TDataColumn::Name() const { return FIntf ? W(FIntf->GetName()) : L""; }
std::wstring TDataColumn::DataType() const { return FIntf ? W(FIntf->GetDataType()) : L""; }

QV_IMPLEMENT_CLASS(TDataTable);
void TDataTable::DefineProps(TClassBuilder<TDataTable>& b) {
    b.Prop(L"RowCount", &TDataTable::RowCount);
    b.Prop(L"ColCount", &TDataTable::ColCount);
    b.Prop(L"AsString", &TDataTable::AsString);
}
// Each column's handle is forgotten before FList frees the column. The owner is told as well,
// because a script may have freed this table while the connection still holds a unique_ptr to it.
TDataTable::~TDataTable() {
    for (auto& c : FList)
        if (c) fsForgetObject(c.get());
    if (FOwner) FOwner->Forget(this);
    fsForgetObject(this);
}
std::wstring TDataTable::AsString() const { return FIntf ? W(FIntf->GetAsString()) : L""; }
TDataColumn* TDataTable::Column(int64_t i) {
    if (i < 0) throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
    // a column past the table's is refused as an index error too
    if (!FIntf || i >= FIntf->GetColCount())
        throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
    // The list grows only as far as the column asked for. Column(2) as the first call on a
    // five-column table gives three slots, with 0 and 1 still null, which is why the destructor
    // tests each slot.
    if (std::size_t(i) >= FList.size()) FList.resize(std::size_t(i) + 1);
    auto& slot = FList[std::size_t(i)];
    if (!slot) {
        TIntf<IqvColumn> c;
        FIntf->GetColumn(int32_t(i), c.out());
        slot = std::make_unique<TDataColumn>(c.get());
    }
    return slot.get();
}
// Converts the host's variant to a script value by its kind. A date stays a floating-point number
// but carries the fsDate type, 64-bit kinds carry isInt64, and a kind not listed is read as a
// plain integer. Without an interface the cell is empty.
TValue TDataTable::Cell(int64_t col, int64_t row) {
    if (!FIntf) return TValue();
    TVariant v;
    FIntf->GetCell(int32_t(col), int32_t(row), &v);
    switch (v.Kind()) {
        case qv::vkEmpty:
            return TValue();
        case qv::vkBool:
            return TValue::Bool(v.ToBool());
        case qv::vkDouble:
            return TValue::Float(v.ToDouble());
        case qv::vkDateTime:
            return TValue::Float(v.ToDouble(), fsDate);
        case qv::vkString:
        case qv::vkWideString:
            return TValue::Str(v.ToText());
        case qv::vkUInt64:
        case qv::vkInt64:
            return TValue::Int(v.ToInt64(), isInt64);
        default:
            return TValue::Int(v.ToInt64());
    }
}

QV_IMPLEMENT_CLASS(TSQLConnection);
void TSQLConnection::DefineProps(TClassBuilder<TSQLConnection>& b) {
    b.Prop(L"DBType", &TSQLConnection::DBType);
    b.Prop(L"DCType", &TSQLConnection::DCType);
    b.Prop(L"LastError", &TSQLConnection::LastError);
    b.Prop(L"DataTableCount", &TSQLConnection::DataTableCount);
    b.Prop(L"ServerVsn", &TSQLConnection::ServerVsn);
}
// The tables are detached before the list is cleared. Otherwise each table's destructor would call
// Forget, which walks FPersistList while that same list is being emptied.
TSQLConnection::~TSQLConnection() {
    FList.clear();
    for (auto& t : FPersistList)
        if (t) t->Detach();
    FPersistList.clear();
    if (FParser) fsForgetObject(FParser.get());
    fsForgetObject(this);
}
std::wstring TSQLConnection::LastError() const { return FIntf ? W(FIntf->GetLastError()) : L""; }
// Runs from the table's own destructor, so the pointer is released, not reset, as a reset would
// delete the table a second time. The null entry stays in place because FList stores positions,
// and erasing it would shift every later one.
void TSQLConnection::Forget(TDataTable* t) {
    for (auto& p : FPersistList)
        if (p.get() == t) p.release();
}
// Gives the wrapper of result i, made on first use and owned by the connection. If a script freed
// wrapper 0, FList[0] is still 1 but FPersistList[0] is null, so the next DataTable(0) fetches the
// table again, appends it as the second entry and sets FList[0] to 2.
TDataTable* TSQLConnection::DataTable(int64_t i) {
    TraceDetail(L"Get data table", std::to_wstring(i));
    if (i < 0) throw EScriptError(L"Argument out of range", L"EArgumentOutOfRangeException");
    if (std::size_t(i) >= FList.size()) FList.resize(std::size_t(i) + 1, 0);
    int n = FList[std::size_t(i)];
    if (n >= 1 && FPersistList[std::size_t(n - 1)]) return FPersistList[std::size_t(n - 1)].get();
    TIntf<IqvTable> t;
    if (!FIntf) return nullptr;
    FIntf->GetDataTable(int32_t(i), t.out());
    FPersistList.push_back(std::make_unique<TDataTable>(t.get(), this));
    // The size after the push is the new entry's position plus one, which leaves 0 free to mean
    // that no wrapper exists yet.
    FList[std::size_t(i)] = int(FPersistList.size());
    return FPersistList.back().get();
}
bool TSQLConnection::Execute(const std::wstring& sql) {
    // statement text goes to the log only at the detailed level, its literals hidden
    TraceDetail(L"Execute", ExtIntf::RedactSqlLiterals(sql));
    // Only the index mapping is dropped. Tables from the earlier statement stay in FPersistList,
    // so a script can go on reading one it already holds, while DataTable(0) now fetches the new
    // result. The old wrappers live until the connection goes or a script frees them.
    FList.clear();
    return FIntf && FIntf->Execute(U(sql).c_str());
}
// Unlike Execute, this leaves FList alone, so the tables already fetched keep their indexes.
void TSQLConnection::ExecuteInTarget(const std::wstring& sql) {
    TraceDetail(L"Execute in target", ExtIntf::RedactSqlLiterals(sql));
    if (FIntf) FIntf->ExecuteInTarget(U(sql).c_str());
}
std::wstring TSQLConnection::MakeAlterDDL(const std::wstring& ddl, bool isOraPack) {
    return FIntf ? W(FIntf->MakeAlterDDL(U(ddl).c_str(), isOraPack)) : L"";
}
// The parser belongs to the connection and lasts until the next ParseSQL call or the connection's
// end. It reads the text in the dialect of DBType(), which is dbOracle when there is no interface.
TSQLParser* TSQLConnection::ParseSQL(const std::wstring& sql, bool skipComments) {
    TraceDetail(L"Parse code", ExtIntf::RedactSqlLiterals(sql));
    // the previous parser goes; a script still holding it finds its handle dead
    if (FParser) fsForgetObject(FParser.get());
    FParser = std::make_unique<TSQLParser>(sql, DBType(), skipComments);
    return FParser.get();
}

QV_IMPLEMENT_CLASS(TScrivlet);
void TScrivlet::DefineProps(TClassBuilder<TScrivlet>& b) {
    b.Prop(L"Text", &TScrivlet::Text);
    b.Prop(L"Line", &TScrivlet::Line);
    // The one property in these classes bound with a setter; the others are read-only to scripts.
    b.Prop(L"SelText", &TScrivlet::SelText, &TScrivlet::SetSelText);
}
std::wstring TScrivlet::Text() const { return FIntf ? W(FIntf->GetText()) : L""; }
std::wstring TScrivlet::Line() const { return FIntf ? W(FIntf->GetLine()) : L""; }
std::wstring TScrivlet::SelText() const { return FIntf ? W(FIntf->GetSelText()) : L""; }
void TScrivlet::SetSelText(const std::wstring& s) {
    if (FIntf) FIntf->SetSelText(U(s).c_str());
}
std::wstring TScrivlet::NextToken() { return FIntf ? W(FIntf->NextToken()) : L""; }
std::wstring TScrivlet::PrevToken() { return FIntf ? W(FIntf->PrevToken()) : L""; }
TqvPoint TScrivlet::CurPos() const { return FIntf ? FIntf->GetCurPos() : TqvPoint{}; }
void TScrivlet::SetCurPos(TqvPoint p) {
    if (FIntf) FIntf->SetCurPos(p);
}

QV_IMPLEMENT_CLASS(TQuorvane);
void TQuorvane::DefineProps(TClassBuilder<TQuorvane>& b) {
    b.Prop(L"Context", &TQuorvane::Context);
    b.Prop(L"Connection", &TQuorvane::Connection);
    b.Prop(L"Editor", &TQuorvane::Editor);
}
// Without an interface all three wrappers stay null. With one, the editor and the connection exist
// only if the host supplies them, but the context always does, because a stub stands in for a
// missing one.
TQuorvane::TQuorvane(TComponent* owner, IqvExtenstionInterface* intf) : TComponent(owner), FIntf(intf) {
    if (!intf) return;
    TIntf<IqvEditor> ed;
    intf->GetEditor(ed.out());
    if (ed) FEditor = std::make_unique<TScrivlet>(ed.get());
    TIntf<IqvConnection> cn;
    intf->GetConnection(cn.out());
    if (cn) FConnection = std::make_unique<TSQLConnection>(cn.get());
    TIntf<IqvContextInfo> ctx;
    intf->GetContext(ctx.out());
    if (!ctx) ctx = TIntf<IqvContextInfo>(new TCommandContextStub());
    FContext = std::make_unique<TCommandContext>(ctx.get());
}
// The editor and context classes declare no destructor that forgets their handles, so it is done
// here. The connection does it in its own destructor.
TQuorvane::~TQuorvane() {
    for (auto* p : {static_cast<TObject*>(FEditor.get()), static_cast<TObject*>(FContext.get())})
        if (p) fsForgetObject(p);
    FConnection.reset();
    FInputData.reset();
    FUnusedObjs.clear();
}
// Takes ownership of the document the host returns. An object of another class is deleted and the
// result is null. Only a document is remembered, so after a null result the next call asks the
// host again.
TfsXMLDocument* TQuorvane::InputData() {
    if (!FInputData && FIntf) {
        TObject* doc = nullptr;
        FIntf->GetInputData(&doc);
        FInputData.reset(dynamic_cast<TfsXMLDocument*>(doc));
        if (doc && !FInputData) delete doc;
    }
    return FInputData.get();
}
// The current document is set aside, not deleted, because a script may still hold it. The emptied
// FInputData makes the next InputData call ask the host again. Documents set aside live as long as
// this object.
void TQuorvane::ReloadInputData() {
    if (FInputData) FUnusedObjs.push_back(std::move(FInputData));
}
void TQuorvane::EditSQL(const std::wstring& sql, const std::wstring& docName) {
    if (FIntf) FIntf->EditSQL(U(sql).c_str(), U(docName).c_str());
}
// Without an interface the result is -1.
int TQuorvane::EditObject(const std::wstring& objName, const std::wstring& objType, bool isNew) {
    return FIntf ? FIntf->EditObject(U(objName).c_str(), U(objType).c_str(), isNew) : -1;
}

// ---- dispatch

namespace {
// Passes along the handle of the object the member was called on, or 0 when the call has no object
// as its self.
TValue Obj(TObject* o, const TfsCall& c) { return fsObjectValue(o, nullptr, c.self.kind == vkObject ? c.self.u.h : 0); }
// An argument that is left out or passed as an empty value gives def. The result may refer to def
// itself, which is a temporary at the callers, so it must be used within the same expression.
const TValue& ParamOrDefaultV(const TfsCall& c, int i, const TValue& def) {
    const TValue& a = c.Arg(i).Deref();
    return i < c.argc && a.kind != fs::vkEmpty ? a : def;
}
} // namespace

// Every method or indexed property that DeclareScriptApi declares with this handler needs a branch
// here under its class, spelled in capitals and, for an indexed property, with ".GET" added. A
// name without a branch raises no error; the script just receives an empty value. So does a call
// whose instance is null or of another class.
TValue TAPIHandler::CallMethod(TfsCall& c) {
    TApiClasses& a = Api();
    const std::wstring_view m = c.name;
    if (c.classVar == a.table) {
        auto* t = dynamic_cast<TDataTable*>(c.instance);
        if (!t) return TValue();
        // Accepted without doing anything; the connection keeps its table wrappers across Execute
        // in any case.
        if (m == L"PERSIST") return TValue();
        if (m == L"COLUMNS.GET") return Obj(t->Column(c.IntArg(0)), c);
        if (m == L"CELLS.GET") return t->Cell(c.IntArg(0), c.IntArg(1));
    } else if (c.classVar == a.parser) {
        auto* p = dynamic_cast<TSQLParser*>(c.instance);
        if (!p) return TValue();
        if (m == L"GETTOKEN") return TValue::Str(p->GetToken());
        // The defaults repeat those in the declaration text. GetFragment(5) therefore asks for
        // start 5 and end -1.
        if (m == L"GETFRAGMENT")
            return TValue::Str(p->GetFragment(int(ParamOrDefaultV(c, 0, TValue::Int(0)).AsInt()),
                                              int(ParamOrDefaultV(c, 1, TValue::Int(-1)).AsInt())));
        if (m == L"GETVIEWBODY") return TValue::Str(p->GetViewBody());
    } else if (c.classVar == a.conn) {
        auto* s = dynamic_cast<TSQLConnection*>(c.instance);
        if (!s) return TValue();
        if (m == L"DATATABLES.GET") return Obj(s->DataTable(c.IntArg(0)), c);
        if (m == L"EXECUTE") return TValue::Bool(s->Execute(c.StrArg(0)));
        if (m == L"EXECUTEINTARGET") {
            s->ExecuteInTarget(c.StrArg(0));
            return TValue();
        }
        if (m == L"MAKEALTERDDL")
            return TValue::Str(s->MakeAlterDDL(c.StrArg(0), ParamOrDefaultV(c, 1, TValue::Bool(false)).AsBool()));
        if (m == L"PARSESQL")
            return Obj(s->ParseSQL(c.StrArg(0), ParamOrDefaultV(c, 1, TValue::Bool(true)).AsBool()), c);
    } else if (c.classVar == a.scriv) {
        auto* s = dynamic_cast<TScrivlet*>(c.instance);
        if (!s) return TValue();
        if (m == L"NEXTTOKEN") return TValue::Str(s->NextToken());
        if (m == L"PREVTOKEN") return TValue::Str(s->PrevToken());
    } else if (c.classVar == a.quorvane) {
        auto* q = dynamic_cast<TQuorvane*>(c.instance);
        if (!q) return TValue();
        if (m == L"INPUTDATA") {
            TfsXMLDocument* d = q->InputData();
            // A missing document reaches the script as an object value with handle 0, not as an
            // empty value.
            return d ? Obj(d, c) : TValue::Object(0);
        }
        if (m == L"EDITSQL") {
            q->EditSQL(c.StrArg(0), ParamOrDefaultV(c, 1, TValue::Str(TUView())).AsWStr());
            return TValue();
        }
        if (m == L"EDITOBJECT") return TValue::Int(q->EditObject(c.StrArg(0), c.StrArg(1), c.BoolArg(2)));
        if (m == L"RELOADINPUTDATA") {
            q->ReloadInputData();
            return TValue();
        }
    }
    return TValue();
}

} // namespace ExtIntfFS

// ------------------------------------------------------------------------------------------

TexScript::~TexScript() {
    for (auto& o : FResObjects) fsForgetObject(o.get());
    FResObjects.clear();
}

// The script owns resObj from here on. An object whose class has no script class variable is
// declared as TObject.
void TexScript::AddResObj(const std::wstring& resName, TObject* resObj) {
    FResObjects.emplace_back(resObj);
    TValue v = fsObjectValue(resObj);
    TfsClassVariable* cls = fsObjectClass(v);
    AddVariable(resName, cls ? cls->Name() : L"TObject", v);
}

// The base is cleared first, while the resource objects its variables refer to still exist. Only
// then are their handles forgotten and the objects freed.
void TexScript::Clear() {
    TfsScript::Clear();
    for (auto& o : FResObjects) fsForgetObject(o.get());
    FResObjects.clear();
}

namespace {

// Holds the script and the components of a run without any window. SetScript replaces, and so
// destroys, a script set before.
class TPlainRunForm : public TComponent, public IRunForm {
public:
    explicit TPlainRunForm(TComponent* owner) : TComponent(owner) {}
    ~TPlainRunForm() override {
        // The components go while the script is still alive. Left to the language, the FScript
        // member would be destroyed before the TComponent base got to its components.
        DestroyComponents();
        FScript.reset();
    }
    // the form is the parent of the controls it owns (a plain component is of none)
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override {
        // Children are listed only when the form itself is the root. A component with another
        // parent is skipped here, since it belongs under that parent.
        if (root != this) return;
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->GetParentComponent() || c->GetParentComponent() == this) proc(c);
        }
    }
    TComponent& Component() override { return *this; }
    TexScript* Script() const override { return FScript.get(); }
    void SetScript(std::unique_ptr<TexScript> s) override { FScript = std::move(s); }
    bool Shown() override { return false; }

private:
    std::unique_ptr<TexScript> FScript;
};

TRunFormFactory& Factory() {
    static TRunFormFactory f;
    return f;
}

} // namespace

// Installs the new factory and hands back the one before, so a caller can restore it later. An
// empty factory makes CreateRunForm fall back to the plain form.
TRunFormFactory SetRunFormFactory(TRunFormFactory factory) { return std::exchange(Factory(), std::move(factory)); }
IRunForm* CreateRunForm(TComponent* owner) { return Factory() ? Factory()(owner) : CreatePlainRunForm(owner); }
IRunForm* CreatePlainRunForm(TComponent* owner) { return new TPlainRunForm(owner); }

std::wstring& ExtensionsDir() {
    static std::wstring d;
    return d;
}

namespace {
// The folder and the name joined as the platform does, without the process's current folder.
std::wstring Expand(const std::wstring& raw) {
    namespace fsys = std::filesystem;
#ifdef _WIN32
    const std::wstring& name = raw;
#else
    // extensions are written for Windows: a backslash of a uses clause is a separator here too
    std::wstring name = raw;
    std::replace(name.begin(), name.end(), L'\\', L'/');
#endif
    fsys::path p(name);
    if (!p.is_absolute()) {
#ifdef _WIN32
        // "\x" and "C:x" are not relative to the extensions folder either
        if (!name.empty() && (name[0] == L'\\' || name[0] == L'/'))
            p = fsys::path(ExtensionsDir()).root_name() / p;
        else
#endif
            p = fsys::path(ExtensionsDir()) / p;
    }
    // "." and ".." are resolved in the text alone, without looking at the disk. With the folder
    // /ext, the name sub\..\MyUnit becomes /ext/MyUnit where the backslash was turned into a slash
    // above.
    return p.lexically_normal().wstring();
}
} // namespace

std::wstring GetExtFileName(const std::wstring& name) { return Expand(name); }

std::wstring GetUnitFileName(const std::wstring& name) {
    std::wstring r = Expand(name);
    if (!EndsText(r, L".pas")) r += L".pas";
    return r;
}

std::wstring GetUnitNameOfFile(const std::wstring& path) {
    const std::wstring& dir = ExtensionsDir();
    // The strictly longer path keeps the substr start below within range. One character is skipped
    // for the separator, so ExtensionsDir must not end in one. With C:\Ext, the path
    // C:\Ext\sub\MyUnit.pas leaves sub\MyUnit.pas, and cutting four characters gives sub\MyUnit. A
    // rest shorter than four characters gives an empty name.
    if (path.size() > dir.size() && EqualText(path.substr(0, dir.size()), dir)) {
        std::wstring rest = path.substr(dir.size() + 1);
        return rest.size() >= 4 ? rest.substr(0, rest.size() - 4) : std::wstring();
    }
    std::size_t dot = path.find_last_of(L'.');
    return dot == std::wstring::npos ? path : path.substr(0, dot);
}

namespace {

// When AddClassByTypeInfo returns null, the class already known under that name is used.
// DeclareScriptApi uses the result without a test, so one of the two must succeed.
TfsClassVariable* RegisterApiClass(TfsScript& g, const TClassInfo& cls) {
    TfsClassVariable* c = AddClassByTypeInfo(g, cls);
    return c ? c : g.FindClass(cls.Name());
}

// A class comes before the API classes whose declarations name it: columns before tables, and
// parsers and tables before connections. Default values written in these declarations are repeated
// in CallMethod through ParamOrDefaultV, so the two must be changed together.
void DeclareScriptApi(TfsScript& g) {
    using namespace ExtIntfFS;
    auto& a = Api();
    TfsHandler h = &TAPIHandler::CallMethod;
    RegisterApiClass(g, ExtIntfFS::TCommandContext::StaticClass());
    RegisterApiClass(g, ExtIntfFS::TDataColumn::StaticClass());
    a.parser = RegisterApiClass(g, TSQLParser::StaticClass());
    a.parser->AddMethod(L"function GetToken: string", h);
    a.parser->AddMethod(L"function GetFragment(AStartPos: integer = 0; AEndPos: integer = -1): string", h);
    a.parser->AddMethod(L"function GetViewBody: string", h);
    a.table = RegisterApiClass(g, ExtIntfFS::TDataTable::StaticClass());
    a.table->AddMethod(L"procedure Persist", h);
    a.table->AddIndexProperty(L"Columns", L"integer", L"TDataColumn", h, true);
    a.table->AddIndexProperty(L"Cells", L"integer, integer", L"Variant", h, true);
    a.conn = RegisterApiClass(g, ExtIntfFS::TSQLConnection::StaticClass());
    a.conn->AddIndexProperty(L"DataTables", L"integer", L"TDataTable", h, true);
    a.conn->AddMethod(L"function Execute(const SQL: string): Boolean", h);
    a.conn->AddMethod(L"procedure ExecuteInTarget(const SQL: string)", h);
    a.conn->AddMethod(L"function MakeAlterDDL(const ddl: string; isOraPack: Boolean = false): string", h);
    a.conn->AddMethod(L"function ParseSQL(const sql: string; SkipComments: Boolean = true): TSQLParser", h);
    a.scriv = RegisterApiClass(g, ExtIntfFS::TScrivlet::StaticClass());
    a.scriv->AddMethod(L"function NextToken: string", h);
    a.scriv->AddMethod(L"function PrevToken: string", h);
    // the caret as a TPoint object: X the column, Y the line
    a.scriv->AddProperty(
        L"CurPos", L"TPoint",
        [](TfsCall& c) -> TValue {
            auto* s = dynamic_cast<ExtIntfFS::TScrivlet*>(c.instance);
            if (!s) return TValue();
            TqvPoint p = s->CurPos();
            return MakeScriptPoint(c.script, p.X, p.Y);
        },
        [](TfsCall& c) -> TValue {
            auto* s = dynamic_cast<ExtIntfFS::TScrivlet*>(c.instance);
            int x, y;
            // x and y are set only when ReadScriptPoint succeeds, so the order of this test
            // matters. An argument that is no point leaves the caret where it was.
            if (s && ReadScriptPoint(c.Arg(0), x, y)) s->SetCurPos(TqvPoint{x, y});
            return TValue();
        });
    a.quorvane = RegisterApiClass(g, ExtIntfFS::TQuorvane::StaticClass());
    a.quorvane->AddMethod(L"function InputData: TfsXMLDocument", h);
    a.quorvane->AddMethod(L"procedure EditSQL(const sql: string; const docName: string = '')", h);
    a.quorvane->AddMethod(L"function EditObject(const objName, objType: string; isNew: Boolean): integer", h);
    a.quorvane->AddMethod(L"procedure ReloadInputData", h);
}

// Empty until SetPaletteRegistrar is called, which is why InitScriptApi tests it before calling
// it.
std::function<void(TfsScript&)>& PaletteRegistrar() {
    static std::function<void(TfsScript&)> p;
    return p;
}

} // namespace

void SetPaletteRegistrar(std::function<void(TfsScript&)> reg) { PaletteRegistrar() = std::move(reg); }

void InitScriptApi() {
    // An existing standard RTTI marks the work as done, so later calls return at once and a
    // palette registrar set after that is not used.
    if (StandardRTTI()) return;
    TfsScript& g = fsGlobalUnit();
    // the bridges first: a class registers the events whose type has one, once per process
    RegisterPortableBridges();
    if (PaletteRegistrar()) PaletteRegistrar()(g);
    CreateStandardRTTI(g);
    DeclareScriptApi(g);
}

// Either part may be missing: a null intf leaves out the host objects, a null form leaves out the
// form, Self and the components.
void AddScriptGlobals(TfsScript& script, TComponent* form, IqvExtenstionInterface* intf) {
    if (intf) {
        auto* q = new ExtIntfFS::TQuorvane(nullptr, intf);
        // The script takes ownership of the TQuorvane object. Connection and Context below belong
        // to that object, so they are only added by name and not adopted.
        script.AdoptObject(q);
        script.AddObject(L"Quorvane", q);
        if (q->Connection()) script.AddObject(L"Connection", q->Connection());
        if (q->Context()) script.AddObject(L"Context", q->Context());
    }
    if (form) {
        script.AddForm(form);
        // Self is declared with the type and value of the variable found under the form's name, so
        // both names reach the same form.
        TfsItem* self = script.FindOwnItem(form->Name());
        if (self) script.AddVariable(L"Self", self->typeName, self->value);
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent* c = form->Components(i);
            // A component without a name has nothing a script could call it by and is skipped.
            if (!c->Name().empty()) script.AddObject(c->Name(), c);
        }
    }
}

} // namespace qv
