// The modal frame of object dialogs: the extension's form as the "Definition" page (or its own
// page control's pages), an "SQL" page with what the unit's ComposeSQL makes of the form, Save
// that runs it on the connection, the script menu (to a file, the clipboard, an editor) and the
// create box of create-or-alter dialogs. The decisions are TDDLWrapperModel's.
#pragma once
#include <memory>

#include "extensions/DDLWrapper.h"
#include "extensions/win/ExtForms.h"

namespace qv {

class TExtDDLWrapperForm : public TForm {
    QV_CLASS(TExtDDLWrapperForm, TForm)
public:
    explicit TExtDDLWrapperForm(TComponent* owner);
    ~TExtDDLWrapperForm() override;

    // Wraps form and shows the dialog modally; 1 after a successful Save, 2 when it closed
    // otherwise after a Save tried its SQL, 0 otherwise. The form is freed with the dialog.
    static int Execute(TRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf, bool allowCreate);
    // The set-up of Execute without showing (tests show it themselves).
    void Wrap(TRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf, bool allowCreate);
    int Result() const { return FModel ? FModel->Result(ModalResult() == mrOk) : 0; }

    TImage* imgWizardLeft = nullptr;
    TPanel* lnWizardBevel = nullptr;
    TqvSyntaxMemo* DDLCode = nullptr;
    TButton* brnSave = nullptr;
    TButton* btnScript = nullptr;
    TButton* btnCancel = nullptr;
    TCheckBox* chbCreate = nullptr;
    TSaveDialog* dlgSaveDialog = nullptr;
    TPopupMenu* pmSave = nullptr;
    TPageControl* pcTabs = nullptr;
    TRunForm* FEmbForm = nullptr;

    void RefreshSql();
    void SaveClick();
    // tag 0 to a file, 1 to the clipboard, 2 to an editor
    void ScriptMenu(int tag);
    void CreateClick();

protected:
    void CreateParams(TCreateParams& p) override;
    void DoShow() override;

private:
    std::unique_ptr<TDDLWrapperModel> FModel;
    TPanel* FContent = nullptr;
    TNotifyEvent FPrevOnChange;
    void PagesChanged();
    void AttachMemos(TWinControl* parent);
};

// The wrappers open now, oldest first.
const std::vector<TExtDDLWrapperForm*>& OpenDDLWrappers();

} // namespace qv
