// What the object dialog wrapper decides, apart from its window: composing the SQL of the
// extension's "ComposeSQL" (not used when the script showed a message meanwhile), Save running
// it on the connection, the create check box, the script menu's text and the dialog's result.
// The wrapper window (extensions/win/DDLWrapperForm) carries these out.
#pragma once
#include <string>

#include "extensions/ExtInterfaces.h"
#include "script/Script.h"

namespace qv {

constexpr const wchar_t* kNoChangesText = L"There are no changes that can be saved at this time.";
constexpr const wchar_t* kNotSavedText = L"Changes have not been saved due to errors.\r\n";
constexpr const wchar_t* kSqlFileFilter = L"SQL Files (*.sql, *.ddl)|*.sql;*.ddl|All Files (*.*)|*.*";

class TDDLWrapperModel {
public:
    TDDLWrapperModel(const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf, bool allowCreate);

    // The function's text; false when the script showed a message box meanwhile. Errors of
    // the script pass on.
    bool ComposeSql(std::wstring& sql);
    // The SQL page's text: the composed SQL, or empty when composing did not succeed.
    std::wstring RefreshSql();

    enum TSaveResult { srNotComposed, srNoChanges, srSaved, srFailed, srNoConnection };
    // Composes and runs the SQL; message: the warning or error text to show (its caption by the
    // result: "Warning" for srNoChanges, "Error" for srFailed).
    TSaveResult Save(std::wstring& message);
    // The text the script menu works on (save, copy, editor): false with message when there is none.
    bool ScriptText(std::wstring& sql, std::wstring& message);
    void OpenInEditor(const std::wstring& sql);

    bool HasConnection() const;
    // The check box "Create new object": shown for create-or-alter dialogs out of create mode.
    bool CreateBoxVisible() const { return FAllowCreate && !IsCreate(); }
    bool IsCreate() const;
    // Sets the context's create mode and composes again; the new SQL page text.
    std::wstring SetCreate(bool on);

    bool WasExec() const { return FWasExec; }
    // 1 after a successful Save, 2 when a Save tried the SQL, else 0.
    int Result(bool closedByOk) const { return closedByOk ? 1 : FWasExec ? 2 : 0; }
    int DbType() const;
    IqvExtenstionInterface* Intf() const { return FQVIntf.get(); }

private:
    TfsRoutineInfo FSqlFunc;
    TIntf<IqvExtenstionInterface> FQVIntf;
    bool FAllowCreate;
    bool FWasExec = false;
};

} // namespace qv
