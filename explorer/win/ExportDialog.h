// The modal export dialog of the three export commands (table data, data script, object
// DDL): the object tree with check boxes on the "Objects" page, the output and its options on
// "Export Options". Its rules are exec/export/ExportDialogModel; this window shows the model's
// state and hands it the user's changes. It lives in explorer because it embeds the object
// tree frame, which exec may not reach.
#pragma once
#include <string>
#include <vector>

#include "db/ExportFormat.h"
#include "exec/export/CodePages.h"
#include "exec/export/ExportDialogModel.h"
#include "explorer/win/DbTreeFrame.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;

// A list of the database kinds in TDbType order, each drawn with the picture of its kind.
class TDbKindCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;
};

class TfmExport : public TBaseForm {
    QV_CLASS(TfmExport, TBaseForm)
public:
    explicit TfmExport(TComponent* owner);
    ~TfmExport() override;

    TPageControl* pcMain;
    TTabSheet *tsObjects, *tsOptions;
    TfrmDBTree* fmSelObjs;
    TLabel* lblCount;
    TButton *btnExport, *btnCancel;
    TGroupBox *gbOutput, *gbDateTime, *gbFormat, *gbBinary, *gbControl;
    TLabel *lblOutputFile, *lblFileFormat, *lblCodePage;
    TComboBox *cbFile, *cbFileFormat, *cbCodePage;
    TButton* btnBrowse;
    TCheckBox *cbSaveLog, *cbOutCode, *cbSaveSingle;
    TComboBox *cbDateFormat, *cbTimeFormat, *cbValueSeparator, *cbValueDelimiter;
    TCheckBox* chbIncHeaders;
    TEdit* edNullValue;
    TRadioButton *rbAsNull, *rbAsHex;
    TCheckBox *cbInsertBatch, *cbAddComments;
    TComboBox *cbBatchRows, *cbDestDB; // cbDestDB a TDbKindCombo

    int expCmd = 0;
    // Builds the controls for the command over the settings; the tree is bound by Run.
    void Setup(int cmd, const TExportFormat& fmt, const std::wstring& objName);
    const TExportDialogModel& Model() const { return *model_; }
    // The tree's checks changed (SelCountChanged).
    void SelCountChanged();

private:
    void ShowState();
    void ReadControls();
    void FormCloseQuery(bool& canClose);
    void BrowseClick();
    std::unique_ptr<TExportDialogModel> model_;
    std::vector<TCodePageItem> codePages_;
    bool showing_ = false; // ShowState is writing the controls: their events are not the user's
};

// The dialog open now (tests drive it), or null.
TfmExport* OpenExportDialog();

// Runs the dialog for cmd on am's connection, preselecting objName (a comma list with "*"
// wildcards) of kind objType. On OK: fmt edited, the checked objects appended to objects, the
// output file or folder returned (empty for a code pane). On cancel: nothing changes, "".
std::wstring ExecExportDialog(TAssistManager& am, std::vector<std::wstring>& objects, const std::wstring& objName,
                              int cmd, TObjType objType, TExportFormat& fmt);
// Sets the completion manager's export dialog (ExportDialog) to this one and the code pages to
// the system's.
void InstallExportDialog();

} // namespace qv
