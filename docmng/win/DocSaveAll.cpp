#include "docmng/win/DocSaveAll.h"

#include <commctrl.h>

#include "foundation/win/MySysUtilsWin.h"
#include "ui/DocPictures.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {
TBaseForm* gFrame = nullptr;
TfmDocSave* gOpen = nullptr;

constexpr int kSaveButton = 16;

TfmDocListDlg* NewSaveDlg() {
    auto* f = new TfmDocListDlg(nullptr);
    f->SetName(L"fmDocSave");
    f->SetPosition(poScreenCenter);
    f->HandleNeeded();
    f->SetClientWidth(760);
    f->SetClientHeight(400);
    return f;
}

// The wait cursor for a scope: off again however the scope is left.
struct TWaitCursorScope {
    TWaitCursorScope() { SetWaitCursor(true); }
    ~TWaitCursorScope() { SetWaitCursor(false); }
};
} // namespace

TfmDocSave::TfmDocSave() : TfmDocRestore(L"TfmDocSave", NewSaveDlg()) {
    gOpen = this;
    Frame()->InitForm(&gFrame, L"Save Documents", 0);
    labelHeight_ = 16;
    labelMsg->SetCaption(L"Do you want to save changes?");
    btnYes = NewControl<TButton>(Frame(), Frame(), L"btnYes", 0, 0, 75, 25, L"Yes");
    btnYes->SetDefault(true);
    btnYes->OnClick = [this](TObject*) { btnYesClick(); };
    btnRestore->SetCaption(L"No");
    btnRestore->SetDefault(false);
    btnCancel->SetCaption(L"Cancel");
    lblSaveStatus = NewControl<TLabel>(Frame(), Frame(), L"lblSaveStatus", 8, 0, 300, 16, L"");
    lblSaveStatus->FAutoSize = false;
    lblSaveStatus->SetVisible(false);
    TVirtualStringTree& t = *tree_;
    // No hints and no sorting by header clicks.
    t.OnGetHint = nullptr;
    t.OnHeaderClick = [](TVirtualStringTree&, int) {};
    t.OnMouseMove = [this](TObject*, TShiftState, int x, int y) { treeMouseMove(x, y); };
    // treeDrawText: an unsaved document's name keeps room for its save button at the cell's end.
    t.OnPaintText = [this](TVirtualStringTree&, PVirtualNode node, int col, TVTTextStyle& st) {
        if (col == 0 && IsDocNode(node) && !SavedDoc(node)) st.rightMargin = kSaveButton;
    };
    t.OnDrawCellImage = [this](TVirtualStringTree& tv, HDC dc, PVirtualNode node, int col, const RECT& cell, int&) {
        if (col != 0 || !IsDocNode(node) || SavedDoc(node) || !treeImageList) return;
        // Plain under the mouse, else blended with the selection colour.
        ImageList_Draw(treeImageList, dpSaveButton, dc, cell.right - kSaveButton, cell.top + 1,
                       node == mover ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
        (void)tv;
    };
    SetShowPreview(true);
    SetCompareMode(cmpPrior);
}

TfmDocSave::~TfmDocSave() {
    if (gOpen == this) gOpen = nullptr;
}

TfmDocSave* OpenSaveDocuments() { return gOpen; }

bool TfmDocSave::SavedDoc(TVirtualNode* node) const {
    const TDocFileInfo* rec = GetNodeInfo(node);
    return rec && (rec->status & TDocFileInfo::stSaved);
}

int TfmDocSave::NodeImage(const TDocFileInfo& rec, bool docNode) const {
    return docNode && (rec.status & TDocFileInfo::stSaved) ? int(dpRevision) : TfmDocRestore::NodeImage(rec, docNode);
}

bool TfmDocSave::NodeLocked(const TDocFileInfo& rec, bool docNode) const {
    return !(docNode && (rec.status & TDocFileInfo::stSaved)) && TfmDocRestore::NodeLocked(rec, docNode);
}

void TfmDocSave::NodeCheck(TVirtualNode* node, TCheckState& state, bool& disabled) const {
    TfmDocRestore::NodeCheck(node, state, disabled);
    if (IsDocNode(node) && SavedDoc(node)) state = csUncheckedNormal, disabled = true; // the grey empty box
}

void TfmDocSave::LoadState(const TIniFile& ini) {
    TfmDocRestore::LoadState(ini);
    SetCompareMode(cmpPrior); // this dialog always compares with the prior revision
}

void TfmDocSave::ToggleNode(TVirtualNode* node) {
    TfmDocRestore::ToggleNode(node);
    SelectionChanged();
}

void TfmDocSave::SelectionChanged() {
    if (btnYes) btnYes->SetEnabled(AnyUnsavedChosen(docList));
}

void TfmDocSave::Layout() {
    TfmDocRestore::Layout();
    if (!btnYes || !Frame()) return;
    const int ch = Frame()->ClientHeight();
    btnYes->SetBounds(btnRestore->Left() - 6 - btnYes->Width(), btnRestore->Top(), btnYes->Width(), btnYes->Height());
    lblSaveStatus->SetBounds(8, ch - 8 - btnYes->Height() + 6, std::max(0, btnYes->Left() - 16), 16);
}

TVirtualNode* TfmDocSave::SaveButtonAt(POINT p) {
    const TVTHitInfo hit = tree_->GetHitTestInfoAt(p.x, p.y);
    if (!hit.node || SavedDoc(hit.node) || !IsDocNode(hit.node)) return nullptr;
    const RECT cell = tree_->NodeCellRect(hit.node, 0);
    return p.x >= cell.right - kSaveButton && p.x <= cell.right ? hit.node : nullptr;
}

void TfmDocSave::RepaintNode(TVirtualNode* node) {
    if (!node || !tree_->HandleAllocated()) return;
    RECT r = tree_->NodeCellRect(node, 0);
    r.left = 0;
    r.right = tree_->ClientWidth();
    ::InvalidateRect(tree_->Handle(), &r, FALSE);
}

void TfmDocSave::SetHoverNode(TVirtualNode* node) {
    if (node == mover) return;
    TVirtualNode* old = mover;
    mover = node;
    RepaintNode(old);
    RepaintNode(mover);
}

void TfmDocSave::treeMouseMove(int x, int y) { SetHoverNode(SaveButtonAt(POINT{x, y})); }

void TfmDocSave::treeMouseDown(int x, int y) {
    TfmDocRestore::treeMouseDown(x, y);
    if (TVirtualNode* n = SaveButtonAt(POINT{x, y}))
        if (TDocFileInfo* rec = GetNodeInfo(n)) {
            SaveDocument(*rec);
            SelectionChanged();
        }
}

bool TfmDocSave::SaveDocument(TDocFileInfo& rec) {
    const bool saved = !mng_ || mng_->SaveDocument(rec);
    // A saved row turns into a saved one (lined sheet, no button, grey box).
    if (saved && mover && GetNodeInfo(mover) == &rec) mover = nullptr;
    UpdateChecks();
    if (!saved) SelectionChanged();
    return saved;
}

bool TfmDocSave::SaveAndClose(bool saveChosen) {
    TWaitCursorScope wait;
    lblSaveStatus->SetVisible(true);
    if (!mng_) return true;
    const bool done = mng_->SaveAndClose(docList, saveChosen, [this](const std::wstring& s) {
        lblSaveStatus->SetCaption(s);
        if (Frame()->HandleAllocated()) ::UpdateWindow(Frame()->Handle());
    });
    if (!done) {
        UpdateChecks();
        SelectionChanged();
    }
    return done;
}

void TfmDocSave::btnYesClick() {
    if (SaveAndClose(true)) Frame()->SetModalResult(mrYes);
}

void TfmDocSave::btnRestoreClick() {
    if (SaveAndClose(false)) Frame()->SetModalResult(mrNo);
}

bool TfmDocSave::Execute(TDocList& list, TDocumentManager* mng) {
    if (gOpen) return false;
    auto* f = new TfmDocSave();
    f->mng_ = mng;
    f->SetList(std::move(list)); // the dialog's own from now on
    f->LoadFormKeys();
    f->SelectRow(0);
    f->SelectionChanged();
    f->Layout();
    int r = mrCancel;
    try {
        r = f->Frame()->ShowModal();
        f->SaveFormKeys();
    } catch (...) {
        delete f;
        throw;
    }
    delete f;
    return r != mrCancel && r != mrNone;
}

} // namespace qv
