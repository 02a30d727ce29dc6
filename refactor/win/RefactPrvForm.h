// "Refactoring Code Preview": the modal dialog in which the user names the view or procedure an
// extraction creates, reviews and edits its code, saves it as a script or creates the object
// (the selection in the editor is then replaced by its call). One dialog per process; it owns
// the refactoring object while it is open.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "refactor/RefactUnit.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmRefactPreview : public TBaseForm {
    QV_CLASS(TfmRefactPreview, TBaseForm)
public:
    explicit TfmRefactPreview(TComponent* owner);
    ~TfmRefactPreview() override;

    TLabel* lbName = nullptr;
    TEdit* edName = nullptr;
    TLabel* lbCode = nullptr;
    HWND CodePreview = nullptr; // the syntax memo
    TPanel* Panel1 = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnSave = nullptr;
    std::unique_ptr<TRefactoringObj> rfObj;
    std::function<void()> onOk; // after a successful OK, before the dialog closes
    bool reviewOnly = false;

    std::wstring Code() const;
    void SetCode(const std::wstring& code);
    // The captions, the proposed name and its code.
    void Setup();
    // No name: the code alone is reviewed.
    void ReviewMode(const std::wstring& caption);
    void edNameChange();
    // Creates the object; true when it was created (the dialog then closes).
    bool btnOkClick();
    void btnSaveClick();
    void WndProc(TMessage& m) override;

private:
    void Layout();
};

// Shows the dialog modally for the object; false (the object freed) when one is open already.
bool ShowRefactPreview(std::unique_ptr<TRefactoringObj> obj);
// The dialog open now (tests drive it), else nullptr.
TfmRefactPreview* OpenRefactPreview();
// The same dialog without a name: the qualified text to review (and edit) before it replaces
// the editor's; true on OK with text set to the dialog's code.
bool ShowQualifyPreview(std::wstring& text, TDbType dbType, int changes);

// The refactoring commands in an editor: Qualify Object Names, Rename Local Variable, Extract
// View and Extract Procedure over the editor's context manager, the target's completion manager
// (am; null for the rename, which needs no connection) and its refactoring templates. ui's empty
// members are filled with the product's message boxes and prompt. False for other commands.
struct TRefactorCmdEnv {
    TEditManager* em = nullptr;
    TAssistManager* am = nullptr;
    TrfRulesPref* rules = nullptr;
    TQualifyType mode = qwNone;
    wchar_t addDelim = 0;
    std::wstring batchDelim;
    TRefactorUi ui;
};
bool RunRefactorCommand(int cmd, TRefactorCmdEnv env);

} // namespace qv
