#include "docmng/win/RecentDocsPane.h"

#include <commctrl.h>

#include <algorithm>

#include "attach/win/TargetManager.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/TabManagerPane.h"
#include "foundation/Errors.h"
#include "foundation/Kinds.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"
#include "ui/DocPictures.h"
#include "ui/IniFile.h"
#include "ui/synedit/win/LinesNavigator.h"
#include "ui/synedit/win/MemoMarkers.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

TDocRecentPan* gPane = nullptr;
bool gRefreshing = false;
constexpr int kTopHeight = 24, kButtonsHeight = 29;
enum : UINT { idKindCombo = 100, idFilterCombo, idTypeCombo };

std::wstring WindowText(HWND w) {
    const int n = ::GetWindowTextLengthW(w);
    std::wstring s(size_t(n), L'\0');
    if (n > 0) ::GetWindowTextW(w, s.data(), n + 1);
    return s;
}

} // namespace

TfmDocRecent::TfmDocRecent(HWND parent) : TfmDocMngForm(L"TfmDocRecent", parent) {
    cbDocKind = MakeChild(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, idKindCombo);
    for (const wchar_t* k :
         {L"Current Document", L"All Documents", L"Currently Opened", L"Saved Documents", L"Unsaved Documents"})
        ::SendMessageW(cbDocKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(cbDocKind, CB_SETCURSEL, dkAll, 0);
    lblFilter = MakeChild(wnd, L"STATIC", L"       Filter:  ", SS_CENTERIMAGE, 0);
    cbFilter =
        MakeChild(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, idFilterCombo);
    cbFltType = MakeChild(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, idTypeCombo);
    for (const wchar_t* k : {L"Filter by Name", L"Filter by Content"})
        ::SendMessageW(cbFltType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(cbFltType, CB_SETCURSEL, 0, 0);
    COMBOBOXINFO ci{};
    ci.cbSize = sizeof ci;
    if (::GetComboBoxInfo(cbFilter, &ci) && ci.hwndItem)
        ::SetWindowSubclass(ci.hwndItem, &FilterEditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    // The hints of the filter row.
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, wnd, nullptr, nullptr, nullptr);
    for (auto [ctl, hint] :
         {std::pair{cbDocKind, L"Document kind"}, {cbFilter, L"Filter"}, {cbFltType, L"Filter type"}}) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = wnd;
        ti.uId = reinterpret_cast<UINT_PTR>(ctl);
        ti.lpszText = const_cast<wchar_t*>(hint);
        ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    btnOpen = MakeChild(wnd, L"BUTTON", L"Open", BS_PUSHBUTTON | WS_TABSTOP, actOpen);
    btnClose = MakeChild(wnd, L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, idClose);

    TVirtualStringTree& t = *tree_;
    // treeDrawText: the current target's document bold, documents not open in the host grey.
    t.OnPaintText = [this](TVirtualStringTree& tv, PVirtualNode node, int, TVTTextStyle& st) {
        const TDocFileInfo* rec = GetNodeInfo(node);
        if (!rec || tv.Model().Selected(node)) return;
        const TDocFileInfo& doc = *GetNodeInfo(node, true);
        const std::wstring current = Filter().currentFile;
        if (IsDocNode(node) && !current.empty() && EqualIdentText(current, rec->fileName))
            st.bold = true;
        else if (!(doc.status & TDocFileInfo::stOpened))
            st.color = RGB(128, 128, 128);
    };
    // treeDblClick
    t.OnDblClick = [this](TObject*) { Run(actOpen); };
    t.OnContextPopup = [this](TVirtualStringTree&, int x, int y) { Popup(x, y); };
    t.Model().SortTree(dcTime, sdDescending); // newest first
    t.UpdateSortArrow();
    Layout();
}

TfmDocRecent::~TfmDocRecent() = default;

void TfmDocRecent::Layout() {
    if (!wnd) return;
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    const int w = rc.right, h = rc.bottom, m = 3;
    const bool floating = gPane && gPane->Docked() == dcFloating;
    const int bottom = floating ? kButtonsHeight : 0;
    // PanelTopResize
    ::MoveWindow(cbDocKind, m, m, 145, 200, TRUE);
    const int d = w - 145 - 2 * m;
    // 58 rather than 50 pixels: the label's leading blanks and "Filter:" need them in this font.
    const int typeW = d > 170 ? 110 : 0, lblW = d > 220 ? 58 : 8;
    ::MoveWindow(lblFilter, m + 145, m + 2, lblW, 18, TRUE);
    ::ShowWindow(cbFilter, d > 30 ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(cbFltType, typeW ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(cbFilter, m + 145 + lblW, m, std::max(0, w - 2 * m - 145 - lblW - typeW - (typeW ? 3 : 0)), 200, TRUE);
    ::MoveWindow(cbFltType, w - m - typeW, m, typeW, 200, TRUE);
    const int top = m + kTopHeight + 2;
    LayoutBody(m, top, w - 2 * m, std::max(0, h - top - bottom - m));
    ::ShowWindow(btnOpen, floating ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(btnClose, floating ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(btnClose, w - m - 75, h - kButtonsHeight + 2, 75, 24, TRUE);
    ::MoveWindow(btnOpen, w - m - 155, h - kButtonsHeight + 2, 75, 24, TRUE);
}

bool TfmDocRecent::PreviewBottom() const {
    const int32_t d = gPane ? gPane->Docked() : dcFloating;
    return d == dcEdLeft || d == dcEdRight || d == dcMainLeft || d == dcMainRight;
}

HWND TfmDocRecent::FilterEdit() const {
    COMBOBOXINFO ci{};
    ci.cbSize = sizeof ci;
    return ::GetComboBoxInfo(cbFilter, &ci) ? ci.hwndItem : nullptr;
}

TRecentFilter TfmDocRecent::Filter() const {
    TRecentFilter f;
    f.kind = TDocKind(std::max<LRESULT>(0, ::SendMessageW(cbDocKind, CB_GETCURSEL, 0, 0)));
    f.text = WindowText(cbFilter);
    f.byContent = ::SendMessageW(cbFltType, CB_GETCURSEL, 0, 0) == 1;
    if (ActiveTarget && !ActiveTarget->srcFileName.empty()) f.currentFile = ActiveTarget->srcFileName;
    return f;
}

void TfmDocRecent::SetKind(TDocKind kind) {
    ::SendMessageW(cbDocKind, CB_SETCURSEL, WPARAM(kind), 0);
    RebuildTree();
}

void TfmDocRecent::SetFilterText(const std::wstring& text, bool byContent) {
    ::SendMessageW(cbFltType, CB_SETCURSEL, byContent ? 1 : 0, 0);
    ::SetWindowTextW(cbFilter, text.c_str());
    RebuildTree();
}

int TfmDocRecent::DocFilter(TDocFileInfo& rec) { return RecentDocFilter(rec, Filter()); }

void TfmDocRecent::ReloadDocuments() {
    RebuildTree();
    TDocList fresh;
    if (TDocumentManager* mng = DocManager()) {
        bool abnormal = false;
        mng->GetDocumentInfos(fresh, abnormal, false);
    }
    tree_->Model().Clear();
    docList = std::move(fresh);
    FillTree();
}

void TfmDocRecent::SelectDocument(const std::wstring& fileName) {
    for (int pass = 0; pass < 2; ++pass) {
        TVirtualTree& m = tree_->Model();
        for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
            PVirtualNode n = m.Child(nullptr, i);
            if (const TDocFileInfo* r = GetNodeInfo(n); r && EqualIdentText(r->fileName, fileName)) {
                m.ClearSelection();
                m.Select(n);
                m.Expand(n);
                tree_->SetFocusedNode(n);
                tree_->ScrollIntoView(n);
                UpdatePreview();
                return;
            }
        }
        const TDocKind k = Filter().kind;
        if (pass > 0 || k == dkAll || k == dkOpened) return;
        ::SendMessageW(cbDocKind, CB_SETCURSEL, dkOpened, 0);
        FillTree();
    }
}

void TfmDocRecent::UpdatePreview() {
    TfmDocMngForm::UpdatePreview();
    if (btnOpen) ::EnableWindow(btnOpen, Selected() != nullptr);
}

bool TfmDocRecent::ConfirmBox(const std::wstring& text) {
    if (confirm) return confirm(text);
    return ::MessageBoxW(wnd, text.c_str(), L"Confirmation", MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

void TfmDocRecent::DeleteRevisionFiles(const TDocFileInfo& doc) {
    for (const auto& rev : doc.revisions) ::DeleteFileW(rev->fileName.c_str());
}

bool TfmDocRecent::Enabled(UINT id) const {
    bool docNode = false;
    const TDocFileInfo* r = Selected(&docNode);
    switch (id) {
        case actOpen:
        case actOpenNew:
        case actExtractDoc:
        case actLock:
            return r != nullptr;
        case actDelRevision:
            return r && !docNode;
        case actDelAllRevisions:
            return r && (!docNode || !r->revisions.empty());
        case actPreview:
        case actCompareNone:
        case actComparePrior:
        case actCompareHead:
        case actCompareRevisions:
            return PreviewActionEnabled(id);
        default:
            return true;
    }
}

void TfmDocRecent::Open(bool asNew) {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    TDocumentManager* mng = DocManager();
    if (!r || !mng) return;
    TDocFileInfo* doc = docNode ? r : r->parentDoc;
    if (docNode) {
        doc->selectId = (doc->status & TDocFileInfo::stExists) ? 0 : 1;
    } else {
        const auto& revs = doc->revisions;
        const auto it = std::find_if(revs.begin(), revs.end(), [&](const auto& x) { return x.get() == r; });
        doc->selectId = int(it - revs.begin()) + 1;
    }
    mng->RestoreTab(*doc, asNew);
}

void TfmDocRecent::HideDocument() {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    if (!r) return;
    TDocFileInfo* doc = docNode ? r : r->parentDoc;
    if (!ConfirmBox(L"Do you want to remove file " + doc->dispName + L" from recent list?")) return;
    const std::wstring file = doc->fileName;
    tree_->Model().Clear();
    if (!(doc->status & TDocFileInfo::stExists)) DeleteRevisionFiles(*doc);
    docList.erase(std::remove_if(docList.begin(), docList.end(), [&](const auto& x) { return x.get() == doc; }),
                  docList.end());
    if (TDocumentManager* mng = DocManager()) mng->RemoveDocNode(file);
    FillTree();
}

void TfmDocRecent::DeleteRevision() {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    if (!r || docNode || !ConfirmBox(L"Do you want to delete selected revision?")) return;
    ::DeleteFileW(r->fileName.c_str());
    tree_->Model().Clear();
    auto& revs = r->parentDoc->revisions;
    revs.erase(std::remove_if(revs.begin(), revs.end(), [&](const auto& x) { return x.get() == r; }), revs.end());
    FillTree();
    RefreshDocPanes(false);
}

void TfmDocRecent::DeleteAllRevisions() {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    if (!r) return;
    TDocFileInfo* doc = docNode ? r : r->parentDoc;
    const bool exists = doc->status & TDocFileInfo::stExists;
    std::wstring q = L"Do you want to delete all revisions of file " + doc->dispName + L"?";
    if (!exists) q += L"\r\nInformation about this file will be lost because it is not saved.";
    if (!ConfirmBox(q)) return;
    DeleteRevisionFiles(*doc);
    tree_->Model().Clear();
    const std::wstring file = doc->fileName;
    if (exists) {
        doc->revisions.clear();
    } else {
        docList.erase(std::remove_if(docList.begin(), docList.end(), [&](const auto& x) { return x.get() == doc; }),
                      docList.end());
        if (TDocumentManager* mng = DocManager()) mng->RemoveDocNode(file);
    }
    FillTree();
    RefreshDocPanes(false);
}

void TfmDocRecent::ToggleLock() {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    if (!r) return;
    TDocFileInfo* doc = docNode ? r : r->parentDoc;
    const bool locked = doc->status & TDocFileInfo::stLocked;
    if (TDocumentManager* mng = DocManager()) mng->LockDocNode(doc->fileName, !locked);
    doc->status ^= TDocFileInfo::stLocked;
    if (tree_->HandleAllocated()) ::InvalidateRect(tree_->Handle(), nullptr, FALSE);
}

void TfmDocRecent::Run(UINT id) {
    GuardBoundary([id] { return L"Recent Documents command " + std::to_wstring(id); },
                  [&] {
                      if (!Enabled(id)) return;
                      switch (id) {
                          case actOpen:
                          case actOpenNew:
                              Open(id == actOpenNew);
                              break;
                          case actExtractDoc:
                              HideDocument();
                              break;
                          case actDelRevision:
                              DeleteRevision();
                              break;
                          case actDelAllRevisions:
                              DeleteAllRevisions();
                              break;
                          case actLock:
                              ToggleLock();
                              break;
                          case actPreview:
                          case actCompareNone:
                          case actComparePrior:
                          case actCompareHead:
                          case actCompareRevisions:
                              RunPreviewAction(id);
                              break;
                          case actRefresh:
                              ReloadDocuments();
                              break;
                          case idClose:
                              btnCloseClick();
                              break;
                          default:
                              break;
                      }
                  });
}

void TfmDocRecent::Popup(int x, int y) {
    bool docNode = false;
    const TDocFileInfo* r = Selected(&docNode);
    const TDocFileInfo* doc = r && !docNode ? r->parentDoc : r;
    HMENU m = ::CreatePopupMenu();
    auto add = [&](HMENU menu, UINT id, const wchar_t* text, bool checked = false) {
        ::AppendMenuW(menu, MF_STRING | (Enabled(id) ? 0 : MF_GRAYED) | (checked ? MF_CHECKED : 0), id, text);
    };
    add(m, actOpen, L"Open");
    add(m, actOpenNew, L"Open as New");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, actExtractDoc, L"Hide Document");
    add(m, actDelRevision, L"Delete Revision");
    add(m, actDelAllRevisions, L"Delete All Revisions");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, actLock, L"Locked", doc && (doc->status & TDocFileInfo::stLocked));
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AddPreviewItems(m);
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, actRefresh, L"Refresh");
    const UINT id = UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) Run(id);
}

void TfmDocRecent::cbFilterExit() {
    const std::wstring text = WindowText(cbFilter);
    if (!text.empty()) {
        const LRESULT at = ::SendMessageW(cbFilter, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
        if (at != CB_ERR) ::SendMessageW(cbFilter, CB_DELETESTRING, WPARAM(at), 0);
        ::SendMessageW(cbFilter, CB_INSERTSTRING, 0, LPARAM(text.c_str()));
        while (::SendMessageW(cbFilter, CB_GETCOUNT, 0, 0) > 10)
            ::SendMessageW(cbFilter, CB_DELETESTRING, WPARAM(::SendMessageW(cbFilter, CB_GETCOUNT, 0, 0) - 1), 0);
        ::SetWindowTextW(cbFilter, text.c_str());
    }
    if (Filter().byContent) RebuildTree();
}

void TfmDocRecent::cbDocKindChange() {
    if (!docList.empty()) RebuildTree();
}

void TfmDocRecent::chbByContentClick() { RebuildTree(); }

void TfmDocRecent::cbFilterChange() {
    if (!Filter().byContent) RebuildTree(); // the list follows the typing
}

void TfmDocRecent::cbFilterSelect() {
    const LRESULT i = ::SendMessageW(cbFilter, CB_GETCURSEL, 0, 0);
    if (i >= 0) {
        std::wstring t(size_t(::SendMessageW(cbFilter, CB_GETLBTEXTLEN, i, 0)), L'\0');
        ::SendMessageW(cbFilter, CB_GETLBTEXT, i, LPARAM(t.data()));
        ::SetWindowTextW(cbFilter, t.c_str());
    }
    if (Filter().byContent) RebuildTree(); // files are read only on request
}

void TfmDocRecent::cbFilterKeyDown(WPARAM key) {
    if (key == VK_RETURN && Filter().byContent) RebuildTree();
}

void TfmDocRecent::btnCloseClick() {
    if (gPane) ::PostMessageW(::GetAncestor(gPane->Window(), GA_ROOT), WM_CLOSE, 0, 0);
}

LRESULT CALLBACK TfmDocRecent::FilterEditProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR self) {
    auto* f = reinterpret_cast<TfmDocRecent*>(self);
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        GuardBoundary([] { return std::wstring(L"Recent Documents filter"); }, [&] { f->cbFilterKeyDown(wParam); });
        return 0;
    }
    if (msg == WM_CHAR && (wParam == L'\r' || wParam == L'\n')) return 0; // no beep
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(w, &FilterEditProc, 1);
    return ::DefSubclassProc(w, msg, wParam, lParam);
}

LRESULT TfmDocRecent::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            Layout();
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam), code = HIWORD(wParam);
            GuardBoundary([] { return std::wstring(L"Recent Documents filter"); },
                          [&] {
                              if (id == idKindCombo && code == CBN_SELCHANGE) cbDocKindChange();
                              if (id == idTypeCombo && code == CBN_SELCHANGE) chbByContentClick();
                              if (id == idFilterCombo && code == CBN_EDITCHANGE) cbFilterChange();
                              if (id == idFilterCombo && code == CBN_SELENDOK) cbFilterSelect();
                              if (id == idFilterCombo && code == CBN_KILLFOCUS) cbFilterExit();
                          });
            if (id == actOpen && code == BN_CLICKED) Run(actOpen);
            if (id == idClose && code == BN_CLICKED) btnCloseClick();
            return 0;
        }
        default:
            break;
    }
    return TfmDocMngForm::Proc(msg, wParam, lParam);
}

TDocRecentPan::~TDocRecentPan() {
    // The base saves the pane's place as it goes; the form's preview keys go with it here.
    if (fm) {
        try {
            auto ini = OpenPaneFormsIni();
            fm->SaveState(*ini);
            ini->UpdateFile();
        } catch (const std::exception& e) {
            LogWrite(L"Recent Documents: " + ExceptionText(e));
        }
    }
    delete fm;
    fm = nullptr;
    if (gPane == this) gPane = nullptr;
}

void TDocRecentPan::OnResize() {
    TDockablePan::OnResize();
    if (fm && fm->wnd)
        ::SetWindowPos(fm->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

TDocRecentPan* RecentDocsPane() { return gPane; }

TDocRecentPan* ShowRecentDocuments(TDocList list, TTargetManager* trm) {
    if (gPane && gPane->Window()) {
        gPane->Activate();
    } else {
        static TBmpRsrc icon{2, false, L"bmpDocRecent", nullptr, nullptr};
        try {
            auto* p = TDockablePan::CreateNew<TDocRecentPan>(L"Recent Documents", L"Recent Documents", &icon,
                                                             trm ? trm->TargetWnd() : nullptr, 2, 0, dcFloating);
            gPane = p;
            p->fm = new TfmDocRecent(p->Window());
            try {
                p->fm->LoadState(*OpenPaneFormsIni());
            } catch (const std::exception& e) {
                LogWrite(L"Recent Documents: " + ExceptionText(e));
            }
            p->OnResize();
        } catch (const std::exception& e) {
            LogWrite(L"Recent Documents: " + ExceptionText(e));
            if (gPane) {
                gPane->FNoSave = true;
                DestroyPaneWindow(gPane);
            }
            return nullptr;
        }
    }
    gPane->fm->SetList(std::move(list));
    return gPane;
}

TDocRecentPan* ShowRecentDocs(TTargetManager* trm) {
    TDocumentManager* mng = DocManager();
    if (!mng) return nullptr;
    TDocList list;
    bool abnormal = false;
    mng->GetDocumentInfos(list, abnormal, false);
    return ShowRecentDocuments(std::move(list), trm);
}

void RefreshDocPanes(bool onlyRefilter) {
    if (gRefreshing) return;
    gRefreshing = true;
    GuardBoundary([] { return std::wstring(L"RefreshDocPanes"); },
                  [&] {
                      if (gPane && gPane->fm) {
                          if (onlyRefilter)
                              gPane->fm->RebuildTree();
                          else
                              gPane->fm->ReloadDocuments();
                      }
                      if (TTabManagerPane* t = TabManagerPane(); t && t->Frame() && t->Frame()->List())
                          ::InvalidateRect(t->Frame()->List(), nullptr, FALSE);
                  });
    gRefreshing = false;
}

} // namespace qv
