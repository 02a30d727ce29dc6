// The base of the product's forms inside host processes: its own task-bar button, no help on
// F1, a process-wide list of live forms, and its placement and list-view columns remembered
// between runs in the per-user forms file (ui/FormState.h). Placement follows the monitors'
// work areas wherever the monitors stand.
#pragma once
#include "ui/FormState.h"
#include "ui/vcl/win/Vcl.h"

#include <memory>

namespace qv {

// FSaveState bits.
constexpr unsigned bfSaveState = 1;       // load the state on first show, save it on close
constexpr unsigned bfCenterOnMonitor = 2; // centre on the monitor under the mouse on every show

class TBaseForm : public TForm {
    QV_CLASS(TBaseForm, TForm)
public:
    explicit TBaseForm(TComponent* owner);
    ~TBaseForm() override;

    // The common set-up of a product form: options, the caller's form variable (set to this),
    // the caption (empty empties it), grip splitters for its plain ones, the live list,
    // drop-down lists drawn by the owner.
    void InitForm(TBaseForm** formVar, const std::wstring& caption, unsigned options);
    // The common close handling: action := caFree, the form variable cleared, the state saved,
    // the form leaves the live list.
    void CloseForm(TCloseAction& action);
    // Only when bfSaveState is set and the state was loaded; errors are ignored.
    void SaveFormState();

    virtual void SaveState(TIniFile& ini);
    virtual void LoadState(const TIniFile& ini);
    // What a tool form tells the Task Manager of itself: the command of its kind (0: it is not
    // listed), its connection-info text and its file.
    struct TToolInfo {
        int cmd = 0;
        std::wstring connInfo, fileName;
    };
    virtual TToolInfo GetToolInfo() { return {}; }

    void CenterOnMonitor();
    void MoveToCursor();

    unsigned FSaveState = 0;
    bool FIsLoaded = false;
    TBaseForm** fmVar = nullptr;

protected:
    void CreateParams(TCreateParams& p) override;
    void DoShow() override;
    void WndProc(TMessage& m) override;

private:
    TFormState CurrentState() const;
};

// The monitors of the desktop with their work areas, in the system's order.
std::vector<TMonitorArea> DesktopMonitors();
// The forms file: GetIniFile() unless set (tests and hosts with their own folder); empty resets.
const std::wstring& FormsIniFileName();
void SetFormsIniFileName(const std::wstring& name);
std::unique_ptr<TIniFile> OpenFormsIni();

bool IsFormAlive(const TBaseForm* form);
// The live forms, oldest first.
const std::vector<TBaseForm*>& BaseForms();
// Takes a form off the live list without touching it (a form whose closing failed).
void DropLiveForm(const TBaseForm* form);
// Set while the host closes every product form: a form that asks whether to save its changes
// then offers no Cancel.
extern bool ClosingAllForms;
// Every drop-down-list combo box owned by c (and by what it owns) becomes owner-draw fixed.
void AdjustComboBoxes(TComponent* c);
// The text to the top of the combo box's items (moved when present); with select item 0 is
// selected. Nothing for an empty text.
void PutComboTextFirst(TComboBox* combo, const std::wstring& text, bool select);
void SetChildrenEnabled(TWinControl* container, bool enabled);

} // namespace qv
