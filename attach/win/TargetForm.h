// "Modify Target Options": the modal tool window in which the user adjusts the preferences of
// the kind of target the current editor window belongs to.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "attach/TargetOptions.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TTargetPref;
class TQvLogo;

class TfmTarget : public TBaseForm {
    QV_CLASS(TfmTarget, TBaseForm)
public:
    // The preferences variable and the editor window are kept for the form's life.
    TfmTarget(TTargetPref*& pref, HWND editor);
    ~TfmTarget() override;

    TPageControl* pcMain = nullptr;
    TTabSheet *tsOptions = nullptr, *tsAdvanced = nullptr;
    TComboBox *cbQuorvane = nullptr, *cbSqlRefer = nullptr, *cbFormat = nullptr, *cbSnips = nullptr,
              *cbRfRules = nullptr;
    TPanel* TrgValues = nullptr;
    std::vector<TWinControl*> valueCtrls; // one per row of the grid
    TQvLogo* imgQV = nullptr;
    TButton *btnOk = nullptr, *btnCancel = nullptr;
    TLabel* lblWarning = nullptr;

    void FormCreate();
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void btnOkClick(TObject* sender);
    void btnCancelClick(TObject* sender);
    void cbQuorvaneSelect(TObject* sender);
    TTargetOptionsModel& Model() { return *model_; }

private:
    TTargetPref*& pref_;
    HWND editor_;
    std::unique_ptr<TTargetOptionsModel> model_;
    void InitPickList(int row);
    void FillDependentLists();
    void ShowChoices();
    void ReadRows();
};

// 0 without showing when the dialog is already open; else its modal result (1 OK, 2 Cancel).
// On OK pref may now point at a copy (Scope "Current Window").
int ShowTargetForm(TTargetPref*& pref, HWND editor);
// The open dialog, nullptr when none (tests drive it).
TfmTarget* TargetFormInstance();
// The dialog without its modal loop (shown, not modal), for tests and the render tool; nullptr
// when one is already open.
TfmTarget* CreateTargetForm(TTargetPref*& pref, HWND editor);

} // namespace qv
