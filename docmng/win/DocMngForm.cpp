#include "docmng/win/DocMngForm.h"

#include <algorithm>

#include "docmng/TabRows.h"
#include "docmng/win/DocManagerWin.h"
#include "foundation/Errors.h"
#include "foundation/Kinds.h"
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

constexpr int kSplitter = 4;
constexpr int kAddedMarker = 24, kDeletedMarker = 25;
constexpr int kPreviewLimit = 65536;

class TDocListTree : public TVirtualStringTree {
public:
    using TVirtualStringTree::TVirtualStringTree;
    void PlaceIn(HWND parent) {
        FParentWindow = parent;
        SetBounds(0, 0, 10, 10);
        HandleNeeded();
        Show();
    }
};

std::wstring LocalTimeText(int64_t t) {
    // Seconds since 1970 as a FILETIME, then the user's local date and time formats.
    ULARGE_INTEGER u;
    u.QuadPart = uint64_t(t) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft{u.LowPart, u.HighPart}, local{};
    SYSTEMTIME st{};
    if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st)) return {};
    wchar_t d[64] = {}, h[64] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, 64);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, h, 64);
    return std::wstring(d) + L" " + h;
}

} // namespace

HWND TfmDocMngForm::MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, UINT id, DWORD ex) {
    HWND w = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return w;
}

TfmDocMngForm::TfmDocMngForm(const wchar_t* className, HWND parent) : TSmallWnd(className), className_(className) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    RegisterSynMemoClasses();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = className;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RECT rc{};
    ::GetClientRect(parent, &rc);
    if (!CreateWnd(wc, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom, parent))
        throw std::runtime_error("the document list window could not be made");
    pnlWarn = MakeChild(wnd, L"STATIC", L"Displayed text was trimmed to first 64K", SS_CENTERIMAGE, 0);
    ::ShowWindow(pnlWarn, SW_HIDE);
    CodeView =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0,
                          0, 10, 10, wnd, nullptr, nullptr, nullptr);
    if (CodeView) {
        SetMemoOwnPopupOff(CodeView);
        SetMemoLineNumbers(CodeView, false);
        SetMemoFolding(CodeView, false);
        DefineMemoLineMarker(CodeView, kAddedMarker, kAddedLineColour);
        DefineMemoLineMarker(CodeView, kDeletedMarker, kDeletedLineColour);
        SetMemoReadOnly(CodeView, true);
        pbChanges = std::make_unique<TEditorLinesNavigator>(wnd, CodeView);
        ::ShowWindow(pbChanges->wnd, SW_HIDE);
    }
    treeImageList = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 9, 1);
    if (treeImageList) FillDocListImages(treeImageList);

    auto tree = std::make_unique<TDocListTree>(nullptr);
    TDocListTree& t = *tree;
    tree_ = std::move(tree);
    t.FImageWidth = 18;
    for (auto [caption, width] : {std::pair{L"Name", 150}, {L"Path", 200}, {L"Time", 120}, {L"Size", 70}, {L"PID", 60}})
        t.AddColumn(caption, width, std::wstring(caption) == L"Size" || std::wstring(caption) == L"PID");
    TVirtualTree& m = t.Model();
    // treeGetText
    m.OnGetText = [this](TVirtualTree&, PVirtualNode node, int col) {
        const TDocFileInfo* r = GetNodeInfo(node);
        return r ? DocCellText(*r, IsDocNode(node), col, &LocalTimeText) : std::wstring();
    };
    // treeCompareNodes
    m.OnCompareNodes = [this](TVirtualTree&, PVirtualNode a, PVirtualNode b, int col) {
        const TDocFileInfo *x = GetNodeInfo(a), *y = GetNodeInfo(b);
        return x && y ? CompareDocNodes(*x, *y, IsDocNode(a), col) : 0;
    };
    // treeGetImageIndex, with the padlock over a locked record
    t.OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode node, const RECT& r) {
        const TDocFileInfo* rec = GetNodeInfo(node);
        if (!rec || !treeImageList) return;
        const int top = r.top + (r.bottom - r.top - 16) / 2;
        ImageList_Draw(treeImageList, NodeImage(*rec, IsDocNode(node)), dc, r.left, top, ILD_TRANSPARENT);
        if (NodeLocked(*rec, IsDocNode(node)))
            ImageList_Draw(treeImageList, dpLocked, dc, r.left, top, ILD_TRANSPARENT);
    };
    // treeGetHint
    t.OnGetHint = [this](TVirtualStringTree&, PVirtualNode node, int col) {
        const TDocFileInfo* rec = GetNodeInfo(node);
        return rec && col == 0 ? DocNodeHint(*rec, IsDocNode(node), &DbTypeName) : std::wstring();
    };
    // treeHeaderClick: ascending, descending, then the list's own order again
    t.OnHeaderClick = [this](TVirtualStringTree& tv, int col) {
        TVirtualTree& mm = tv.Model();
        TListSort s{mm.SortColumn(), mm.SortDirection() == sdDescending};
        if (s.Click(col)) {
            mm.SortTree(-1, sdAscending);
            RebuildTree();
        } else {
            mm.SortTree(s.column, s.descending ? sdDescending : sdAscending);
        }
        tv.UpdateSortArrow();
    };
    // The check boxes show the choices; only the dialogs' own handlers change them.
    m.OnChecking = [this](TVirtualTree&, PVirtualNode, TCheckState, bool& allowed) { allowed = syncingChecks_; };
    // treeChange
    t.OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode node) {
        if (!node) return;
        GuardBoundary([] { return std::wstring(L"document list preview"); }, [&] { UpdatePreview(); });
    };
    t.PlaceIn(wnd);
}

TfmDocMngForm::~TfmDocMngForm() {
    tree_.reset();
    pbChanges.reset();
    DestroyWnd();
    if (treeImageList) ImageList_Destroy(treeImageList);
}

TDocFileInfo* TfmDocMngForm::GetNodeInfo(TVirtualNode* node, bool doc) const {
    if (!node) return nullptr;
    auto* p = std::any_cast<TDocFileInfo*>(&node->Data);
    TDocFileInfo* r = p ? *p : nullptr;
    return r && doc && r->parentDoc ? r->parentDoc : r;
}

bool TfmDocMngForm::IsDocNode(const TVirtualNode* node) { return node && !node->Parent(); }

int TfmDocMngForm::DocFilter(TDocFileInfo&) { return 1; }

int TfmDocMngForm::NodeImage(const TDocFileInfo& rec, bool docNode) const { return DocNodeImage(rec, docNode); }

bool TfmDocMngForm::NodeLocked(const TDocFileInfo& rec, bool) const { return rec.status & TDocFileInfo::stLocked; }

void TfmDocMngForm::SetStateImages(bool on) {
    stateImages_ = on;
    FillTree();
}

void TfmDocMngForm::NodeCheck(TVirtualNode* node, TCheckState& state, bool& disabled) const {
    const TDocFileInfo* rec = GetNodeInfo(node);
    const int image = rec ? DocStateImage(*rec, IsDocNode(node)) : 1;
    state = image == 2 ? csCheckedNormal : image == 6 ? csMixedNormal : csUncheckedNormal;
    disabled = false;
}

void TfmDocMngForm::UpdateChecks() {
    TVirtualTree& m = tree_->Model();
    syncingChecks_ = true;
    auto sync = [&](PVirtualNode n) {
        m.SetCheckType(n, stateImages_ ? ctCheckBox : ctNone);
        if (!stateImages_) return;
        TCheckState st = csUncheckedNormal;
        bool disabled = false;
        NodeCheck(n, st, disabled);
        m.SetCheckDisabled(n, disabled);
        m.SetCheckState(n, st);
    };
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        sync(n);
        for (unsigned j = 0; j < m.ChildCount(n); ++j) sync(m.Child(n, j));
    }
    syncingChecks_ = false;
    if (tree_->HandleAllocated()) ::InvalidateRect(tree_->Handle(), nullptr, FALSE);
}

void TfmDocMngForm::Layout() {
    if (!wnd) return;
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    LayoutBody(8, 8, std::max(0L, rc.right - 16), std::max(0L, rc.bottom - 48));
}

void TfmDocMngForm::LayoutBody(int x, int top, int client, int bodyH) {
    const bool below = PreviewBottom();
    // The preview's size along its direction, at most the larger of (panel - 100) and half of it.
    const int along = below ? bodyH : client;
    along_ = along;
    panelEnd_ = below ? top + bodyH : x + client;
    // A panel smaller than the preview wants shows it at the bound (the wish is kept for later).
    const int ps = showPreview_ ? std::max(0, std::min(previewSize_, MaxPreviewSize())) : 0;
    const int gap = ps ? kSplitter : 0;
    const int treeW = below ? client : std::max(0, client - ps - gap);
    const int treeH = below ? std::max(0, bodyH - ps - gap) : bodyH;
    if (tree_ && tree_->HandleAllocated())
        ::SetWindowPos(tree_->Handle(), nullptr, x, top, treeW, treeH, SWP_NOZORDER | SWP_NOACTIVATE);
    splitRc_ = !gap    ? RECT{}
               : below ? RECT{x, top + treeH, x + client, top + treeH + gap}
                       : RECT{x + treeW, top, x + treeW + gap, top + bodyH};
    const int px = below ? x : x + treeW + gap, py = below ? top + treeH + gap : top;
    const int pw = below ? client : ps, ph = below ? ps : bodyH;
    const int warnH = ::IsWindowVisible(pnlWarn) ? 20 : 0;
    ::MoveWindow(pnlWarn, px, py, pw, warnH, TRUE);
    const int navW = changeMapShown_ ? TEditorLinesNavigator::kWidth : 0;
    ::ShowWindow(CodeView, ps ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(CodeView, px, py + warnH, std::max(0, pw - navW), std::max(0, ph - warnH), TRUE);
    if (pbChanges) {
        ::ShowWindow(pbChanges->wnd, ps && navW ? SW_SHOWNA : SW_HIDE);
        ::MoveWindow(pbChanges->wnd, px + pw - navW, py + warnH, navW, std::max(0, ph - warnH), TRUE);
    }
}

int TfmDocMngForm::MaxPreviewSize() const { return std::max(along_ - 100, along_ / 2); }

bool TfmDocMngForm::SplitterCanResize(int size) const { return size >= 50 && size <= MaxPreviewSize(); }

LRESULT TfmDocMngForm::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
    const bool below = PreviewBottom();
    switch (msg) {
        case WM_SETCURSOR:
            if (HWND(wParam) == wnd && LOWORD(lParam) == HTCLIENT) {
                POINT p{};
                ::GetCursorPos(&p);
                ::ScreenToClient(wnd, &p);
                if (dragging_ || ::PtInRect(&splitRc_, p)) {
                    ::SetCursor(::LoadCursorW(nullptr, below ? IDC_SIZENS : IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN:
            if (::PtInRect(&splitRc_, pt)) {
                dragging_ = true;
                ::SetCapture(wnd);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (dragging_) {
                // The layout follows the drag; the splitter stops at the bound.
                const int size = panelEnd_ - (below ? pt.y : pt.x) - kSplitter / 2;
                const int bounded = std::clamp(size, std::min(50, MaxPreviewSize()), MaxPreviewSize());
                if (SplitterCanResize(bounded) && bounded != previewSize_) {
                    previewSize_ = bounded;
                    Layout();
                }
                return 0;
            }
            break;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (dragging_) {
                dragging_ = false;
                if (msg == WM_LBUTTONUP && ::GetCapture() == wnd) ::ReleaseCapture();
                return 0;
            }
            break;
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
}

void TfmDocMngForm::SaveState(TIniFile& ini) const {
    const std::wstring sec = className_;
    ini.WriteBool(sec, L"preview_visible", showPreview_);
    ini.WriteInteger(sec, L"preview_mode", int(FCompareMode));
    ini.WriteInteger(sec, PreviewBottom() ? L"preview_height" : L"preview_width", previewSize_);
}

void TfmDocMngForm::LoadState(const TIniFile& ini) {
    const std::wstring sec = className_;
    previewSize_ = ini.ReadInteger(sec, PreviewBottom() ? L"preview_height" : L"preview_width", previewSize_);
    showPreview_ = ini.ReadBool(sec, L"preview_visible", true);
    const int mode = ini.ReadInteger(sec, L"preview_mode", int(cmpHead));
    FCompareMode = mode >= cmpNone && mode <= cmpHead ? TCompareMode(mode) : cmpHead;
    Layout();
}

void TfmDocMngForm::SetCompareMode(TCompareMode mode) {
    if (mode == FCompareMode) return;
    FCompareMode = mode;
    UpdatePreview();
}

void TfmDocMngForm::SetShowPreview(bool on) {
    showPreview_ = on;
    if (!on) ::SetWindowTextW(CodeView, L"");
    Layout();
    UpdatePreview();
}

void TfmDocMngForm::SetList(TDocList list) {
    tree_->Model().Clear();
    docList = std::move(list);
    FillTree();
}

TDocList TfmDocMngForm::TakeList() {
    tree_->Model().Clear();
    TDocList list = std::move(docList);
    docList.clear();
    return list;
}

void TfmDocMngForm::SaveTreeState() {
    TVirtualTree& m = tree_->Model();
    treeState.clear();
    treeStateSel.clear();
    TDocumentManager* mng = DocManager();
    if (TDocFileInfo* r = Selected(); r && !(mng && mng->Host().IsSingleEditor())) treeStateSel = r->fileName;
    for (unsigned i = 0; i < m.RootNodeCount(); ++i)
        if (PVirtualNode n = m.Child(nullptr, i); m.Expanded(n))
            if (const TDocFileInfo* r = GetNodeInfo(n)) treeState.push_back(r->fileName);
}

void TfmDocMngForm::RebuildTree() {
    SaveTreeState();
    FillTree();
}

void TfmDocMngForm::FillTree() {
    TVirtualTree& m = tree_->Model();
    m.Clear();
    const std::vector<TDocTreeDoc> docs = BuildDocTree(docList, [this](TDocFileInfo& r) { return DocFilter(r); });
    PVirtualNode sel = nullptr;
    for (const TDocTreeDoc& d : docs) {
        PVirtualNode n = m.AddChild(nullptr, d.doc);
        if (d.doc->fileName == treeStateSel) sel = n;
        for (TDocFileInfo* r : d.revisions)
            if (PVirtualNode c = m.AddChild(n, r); r->fileName == treeStateSel) sel = c;
        const bool open = docs.size() == 1 || std::any_of(treeState.begin(), treeState.end(),
                                                          [&](auto& s) { return EqualIdentText(s, d.doc->fileName); });
        if (open) m.Expand(n);
    }
    if (m.SortColumn() >= 0) m.SortTree(m.SortColumn(), m.SortDirection());
    if (sel) {
        m.Select(sel);
        tree_->SetFocusedNode(sel);
    }
    if (stateImages_) UpdateChecks();
    if (tree_->HandleAllocated()) ::InvalidateRect(tree_->Handle(), nullptr, FALSE);
    UpdatePreview();
}

std::vector<std::wstring> TfmDocMngForm::RowNames() const {
    std::vector<std::wstring> v;
    TVirtualTree& m = tree_->Model();
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        if (const TDocFileInfo* r = GetNodeInfo(n)) v.push_back(r->dispName);
        for (unsigned j = 0; j < m.ChildCount(n); ++j)
            if (const TDocFileInfo* r = GetNodeInfo(m.Child(n, j))) v.push_back(L"  " + r->dispName);
    }
    return v;
}

TDocFileInfo* TfmDocMngForm::Selected(bool* docNode) const {
    PVirtualNode n = tree_ ? tree_->Model().GetFirstSelected() : nullptr;
    if (docNode) *docNode = IsDocNode(n);
    return GetNodeInfo(n);
}

bool TfmDocMngForm::SelectRow(int row) {
    TVirtualTree& m = tree_->Model();
    PVirtualNode n = m.NodeAtRow(row);
    if (!n) return false;
    m.ClearSelection();
    m.Select(n);
    tree_->SetFocusedNode(n);
    UpdatePreview();
    return true;
}

void TfmDocMngForm::MarkChanges(std::wstring& text, const std::wstring& compareFile) {
    std::wstring other;
    bool cut = false;
    ReadRevisionFile(compareFile, other, kPreviewLimit, &cut);
    truncated_ = truncated_ || cut;
    merged_ = MergeLines(SplitDocLines(text), SplitDocLines(other));
    text.clear();
    for (size_t i = 0; i < merged_.size(); ++i) text += (i ? L"\r\n" : L"") + merged_[i].text;
    if (pbChanges) {
        pbChanges->hltLines.clear();
        for (const TMergedLine& l : merged_)
            pbChanges->hltLines.push_back(l.mark == 1 ? kDeletedLineColour : l.mark == 2 ? kAddedLineColour : 0);
    }
}

void TfmDocMngForm::UpdatePreview() {
    if (!showPreview_ || !CodeView) return;
    merged_.clear();
    truncated_ = false;
    if (pbChanges) pbChanges->hltLines.clear();
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    std::wstring text;
    bool white = false, compared = false;
    if (!r) {
        text = L"Nothing selected";
    } else {
        TDocumentManager* mng = DocManager();
        IDocTab* t = nullptr;
        TDocItemPtr d;
        if (docNode && (r->status & TDocFileInfo::stOpened) && mng) {
            t = mng->FindTarget(r->fileName);
            if (!t) d = mng->FindDocument(r->fileName);
        }
        const std::wstring src = PreviewSourceFile(*r, docNode, t != nullptr);
        if (t || d || DocFileExists(src)) {
            if (t)
                text = t->Text();
            else if (d)
                text = d->Text();
            else
                ReadRevisionFile(src, text, kPreviewLimit, &truncated_);
            const std::wstring cmp = PreviewCompareFile(*r, docNode, FCompareMode, t != nullptr);
            if (!cmp.empty()) {
                MarkChanges(text, cmp);
                compared = true;
            }
            white = true;
        } else {
            text = IsNewFile(r->fileName) ? L"File is new." : L"File " + r->fileName + L" does not exist.";
        }
    }
    changeMapShown_ = compared;
    previewText_ = text;
    SetMemoReadOnly(CodeView, false);
    ClearMemoLineMarkers(CodeView, kAddedMarker);
    ClearMemoLineMarkers(CodeView, kDeletedMarker);
    ::SetWindowTextW(CodeView, text.c_str());
    for (size_t i = 0; i < merged_.size(); ++i)
        if (merged_[i].mark) AddMemoLineMarker(CodeView, int(i), merged_[i].mark == 2 ? kAddedMarker : kDeletedMarker);
    SetMemoReadOnly(CodeView, true);
    SetMemoBackground(CodeView, white ? ::GetSysColor(COLOR_WINDOW) : ::GetSysColor(COLOR_BTNFACE), !white);
    SetMemoGutter(CodeView, white);
    ::ShowWindow(pnlWarn, truncated_ ? SW_SHOWNA : SW_HIDE);
    Layout();
    if (pbChanges) pbChanges->MakeChangesImg();
}

bool TfmDocMngForm::PreviewActionEnabled(UINT id) const {
    bool docNode = false;
    const TDocFileInfo* r = Selected(&docNode);
    return id != actCompareRevisions || (r && docNode);
}

bool TfmDocMngForm::PreviewActionChecked(UINT id) const {
    if (id == actPreview) return showPreview_;
    if (id >= actCompareNone && id <= actCompareHead) return FCompareMode == TCompareMode(id - actCompareNone);
    return false;
}

void TfmDocMngForm::RunPreviewAction(UINT id) {
    if (!PreviewActionEnabled(id)) return;
    switch (id) {
        case actPreview:
            SetShowPreview(!showPreview_);
            break;
        case actCompareNone:
        case actComparePrior:
        case actCompareHead:
            SetCompareMode(TCompareMode(id - actCompareNone));
            break;
        case actCompareRevisions:
            if (TDocFileInfo* r = Selected()) ShowFileHistory(nullptr, r->fileName);
            break;
        default:
            break;
    }
}

void TfmDocMngForm::AddPreviewItems(HMENU m, bool withCompare) const {
    auto add = [&](HMENU menu, UINT id, const wchar_t* text) {
        ::AppendMenuW(
            menu, MF_STRING | (PreviewActionEnabled(id) ? 0 : MF_GRAYED) | (PreviewActionChecked(id) ? MF_CHECKED : 0),
            id, text);
    };
    HMENU cmp = ::CreatePopupMenu();
    add(m, actPreview, L"Preview");
    if (!withCompare) {
        ::DestroyMenu(cmp);
        return;
    }
    add(cmp, actCompareNone, L"None");
    add(cmp, actComparePrior, L"Prior Revision");
    add(cmp, actCompareHead, L"Head Revision");
    ::AppendMenuW(cmp, MF_SEPARATOR, 0, nullptr);
    add(cmp, actCompareRevisions, L"Custom...");
    ::AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(cmp), L"Compare");
}

} // namespace qv
