#include "extensions/DDLWrapper.h"

#include "extensions/StdLib.h"
#include "script/ScriptValue.h"

namespace qv {

TDDLWrapperModel::TDDLWrapperModel(const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf, bool allowCreate)
    : FSqlFunc(sqlFunc), FQVIntf(intf), FAllowCreate(allowCreate) {}

bool TDDLWrapperModel::ComposeSql(std::wstring& sql) {
    ScriptMessageShown = false;
    sql = FSqlFunc.script->CallRoutine(FSqlFunc, nullptr, 0).AsWStr();
    return !ScriptMessageShown;
}

std::wstring TDDLWrapperModel::RefreshSql() {
    std::wstring sql;
    return ComposeSql(sql) ? sql : std::wstring();
}

bool TDDLWrapperModel::HasConnection() const {
    if (!FQVIntf) return false;
    TIntf<IqvConnection> c;
    FQVIntf->GetConnection(c.out());
    return bool(c);
}

bool TDDLWrapperModel::IsCreate() const {
    if (!FQVIntf) return false;
    TIntf<IqvContextInfo> ctx;
    FQVIntf->GetContext(ctx.out());
    return ctx && ctx->GetIsCreate();
}

int TDDLWrapperModel::DbType() const {
    if (!FQVIntf) return -1;
    TIntf<IqvConnection> c;
    FQVIntf->GetConnection(c.out());
    return c ? c->GetDBType() : -1;
}

std::wstring TDDLWrapperModel::SetCreate(bool on) {
    if (FQVIntf) {
        TIntf<IqvContextInfo> ctx;
        FQVIntf->GetContext(ctx.out());
        if (ctx) ctx->SetIsCreate(on);
    }
    return RefreshSql();
}

TDDLWrapperModel::TSaveResult TDDLWrapperModel::Save(std::wstring& message) {
    message.clear();
    std::wstring sql;
    if (!ComposeSql(sql)) return srNotComposed;
    if (sql.empty()) {
        message = kNoChangesText;
        return srNoChanges;
    }
    TIntf<IqvConnection> c;
    if (FQVIntf) FQVIntf->GetConnection(c.out());
    if (!c) {
        // no connection to run it on: nothing is tried, the dialog stays
        message = std::wstring(kNotSavedText) + L"There is no database connection.";
        return srNoConnection;
    }
    FWasExec = true;
    if (c->Execute(fs::ToU(sql).c_str())) return srSaved;
    message = std::wstring(kNotSavedText) + fs::FromU(std::u16string_view(c->GetLastError()));
    return srFailed;
}

bool TDDLWrapperModel::ScriptText(std::wstring& sql, std::wstring& message) {
    message.clear();
    if (!ComposeSql(sql)) return false;
    if (sql.empty()) {
        message = kNoChangesText;
        return false;
    }
    return true;
}

void TDDLWrapperModel::OpenInEditor(const std::wstring& sql) {
    if (FQVIntf) FQVIntf->EditSQL(fs::ToU(sql).c_str(), u"");
}

} // namespace qv
