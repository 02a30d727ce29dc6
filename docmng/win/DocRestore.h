// The "Restore Tabs" dialog: the documents a host had open when it last ended or crashed, each
// with a check box and below it its revisions. A document's choice (its record's selectId) is
// not restored, its file, or one of its revisions, picked by the check boxes of the document's
// and the revisions' rows; "Restore" reopens the chosen ones. The document list's tree and
// preview are the base form's (docmng/win/DocMngForm.h); the dialog window around them is a
// product form with the prompt above and the buttons below.
#pragma once
#include <windows.h>

#include <string>

#include "docmng/DocLists.h"
#include "docmng/win/DocMngForm.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TButton;
class TLabel;

// The dialog window of the document lists' dialogs: it lays its list out when resized.
class TfmDocListDlg : public TBaseForm {
    QV_CLASS(TfmDocListDlg, TBaseForm)
public:
    explicit TfmDocListDlg(TComponent* owner);
    TfmDocMngForm* docForm = nullptr; // not owned
};

class TfmDocRestore : public TfmDocMngForm {
public:
    TfmDocRestore();
    ~TfmDocRestore() override;

    // Shows the dialog modally over the list (the records' selectId are the choices): true on
    // "Restore", when the caller restores every record chosen. The list comes back to the caller
    // on every path; nothing is shown while the dialog is up already.
    static bool Execute(TDocList& list, const std::wstring& prompt);

    // Changes the choice of a document's or a revision's row (docmng/DocLists.h ToggleDocChoice).
    virtual void ToggleNode(TVirtualNode* node);
    // After the choices changed.
    virtual void SelectionChanged() {}
    // The pop-up's "Select All" and "Deselect All".
    void SelectAll1Click();
    void DeselectAll1Click();
    virtual void btnRestoreClick();
    // Space toggles the selected row; a left press on a row's check box toggles that row.
    void treeKeyDown(WORD key);
    virtual void treeMouseDown(int x, int y);

    TfmDocListDlg* Frame() const { return frame_; }
    TLabel* labelMsg = nullptr;
    TButton *btnRestore = nullptr, *btnCancel = nullptr;
    // The tree's pop-up: "Select All", "Deselect All", the preview's items.
    enum : UINT { SelectAll1 = actCompareRevisions + 1, DeselectAll1 };
    void PopupMenu1(int x, int y);
    void Run(UINT id);
    void Layout() override;

protected:
    TfmDocRestore(const wchar_t* className, TfmDocListDlg* frame);
    // Save Documents chooses a document with neither a file nor revisions for saving.
    virtual bool Saving() const { return false; }
    // The preview keys of the per-user forms file, read before the dialog shows and written
    // after it closed.
    void LoadFormKeys();
    void SaveFormKeys() const;
    int labelHeight_ = 30;

private:
    TfmDocListDlg* frame_;
};

// The dialog shown now (tests drive it), else nullptr.
TfmDocRestore* OpenRestoreTabs();

} // namespace qv
