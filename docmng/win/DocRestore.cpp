#include "docmng/win/DocRestore.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/IniFile.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {
TBaseForm* gFrame = nullptr;
TfmDocRestore* gOpen = nullptr;

constexpr int kButtonRow = 40;

TfmDocListDlg* NewDocListDlg(const std::wstring& name, int w, int h) {
    auto* f = new TfmDocListDlg(nullptr);
    f->SetName(name);
    f->SetPosition(poScreenCenter);
    f->HandleNeeded();
    f->SetClientWidth(w);
    f->SetClientHeight(h);
    return f;
}
} // namespace

QV_IMPLEMENT_CLASS(TfmDocListDlg);
void TfmDocListDlg::DefineProps(TClassBuilder<TfmDocListDlg>&) {}

TfmDocListDlg::TfmDocListDlg(TComponent* owner) : TBaseForm(owner) {
    OnResize = [this](TObject*) {
        if (docForm) docForm->Layout();
    };
}

void TfmDocRestore::LoadFormKeys() {
    try {
        LoadState(*OpenFormsIni());
    } catch (const std::exception& e) {
        LogWrite(L"Document list: forms file not read: " + ExceptionText(e));
    }
}

void TfmDocRestore::SaveFormKeys() const {
    try {
        auto ini = OpenFormsIni();
        SaveState(*ini);
        ini->UpdateFile();
    } catch (const std::exception& e) {
        LogWrite(L"Document list: forms file not saved: " + ExceptionText(e));
    }
}

TfmDocRestore::TfmDocRestore() : TfmDocRestore(L"TfmDocRestore", NewDocListDlg(L"fmDocRestore", 780, 440)) {
    frame_->InitForm(&gFrame, L"Restore Tabs", 0);
}

TfmDocRestore::TfmDocRestore(const wchar_t* className, TfmDocListDlg* frame)
    : TfmDocMngForm(className, frame->Handle()), frame_(frame) {
    gOpen = this;
    frame_->docForm = this;
    labelMsg = NewControl<TLabel>(frame_, frame_, L"labelMsg", 8, 8, 600, labelHeight_, L"");
    labelMsg->FWordWrap = true;
    labelMsg->FAutoSize = false;
    btnRestore = NewControl<TButton>(frame_, frame_, L"btnRestore", 0, 0, 75, 25, L"Restore");
    btnRestore->SetDefault(true);
    btnRestore->OnClick = [this](TObject*) { btnRestoreClick(); };
    btnCancel = NewControl<TButton>(frame_, frame_, L"btnCancel", 0, 0, 75, 25, L"Close");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    TVirtualStringTree& t = *tree_;
    t.OnKeyDown = [this](TObject*, WORD& key, TShiftState) { treeKeyDown(key); };
    t.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button == mbLeft) treeMouseDown(x, y);
    };
    t.OnContextPopup = [this](TVirtualStringTree&, int x, int y) { PopupMenu1(x, y); };
    SetStateImages(true);
}

TfmDocRestore::~TfmDocRestore() {
    if (gOpen == this) gOpen = nullptr;
    if (frame_) frame_->docForm = nullptr;
    // The list's window goes before the dialog window that holds it.
    tree_.reset();
    DestroyWnd();
    delete frame_;
}

void TfmDocRestore::Layout() {
    if (!wnd || !frame_) return;
    const int cw = frame_->ClientWidth(), ch = frame_->ClientHeight();
    labelMsg->SetBounds(8, 8, std::max(0, cw - 16), labelHeight_);
    const int top = 8 + labelHeight_ + 4, h = std::max(0, ch - top - kButtonRow);
    ::MoveWindow(wnd, 0, top, cw, h, TRUE);
    LayoutBody(8, 0, std::max(0, cw - 16), h);
    // The buttons at the right of the row below the list, the last one outermost.
    int x = cw - 8;
    for (TButton* b : {btnCancel, btnRestore}) {
        if (!b || !b->Visible()) continue;
        x -= b->Width();
        b->SetBounds(x, ch - 8 - b->Height(), b->Width(), b->Height());
        x -= 6;
    }
}

void TfmDocRestore::ToggleNode(TVirtualNode* node) {
    if (TDocFileInfo* rec = GetNodeInfo(node)) ToggleDocChoice(*rec, IsDocNode(node));
    UpdateChecks();
}

void TfmDocRestore::SelectAll1Click() {
    for (auto& d : docList) d->selectId = SelectAllChoice(*d, Saving());
    UpdateChecks();
    SelectionChanged();
}

void TfmDocRestore::DeselectAll1Click() {
    for (auto& d : docList) d->selectId = -1;
    UpdateChecks();
    SelectionChanged();
}

void TfmDocRestore::btnRestoreClick() { frame_->SetModalResult(mrOk); }

void TfmDocRestore::treeKeyDown(WORD key) {
    if (key != VK_SPACE) return;
    if (PVirtualNode n = tree_->Model().GetFirstSelected()) ToggleNode(n);
}

void TfmDocRestore::treeMouseDown(int x, int y) {
    const TVTHitInfo hit = tree_->GetHitTestInfoAt(x, y);
    if (!hit.node) return;
    // The check box leads the row's content, after its indent.
    const RECT r = tree_->NodeCellRect(hit.node, 0, true);
    if (x >= r.left - 2 && x <= r.left + 18) ToggleNode(hit.node);
}

void TfmDocRestore::Run(UINT id) {
    switch (id) {
        case SelectAll1:
            SelectAll1Click();
            break;
        case DeselectAll1:
            DeselectAll1Click();
            break;
        default:
            RunPreviewAction(id);
            break;
    }
}

void TfmDocRestore::PopupMenu1(int x, int y) {
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuW(m, MF_STRING, SelectAll1, L"Select All");
    ::AppendMenuW(m, MF_STRING, DeselectAll1, L"Deselect All");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AddPreviewItems(m, !Saving());
    const UINT id = UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) Run(id);
}

TfmDocRestore* OpenRestoreTabs() { return gOpen; }

bool TfmDocRestore::Execute(TDocList& list, const std::wstring& prompt) {
    if (gOpen) {
        list.clear();
        return false;
    }
    auto* f = new TfmDocRestore();
    std::wstring text = prompt;
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.replace(at, 2, L"\n");
    f->labelMsg->SetCaption(text);
    f->noFreeList = true;
    f->SetList(std::move(list));
    f->LoadFormKeys();
    f->Layout();
    bool ok = false;
    try {
        ok = f->frame_->ShowModal() == mrOk;
        f->SaveFormKeys();
    } catch (...) {
        list = f->TakeList();
        delete f;
        throw;
    }
    list = f->TakeList();
    delete f;
    return ok;
}

} // namespace qv
