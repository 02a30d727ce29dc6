/*
 * Implements the interfaces an extension run uses to reach its target: context, connection, result
 * tables, editor and the run object that hands them out. TQuorvane builds the connection and
 * editor over one shared target, and each getter adds a reference that the caller must release.
 * Objects start with a count of zero, so a new one has to be put in a TIntf or given an AddRef
 * before use. Execute fills the table list that GetDataTable reads, and each Execute starts by
 * emptying it. EditObject closes the circle: it resolves a name, builds a fresh context and run
 * object, and starts the matching dialog.
 */
#include "extensions/ExtIntf.h"

#include <cstring>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "extensions/ExtInputData.h"
#include "extensions/ExtManager.h"
#include "foundation/ConnInfoText.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "refactor/CodeReplacer.h"
#include "script/ScriptObjects.h"
#include "script/ScriptValue.h"
#include "script/ScriptXml.h"

namespace qv {

bool TqvGuid::operator==(const TqvGuid& o) const {
    return d1 == o.d1 && d2 == o.d2 && d3 == o.d3 && std::memcmp(d4, o.d4, 8) == 0;
}

const TqvGuid IID_IqvUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The six ids below differ only in their last byte, 01 to 06. QueryInterface compares against
// them, so callers holding an id depend on these exact values.
const TqvGuid IID_IqvContextInfo = {0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x01}};
const TqvGuid IID_IqvColumn = {0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x02}};
const TqvGuid IID_IqvTable = {0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x03}};
const TqvGuid IID_IqvConnection = {0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x04}};
const TqvGuid IID_IqvEditor = {0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x05}};
const TqvGuid IID_IqvExtenstionInterface = {
    0x5B3F0C21, 0x8E4D, 0x4A6F, {0x9C, 0x12, 0x3D, 0x7E, 0x51, 0xA0, 0x6B, 0x06}};

namespace {
// A function-local static is built on first use, so a provider can be registered even while other
// static objects are still being initialized.
TExtTargetProvider& Provider() {
    static TExtTargetProvider p;
    return p;
}
} // namespace

void SetExtTargetProvider(TExtTargetProvider provider) { Provider() = std::move(provider); }
std::shared_ptr<IExtTarget> ExtTargetOf(TCmdHost& host) { return Provider() ? Provider()(host) : nullptr; }

namespace ExtIntf {

template <class I>
const char16_t* TInterfaced<I>::Keep(std::u16string& buf, const std::wstring& s) {
    // The pointer leads into buf, so the next call that uses the same buffer invalidates it. A
    // caller that wants both the database and the schema name of a context must copy the first
    // before asking for the second.
    buf = fs::ToU(s);
    return buf.c_str();
}

namespace {
std::wstring W(const char16_t* s) { return s ? fs::FromU(std::u16string_view(s)) : std::wstring(); }
[[noreturn]] void IndexError(int64_t i) {
    throw fs::EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
}
} // namespace

// ---- context

TCommandContext::TCommandContext(const TAssistData& ad, const std::wstring& subName) {
    PCacheObject db = ad.pobj[1], sch = ad.pobj[2], obj = ad.pobj[3], sub = ad.pobj[4];
    if (db && !EqualText(db->name(), L"noDB")) FDBName = db->name();
    if (sch && !EqualText(sch->name(), L"noSchema")) FSchemaName = sch->name();
    if (obj) FObjectName = obj->name();
    FSubName = sub ? sub->name() : subName;
    // Type and id come from the deepest object present among object, schema and database. A
    // sub-object sets only FSubName, and an object without a raw row gets id 0.
    for (PCacheObject o : {obj, sch, db})
        if (o) {
            FObjType = int32_t(o->OType());
            FObjID = o->raw ? o->raw->objId : 0;
            break;
        }
}

TCommandContext* TCommandContext::CreateNew(const std::wstring& db, const std::wstring& sch, const std::wstring& obj,
                                            const std::wstring& sub, int objType, int objId) {
    auto* c = new TCommandContext();
    c->FDBName = db;
    c->FSchemaName = sch;
    c->FObjectName = obj;
    c->FSubName = sub;
    c->FObjType = objType;
    c->FObjID = objId;
    return c;
}

// ---- tables

TDataColumn::TDataColumn(TDataTable* table, int index) : FTable(table), FColIdx(index) { FTable->AddRef(); }
// Gives back the reference taken in the constructor; if this column was the last holder, the table
// is freed here.
TDataColumn::~TDataColumn() { FTable->Release(); }
const char16_t* TDataColumn::GetDataType() { return Keep(FBuf, FTable->Data().cols[std::size_t(FColIdx)].typeName); }
int32_t TDataColumn::GetLength() {
    const TDescRec& d = FTable->Data().cols[std::size_t(FColIdx)];
    // A colLen of 0 falls back to colSize.
    return d.colLen ? d.colLen : d.colSize;
}
const char16_t* TDataColumn::GetName() { return Keep(FBuf, FTable->Data().cols[std::size_t(FColIdx)].colName); }

TDataTable::TDataTable(std::unique_ptr<TTableData> data) : FData(std::move(data)) {}
TDataTable::~TDataTable() = default;
const char16_t* TDataTable::GetAsString() { return Keep(FBuf, FData->GetAsString(true)); }
void TDataTable::GetCell(int32_t col, int32_t row, TVariant* out) {
    // Valid indexes run from 0 to the count minus one. Both checks come before the write, so out
    // is left untouched when one throws.
    if (col < 0 || col >= int32_t(FData->cols.size()))
        throw fs::EScriptError(L"Column index " + std::to_wstring(col) + L" is out of bounds.", L"ERangeError");
    if (row < 0 || row >= FData->RowsCnt())
        throw fs::EScriptError(L"Row index " + std::to_wstring(row) + L" is out of bounds.", L"ERangeError");
    *out = FData->GetCellValue(col, row, false);
}
int32_t TDataTable::GetColCount() { return int32_t(FData->cols.size()); }
int32_t TDataTable::GetRowCount() { return FData->RowsCnt(); }
void TDataTable::GetColumn(int32_t index, IqvColumn** out) {
    // a column outside the table is refused here, not read past its description later
    if (index < 0 || index >= int32_t(FData->cols.size())) IndexError(index);
    *out = new TDataColumn(this, index);
    (*out)->AddRef();
}

// ---- connection

namespace {
// Looked up again on each call instead of being stored, so the answer follows the target's present
// assistant. Null means no target, no assistant or no manager, and the callers turn it into 0 or
// empty text.
TDBManager* Dbm(const std::shared_ptr<IExtTarget>& t) {
    TAssistManager* am = t ? t->AssistMng() : nullptr;
    return am ? am->dbm.get() : nullptr;
}
} // namespace

int32_t TSQLConnection::GetDBType() {
    TDBManager* d = Dbm(FRefTarget);
    return d ? int32_t(d->dbType) : 0;
}
int32_t TSQLConnection::GetDCType() {
    TDBManager* d = Dbm(FRefTarget);
    return d ? int32_t(d->dcType) : 0;
}
void TSQLConnection::GetDataTable(int32_t index, IqvTable** out) {
    // The reference added below lets a caller keep a table after the next Execute has emptied the
    // list.
    if (index < 0 || index >= int32_t(FTables.size())) IndexError(index);
    *out = FTables[std::size_t(index)].get();
    (*out)->AddRef();
}
const char16_t* TSQLConnection::GetLastError() {
    TDBManager* d = Dbm(FRefTarget);
    FStrBuf = fs::ToU(d ? d->lastError : std::wstring());
    return FStrBuf.c_str();
}
uint32_t TSQLConnection::GetServerVsn() {
    TDBManager* d = Dbm(FRefTarget);
    return d ? d->ServerVsn : 0;
}

bool TSQLConnection::Execute(const char16_t* sql) {
    // Done before the connection is tried, so a failed Execute leaves no tables of an earlier one
    // behind.
    FTables.clear();
    TAssistManager* am = FRefTarget ? FRefTarget->AssistMng() : nullptr;
    if (!am || !FRefTarget->DbConnect() || !am->dbm) return false;
    // Clears the busy state on every way out, including an exception thrown by the script. It is
    // declared before Busy(true), so it covers that call too.
    struct TBusy {
        IExtTarget* t;
        ~TBusy() { t->Busy(false); }
    } busy{FRefTarget.get()};
    FRefTarget->Busy(true);
    return ExecScript(*am->dbm, W(sql), FRefTarget->BatchDelim(), [this](std::unique_ptr<TTableData>& t) {
        // Takes the data over from the caller's pointer, which is left null.
        TIntf<IqvTable> table(new TDataTable(std::move(t)));
        FTables.push_back(std::move(table));
        return true;
    });
}

void TSQLConnection::ExecuteInTarget(const char16_t* sql) {
    if (!FRefTarget || !FRefTarget->AssistMng() || !FRefTarget->DbConnect()) return;
    FRefTarget->ExecuteInTarget(W(sql));
}

const char16_t* TSQLConnection::MakeAlterDDL(const char16_t* ddl, bool isOraPack) {
    TDBManager* d = Dbm(FRefTarget);
    FStrBuf = fs::ToU(d ? MakeAlterCode(W(ddl), d->dbType, isOraPack) : std::wstring());
    return FStrBuf.c_str();
}

// ---- editor

TqvPoint TScrivlet::GetCurPos() {
    TqvPoint p;
    if (!FEditor || !FEditor->ec) return p;
    // Reading the position also stores it in FToken, the token that NextToken and PrevToken work
    // from.
    FEditor->ec->GetCurSel(&FToken.pos);
    p.X = FToken.pos.sPos;
    p.Y = FToken.pos.sLine;
    return p;
}

void TScrivlet::SetCurPos(TqvPoint v) {
    if (!FEditor || !FEditor->ec) return;
    // Start and end are set alike, which leaves a caret and no selection. As FToken is changed,
    // the next token call starts from here; SetCurSel gets a copy, so it can't alter FToken.
    FToken.pos.sPos = FToken.pos.ePos = v.X;
    FToken.pos.sLine = FToken.pos.eLine = v.Y;
    TEditPos p = FToken.pos;
    FEditor->ec->SetCurSel(&p);
}

const char16_t* TScrivlet::GetLine() {
    std::wstring s;
    if (FEditor && FEditor->ec) {
        TEditCtrl& ec = *FEditor->ec;
        TEditPos p;
        ec.GetCurSel(&p);
        ec.GetLine(&p);
        // The line's text begins two characters into the buffer. The size test keeps that offset
        // inside it, and an empty line gives an empty string.
        if (ec.line.len > 0 && ec.line.txt.size() > 2) s.assign(ec.line.txt.data() + 2, std::size_t(ec.line.len));
    }
    return Keep(FBuf, s);
}

const char16_t* TScrivlet::GetText() { return Keep(FBuf, FEditor && FEditor->ec ? FEditor->ec->GetText() : L""); }

const char16_t* TScrivlet::GetSelText() {
    std::wstring s;
    if (FEditor && FEditor->ec) {
        // A local position is used so that asking for the selection doesn't move the token walk.
        TEditPos p;
        FEditor->ec->GetCurSel(&p);
        s = FEditor->ec->GetSelText(p);
    }
    return Keep(FBuf, s);
}

void TScrivlet::SetSelText(const char16_t* value) {
    if (FEditor && FEditor->ec) FEditor->ec->PutText(W(value).c_str());
}

const char16_t* TScrivlet::NextToken() {
    std::wstring s;
    if (FEditor) {
        // FToken keeps its place between calls, so repeated calls walk on from token to token, and
        // PrevToken shares that place. An empty result means no token was found.
        TKwType k = FEditor->GetKwR(FToken, kwNone, true, false);
        if (k != kwNone) s = FToken.Text();
    }
    return Keep(FBuf, s);
}

const char16_t* TScrivlet::PrevToken() {
    std::wstring s;
    if (FEditor) {
        TKwType k = FEditor->GetKwL(FToken, kwNone, true);
        if (k != kwNone) s = FToken.Text();
    }
    return Keep(FBuf, s);
}

// ---- the run's object

TQuorvane::TQuorvane(std::shared_ptr<IExtTarget> target, IqvContextInfo* ctx, std::unique_ptr<TfsXMLDocument> xmlData)
    : FTarget(std::move(target)), FContext(ctx), FXmlData(std::move(xmlData)) {
    // FTarget is used here because the target parameter has already been moved from.
    FConnection = TIntf<IqvConnection>(new TSQLConnection(FTarget));
    FEditor = TIntf<IqvEditor>(new TScrivlet(FTarget, FTarget ? FTarget->EditMng() : nullptr));
}

TQuorvane::~TQuorvane() = default;

void TQuorvane::GetEditor(IqvEditor** out) {
    *out = FEditor.get();
    if (*out) (*out)->AddRef();
}
void TQuorvane::GetConnection(IqvConnection** out) {
    *out = FConnection.get();
    if (*out) (*out)->AddRef();
}
void TQuorvane::GetContext(IqvContextInfo** out) {
    *out = FContext.get();
    if (*out) (*out)->AddRef();
}

void TQuorvane::GetInputData(TObject** out) {
    *out = nullptr;
    // The document passed to the constructor can be handed out once. After that, or when there was
    // none, each call builds a new one from the context; out is already null if building throws.
    if (FXmlData) {
        *out = FXmlData.release();
        return;
    }
    if (!FContext || !FTarget) return;
    *out = BuildInputData(*FTarget, *FContext.get()).release();
}

std::wstring EditSqlDocName(const std::wstring& objectName) {
    return MakeStampedFileName(L"sql", objectName.empty() ? std::wstring(L"ddl") : objectName);
}

std::wstring ConnInfoWithoutSecrets(const std::wstring& connInfo) {
    TConnInfo in = TConnInfo::Parse(connInfo), out;
    // The text is rebuilt from its parsed pairs, leaving out the two password keys.
    for (auto& [k, v] : in.Pairs())
        if (!EqualText(k, L"PWD") && !EqualText(k, L"PASSWORD")) out.Add(k, v);
    return out.Text();
}

std::wstring RedactSqlLiterals(const std::wstring& sql) {
    std::wstring r;
    bool in = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        wchar_t c = sql[i];
        if (c == L'\'') {
            // A doubled quote inside a literal is an escaped quote, so both characters are skipped
            // and the literal goes on: n='O''Hara' AND x=1 becomes n='...' AND x=1. An empty
            // literal also becomes '...', and one that is never closed hides the rest of the text.
            if (in && i + 1 < sql.size() && sql[i + 1] == L'\'') {
                ++i;
                continue;
            }
            in = !in;
            r += c;
            if (in) r += L"...";
            continue;
        }
        if (!in) r += c;
    }
    return r;
}

void TQuorvane::EditSQL(const char16_t* sql, const char16_t* docName) {
    if (!FTarget) return;
    std::wstring doc = W(docName), db;
    // Each context text is turned into a wstring at once, as the context's getters share one
    // buffer.
    if (doc.empty()) doc = EditSqlDocName(FContext ? W(FContext->GetObjectName()) : std::wstring());
    if (FContext) db = W(FContext->GetDBName());
    // the connection text carries no password: it may be kept with the document
    FTarget->OpenNewFile(W(sql), doc, db, ConnInfoWithoutSecrets(FTarget->ConnInfo(db)));
}

int32_t TQuorvane::EditObject(const char16_t* objName, const char16_t* objType, bool isNew) {
    TAssistManager* am = FTarget ? FTarget->AssistMng() : nullptr;
    TDBManager* dbm = am ? am->dbm.get() : nullptr;
    if (!dbm) return -1; // no assistant: no dialog for the type can be known
    TScriptDlgType kind = isNew ? dtCreate : dtAlter;
    std::vector<TUnitInfo*> units;
    // The type is looked up before the name is checked, so an unknown type gives -1 even with a
    // bad name; -2 is for an empty name or one with more than four parts.
    ExtensionManager().GetCommands(int(dbm->dbType), dbm->ServerVsn, W(objType), L"-", kind, units);
    if (units.empty()) return -1;
    std::wstring name = W(objName);
    if (name.empty()) return -2;
    TStringArr parts = SplitQualName(name, true);
    if (parts.size() > 4) return -2;
    std::wstring lookup = name;
    // The level is the index of the last part, so "db.schema.table" gives 2.
    int level = int(parts.size()) - 1;
    // The fourth part names a sub-object and is left out of the lookup. An empty part keeps its
    // dot, so "db..t.c" is looked up as "db..t", with the names delimited for the database kind.
    if (parts.size() == 4) {
        lookup.clear();
        for (std::size_t i = 0; i < 3; ++i) {
            if (i) lookup += L".";
            if (!parts[i].empty()) lookup += DelimName(parts[i], dbm->dbType);
        }
        level = 2;
    }
    // Type and id stay 0 when nothing is found, and the dialog still runs, as it must for an
    // object that doesn't exist yet.
    int objTypeN = 0, objId = 0;
    TAssistData ad;
    if (am->InitAssistData(ad) && am->FindObject(lookup, ad, 0, level)) {
        for (PCacheObject o : {ad.pobj[3], ad.pobj[2], ad.pobj[1]})
            if (o) {
                objTypeN = int(o->OType());
                objId = o->raw ? o->raw->objId : 0;
                break;
            }
    }
    while (parts.size() < 4) parts.push_back(L"");
    // With two-part naming the parts move up one place: "main.users.id" gives schema main, object
    // users and sub-object id, with no database, and a fourth part is dropped.
    TIntf<IqvContextInfo> ctx(
        IsTwoPartNaming(dbm->dbType)
            ? TCommandContext::CreateNew(L"", parts[0], parts[1], parts[2], objTypeN, objId)
            : TCommandContext::CreateNew(parts[0], parts[1], parts[2], parts[3], objTypeN, objId));
    ctx->SetIsCreate(isNew);
    // No document is passed, so GetInputData builds one from ctx when the dialog asks. The run
    // object takes its own references to the context and target.
    TIntf<IqvExtenstionInterface> q(new TQuorvane(FTarget, ctx.get(), nullptr));
    return ExtensionManager().RunUnit(q.get(), units[0], true);
}

void TQuorvane::AttachEditorWindow(void* wnd) {
    if (FTarget) FTarget->AttachEditorWindow(wnd);
}

} // namespace ExtIntf
} // namespace qv
