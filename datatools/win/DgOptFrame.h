// The embeddable frames of the data tools: the run options of a project (group boxes
// "Control", "Format" and "Log") and the settings of a results mail. Neither keeps data of its
// own: the owner fills the controls and reads them back (the mapping is datatools/DgOptions.h).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "datatools/DgOptions.h"
#include "exec/export/CodePages.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TfrmDGOptions : public TPanel {
    QV_CLASS(TfrmDGOptions, TPanel)
public:
    explicit TfrmDGOptions(TComponent* owner);

    TGroupBox* gbControl = nullptr;
    TGroupBox* gbFormat = nullptr;
    TGroupBox* gbLog = nullptr;
    TCheckBox* chbCommit = nullptr;
    TComboBox* cbBatchRows = nullptr;
    TLabel* lblRows = nullptr;
    TCheckBox* chbStopProc = nullptr;
    TComboBox* cbErrStop = nullptr;
    TLabel* lblCreateTables = nullptr;
    TComboBox* cbCreateTbls = nullptr;
    TCheckBox* chbDisTrg = nullptr;
    TCheckBox* chbDisCon = nullptr;
    TLabel* lblInsKind = nullptr;
    TComboBox* cbInsKind = nullptr;
    TLabel* lblSqlSize = nullptr;
    TComboBox* cbSQLSize = nullptr;
    TLabel* lblKb = nullptr;
    TLabel* lblDateFormat = nullptr;
    TComboBox* cbDateFormat = nullptr;
    TLabel* lblTimeFormat = nullptr;
    TComboBox* cbTimeFormat = nullptr;
    TLabel* lblCodePage = nullptr;
    TComboBox* cbCodePage = nullptr;
    TCheckBox* chbSaveLog = nullptr;
    TComboBox* cbFile = nullptr;
    TButton* btnBrowse = nullptr;

    // Set by every change the user makes; SetProjectOptions clears it.
    bool FModified = false;
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    // Shows the project's options, applies the enabling rules, clears Modified.
    void SetProjectOptions(const TdgProject& p);
    // Writes every field back; Modified stays.
    void GetProjectOptions(TdgProject& p) const;
    TDgOptionsView View() const;
    void EnableControls();

protected:
    void CreateWnd() override;

private:
    void Changed() { FModified = true; }
    std::vector<TCodePageItem> FPages;
    bool FLoading = false;
};

class TfrmEmail : public TPanel {
    QV_CLASS(TfrmEmail, TPanel)
public:
    explicit TfrmEmail(TComponent* owner);
    TLabel* lblFrom = nullptr;
    TLabel* lblTo = nullptr;
    TLabel* lblHost = nullptr;
    TLabel* lblPort = nullptr;
    TLabel* lblUser = nullptr;
    TLabel* lblPassword = nullptr;
    TEdit* edMailFrom = nullptr;
    TEdit* edMailTo = nullptr;
    TEdit* edHost = nullptr;
    TEdit* edPort = nullptr;
    TCheckBox* chbAuth = nullptr;
    TEdit* edUser = nullptr;
    TEdit* edPassword = nullptr; // its characters shown as "*"
    // OnChange (the control's own) is raised by every change of an edit and by a click on
    // "Requires Authentication".
    // The user and password controls are enabled exactly while authentication is checked.
    void EnableControls();
    void SetSettings(const TEmailSettings& s);
    TEmailSettings Settings() const;
    // Places the frame at (x, y) with width w (at least 260), its edits widened or narrowed.
    void FitBounds(int x, int y, int w);
};

} // namespace qv
