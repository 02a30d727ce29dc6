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
constexpr int kTopHeight = 24, kButtonsHeight = 29, kSplitter = 4;
constexpr int kAddedMarker = 24, kDeletedMarker = 25;
constexpr int kPreviewLimit = 65536;
enum : UINT { idKindCombo = 100, idFilterCombo, idTypeCombo };

class TRecentTree : public TVirtualStringTree {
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

std::wstring WindowText(HWND w) {
    const int n = ::GetWindowTextLengthW(w);
    std::wstring s(size_t(n), L'\0');
    if (n > 0) ::GetWindowTextW(w, s.data(), n + 1);
    return s;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, UINT id, DWORD ex = 0) {
    HWND w = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return w;
}

} // namespace

TfmDocRecent::TfmDocRecent(HWND parent) : TSmallWnd(L"TfmDocRecent") {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    RegisterSynMemoClasses();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = L"TfmDocRecent";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RECT rc{};
    ::GetClientRect(parent, &rc);
    if (!CreateWnd(wc, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom, parent))
        throw std::runtime_error("the Recent Documents window could not be made");
    cbKind = Child(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, idKindCombo);
    for (const wchar_t* k :
         {L"Current Document", L"All Documents", L"Currently Opened", L"Saved Documents", L"Unsaved Documents"})
        ::SendMessageW(cbKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(cbKind, CB_SETCURSEL, dkAll, 0);
    lblFilter = Child(wnd, L"STATIC", L"       Filter:  ", SS_CENTERIMAGE, 0);
    cbFilter = Child(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, idFilterCombo);
    cbType = Child(wnd, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, idTypeCombo);
    for (const wchar_t* k : {L"Filter by Name", L"Filter by Content"})
        ::SendMessageW(cbType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::SendMessageW(cbType, CB_SETCURSEL, 0, 0);
    // The hints of the filter row.
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, wnd, nullptr, nullptr, nullptr);
    for (auto [ctl, hint] : {std::pair{cbKind, L"Document kind"}, {cbFilter, L"Filter"}, {cbType, L"Filter type"}}) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = wnd;
        ti.uId = reinterpret_cast<UINT_PTR>(ctl);
        ti.lpszText = const_cast<wchar_t*>(hint);
        ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    lblWarn = Child(wnd, L"STATIC", L"Displayed text was trimmed to first 64K", SS_CENTERIMAGE, 0);
    ::ShowWindow(lblWarn, SW_HIDE);
    memo_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 10, 10, wnd, nullptr, nullptr, nullptr);
    if (memo_) {
        SetMemoOwnPopupOff(memo_);
        SetMemoLineNumbers(memo_, false);
        SetMemoFolding(memo_, false);
        DefineMemoLineMarker(memo_, kAddedMarker, kAddedLineColour);
        DefineMemoLineMarker(memo_, kDeletedMarker, kDeletedLineColour);
        SetMemoReadOnly(memo_, true);
    }
    if (memo_) {
        pbChanges_ = std::make_unique<TEditorLinesNavigator>(wnd, memo_);
        ::ShowWindow(pbChanges_->wnd, SW_HIDE);
    }
    btnOpen = Child(wnd, L"BUTTON", L"Open", BS_PUSHBUTTON | WS_TABSTOP, idOpen);
    btnClose = Child(wnd, L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, idClose);
    images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 9, 1);
    if (images_) FillDocListImages(images_);

    auto tree = std::make_unique<TRecentTree>(nullptr);
    TRecentTree& t = *tree;
    tree_ = std::move(tree);
    t.FImageWidth = 18;
    for (auto [caption, width] : {std::pair{L"Name", 150}, {L"Path", 200}, {L"Time", 120}, {L"Size", 70}, {L"PID", 60}})
        t.AddColumn(caption, width, std::wstring(caption) == L"Size" || std::wstring(caption) == L"PID");
    TVirtualTree& m = t.Model();
    m.OnGetText = [this](TVirtualTree&, PVirtualNode node, int col) {
        const TDocFileInfo* r = RecordOf(node);
        return r ? DocCellText(*r, !node->Parent(), col, &LocalTimeText) : std::wstring();
    };
    m.OnCompareNodes = [this](TVirtualTree&, PVirtualNode a, PVirtualNode b, int col) {
        const TDocFileInfo *x = RecordOf(a), *y = RecordOf(b);
        return x && y ? CompareDocNodes(*x, *y, !a->Parent(), col) : 0;
    };
    t.OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode node, const RECT& r) {
        const TDocFileInfo* rec = RecordOf(node);
        if (!rec || !images_) return;
        const int top = r.top + (r.bottom - r.top - 16) / 2;
        ImageList_Draw(images_, DocNodeImage(*rec, !node->Parent()), dc, r.left, top, ILD_TRANSPARENT);
        if (rec->status & TDocFileInfo::stLocked) ImageList_Draw(images_, dpLocked, dc, r.left, top, ILD_TRANSPARENT);
    };
    t.OnGetHint = [this](TVirtualStringTree&, PVirtualNode node, int col) {
        const TDocFileInfo* rec = RecordOf(node);
        return rec && col == 0 ? DocNodeHint(*rec, !node->Parent(), &DbTypeName) : std::wstring();
    };
    t.OnPaintText = [this](TVirtualStringTree& tv, PVirtualNode node, int, TVTTextStyle& st) {
        const TDocFileInfo* rec = RecordOf(node);
        if (!rec || tv.Model().Selected(node)) return;
        const TDocFileInfo& doc = rec->parentDoc ? *rec->parentDoc : *rec;
        const std::wstring current = Filter().currentFile;
        if (!node->Parent() && !current.empty() && EqualIdentText(current, rec->fileName))
            st.bold = true;
        else if (!(doc.status & TDocFileInfo::stOpened))
            st.color = RGB(128, 128, 128);
    };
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
    t.OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) {
        GuardBoundary([] { return std::wstring(L"Recent Documents preview"); }, [&] { UpdatePreview(); });
    };
    t.OnDblClick = [this](TObject*) { Run(idOpen); };
    t.OnContextPopup = [this](TVirtualStringTree&, int x, int y) { Popup(x, y); };
    t.PlaceIn(wnd);
    m.SortTree(dcTime, sdDescending); // newest first
    t.UpdateSortArrow();
    Layout();
}

TfmDocRecent::~TfmDocRecent() {
    tree_.reset();
    pbChanges_.reset();
    DestroyWnd();
    if (images_) ImageList_Destroy(images_);
}

TDocFileInfo* TfmDocRecent::RecordOf(TVirtualNode* node) const {
    if (!node) return nullptr;
    auto* p = std::any_cast<TDocFileInfo*>(&node->Data);
    return p ? *p : nullptr;
}

void TfmDocRecent::Layout() {
    if (!wnd) return;
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    const int w = rc.right, h = rc.bottom, m = 3;
    const bool floating = gPane && gPane->Docked() == dcFloating;
    const int bottom = floating ? kButtonsHeight : 0;
    ::MoveWindow(cbKind, m, m, 145, 200, TRUE);
    const int d = w - 145 - 2 * m;
    // 58 rather than 50 pixels: the label's leading blanks and "Filter:" need them in this font.
    const int typeW = d > 170 ? 110 : 0, lblW = d > 220 ? 58 : 8;
    ::MoveWindow(lblFilter, m + 145, m + 2, lblW, 18, TRUE);
    ::ShowWindow(cbFilter, d > 30 ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(cbType, typeW ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(cbFilter, m + 145 + lblW, m, std::max(0, w - 2 * m - 145 - lblW - typeW - (typeW ? 3 : 0)), 200, TRUE);
    ::MoveWindow(cbType, w - m - typeW, m, typeW, 200, TRUE);
    const int top = m + kTopHeight + 2, bodyH = std::max(0, h - top - bottom - m);
    const int client = w - 2 * m;
    const bool below = PreviewBottom();
    // The preview's size along its direction, at most the larger of (panel - 100) and half of it.
    const int along = below ? bodyH : client;
    const int ps = showPreview_ ? std::min(previewSize_, std::max(along - 100, along / 2)) : 0;
    const int gap = ps ? kSplitter : 0;
    const int treeW = below ? client : std::max(0, client - ps - gap);
    const int treeH = below ? std::max(0, bodyH - ps - gap) : bodyH;
    if (tree_ && tree_->HandleAllocated())
        ::SetWindowPos(tree_->Handle(), nullptr, m, top, treeW, treeH, SWP_NOZORDER | SWP_NOACTIVATE);
    const int px = below ? m : m + treeW + gap, py = below ? top + treeH + gap : top;
    const int pw = below ? client : ps, ph = below ? ps : bodyH;
    const int warnH = ::IsWindowVisible(lblWarn) ? 20 : 0;
    ::MoveWindow(lblWarn, px, py, pw, warnH, TRUE);
    const int navW = changeMapShown_ ? TEditorLinesNavigator::kWidth : 0;
    ::ShowWindow(memo_, ps ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(memo_, px, py + warnH, std::max(0, pw - navW), std::max(0, ph - warnH), TRUE);
    if (pbChanges_) {
        ::ShowWindow(pbChanges_->wnd, ps && navW ? SW_SHOWNA : SW_HIDE);
        ::MoveWindow(pbChanges_->wnd, px + pw - navW, py + warnH, navW, std::max(0, ph - warnH), TRUE);
    }
    ::ShowWindow(btnOpen, floating ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(btnClose, floating ? SW_SHOWNA : SW_HIDE);
    ::MoveWindow(btnClose, w - m - 75, h - kButtonsHeight + 2, 75, 24, TRUE);
    ::MoveWindow(btnOpen, w - m - 155, h - kButtonsHeight + 2, 75, 24, TRUE);
}

bool TfmDocRecent::PreviewBottom() const {
    const int32_t d = gPane ? gPane->Docked() : dcFloating;
    return d == dcEdLeft || d == dcEdRight || d == dcMainLeft || d == dcMainRight;
}

void TfmDocRecent::SaveState(TIniFile& ini) const {
    const std::wstring sec = L"TfmDocRecent";
    ini.WriteBool(sec, L"preview_visible", showPreview_);
    ini.WriteInteger(sec, L"preview_mode", int(compareMode_));
    ini.WriteInteger(sec, PreviewBottom() ? L"preview_height" : L"preview_width", previewSize_);
}

void TfmDocRecent::LoadState(const TIniFile& ini) {
    const std::wstring sec = L"TfmDocRecent";
    previewSize_ = ini.ReadInteger(sec, PreviewBottom() ? L"preview_height" : L"preview_width", previewSize_);
    showPreview_ = ini.ReadBool(sec, L"preview_visible", true);
    const int mode = ini.ReadInteger(sec, L"preview_mode", int(cmpHead));
    compareMode_ = mode >= cmpNone && mode <= cmpHead ? TCompareMode(mode) : cmpHead;
    Layout();
}

TRecentFilter TfmDocRecent::Filter() const {
    TRecentFilter f;
    f.kind = TDocKind(std::max<LRESULT>(0, ::SendMessageW(cbKind, CB_GETCURSEL, 0, 0)));
    f.text = WindowText(cbFilter);
    f.byContent = ::SendMessageW(cbType, CB_GETCURSEL, 0, 0) == 1;
    if (ActiveTarget && !ActiveTarget->srcFileName.empty()) f.currentFile = ActiveTarget->srcFileName;
    return f;
}

void TfmDocRecent::SetKind(TDocKind kind) {
    ::SendMessageW(cbKind, CB_SETCURSEL, WPARAM(kind), 0);
    RebuildTree();
}

void TfmDocRecent::SetFilterText(const std::wstring& text, bool byContent) {
    ::SendMessageW(cbType, CB_SETCURSEL, byContent ? 1 : 0, 0);
    ::SetWindowTextW(cbFilter, text.c_str());
    RebuildTree();
}

void TfmDocRecent::SetCompareMode(TCompareMode mode) {
    if (mode == compareMode_) return;
    compareMode_ = mode;
    UpdatePreview();
}

void TfmDocRecent::SetList(TDocList list) {
    tree_->Model().Clear();
    list_ = std::move(list);
    FillTree();
}

void TfmDocRecent::RebuildTree() {
    TVirtualTree& m = tree_->Model();
    treeState_.clear();
    treeStateSel_.clear();
    if (TDocFileInfo* r = Selected()) treeStateSel_ = r->fileName;
    for (unsigned i = 0; i < m.RootNodeCount(); ++i)
        if (PVirtualNode n = m.Child(nullptr, i); m.Expanded(n))
            if (const TDocFileInfo* r = RecordOf(n)) treeState_.push_back(r->fileName);
    FillTree();
}

void TfmDocRecent::FillTree() {
    TVirtualTree& m = tree_->Model();
    m.Clear();
    const TRecentFilter f = Filter();
    const std::vector<TDocTreeDoc> docs = BuildDocTree(list_, [&f](TDocFileInfo& r) { return RecentDocFilter(r, f); });
    PVirtualNode sel = nullptr;
    for (const TDocTreeDoc& d : docs) {
        PVirtualNode n = m.AddChild(nullptr, d.doc);
        if (d.doc->fileName == treeStateSel_) sel = n;
        for (TDocFileInfo* r : d.revisions)
            if (PVirtualNode c = m.AddChild(n, r); r->fileName == treeStateSel_) sel = c;
        const bool open = docs.size() == 1 || std::any_of(treeState_.begin(), treeState_.end(),
                                                          [&](auto& s) { return EqualIdentText(s, d.doc->fileName); });
        if (open) m.Expand(n);
    }
    if (m.SortColumn() >= 0) m.SortTree(m.SortColumn(), m.SortDirection());
    if (sel) {
        m.Select(sel);
        tree_->SetFocusedNode(sel);
    }
    if (tree_->HandleAllocated()) ::InvalidateRect(tree_->Handle(), nullptr, FALSE);
    UpdatePreview();
}

void TfmDocRecent::ReloadDocuments() {
    RebuildTree();
    TDocList fresh;
    if (TDocumentManager* mng = DocManager()) {
        bool abnormal = false;
        mng->GetDocumentInfos(fresh, abnormal, false);
    }
    tree_->Model().Clear();
    list_ = std::move(fresh);
    FillTree();
}

std::vector<std::wstring> TfmDocRecent::RowNames() const {
    std::vector<std::wstring> v;
    TVirtualTree& m = tree_->Model();
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
        PVirtualNode n = m.Child(nullptr, i);
        if (const TDocFileInfo* r = RecordOf(n)) v.push_back(r->dispName);
        for (unsigned j = 0; j < m.ChildCount(n); ++j)
            if (const TDocFileInfo* r = RecordOf(m.Child(n, j))) v.push_back(L"  " + r->dispName);
    }
    return v;
}

TDocFileInfo* TfmDocRecent::Selected(bool* docNode) const {
    PVirtualNode n = tree_ ? tree_->Model().GetFirstSelected() : nullptr;
    if (docNode) *docNode = n && !n->Parent();
    return RecordOf(n);
}

bool TfmDocRecent::SelectRow(int row) {
    TVirtualTree& m = tree_->Model();
    PVirtualNode n = m.NodeAtRow(row);
    if (!n) return false;
    m.ClearSelection();
    m.Select(n);
    tree_->SetFocusedNode(n);
    UpdatePreview();
    return true;
}

void TfmDocRecent::SelectDocument(const std::wstring& fileName) {
    for (int pass = 0; pass < 2; ++pass) {
        TVirtualTree& m = tree_->Model();
        for (unsigned i = 0; i < m.RootNodeCount(); ++i) {
            PVirtualNode n = m.Child(nullptr, i);
            if (const TDocFileInfo* r = RecordOf(n); r && EqualIdentText(r->fileName, fileName)) {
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
        ::SendMessageW(cbKind, CB_SETCURSEL, dkOpened, 0);
        FillTree();
    }
}

void TfmDocRecent::UpdatePreview() {
    if (!showPreview_ || !memo_) return;
    merged_.clear();
    truncated_ = false;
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
            const std::wstring cmp = PreviewCompareFile(*r, docNode, compareMode_, t != nullptr);
            if (!cmp.empty()) {
                std::wstring other;
                bool cut = false;
                ReadRevisionFile(cmp, other, kPreviewLimit, &cut);
                truncated_ = truncated_ || cut;
                merged_ = MergeLines(SplitDocLines(text), SplitDocLines(other));
                text.clear();
                for (size_t i = 0; i < merged_.size(); ++i) text += (i ? L"\r\n" : L"") + merged_[i].text;
                compared = true;
            }
            white = true;
        } else {
            text = IsNewFile(r->fileName) ? L"File is new." : L"File " + r->fileName + L" does not exist.";
        }
    }
    changeMapShown_ = compared;
    if (pbChanges_) {
        pbChanges_->hltLines.clear();
        for (const TMergedLine& l : merged_)
            pbChanges_->hltLines.push_back(l.mark == 1 ? kDeletedLineColour : l.mark == 2 ? kAddedLineColour : 0);
    }
    previewText_ = text;
    SetMemoReadOnly(memo_, false);
    ClearMemoLineMarkers(memo_, kAddedMarker);
    ClearMemoLineMarkers(memo_, kDeletedMarker);
    ::SetWindowTextW(memo_, text.c_str());
    for (size_t i = 0; i < merged_.size(); ++i)
        if (merged_[i].mark) AddMemoLineMarker(memo_, int(i), merged_[i].mark == 2 ? kAddedMarker : kDeletedMarker);
    SetMemoReadOnly(memo_, true);
    SetMemoBackground(memo_, white ? ::GetSysColor(COLOR_WINDOW) : ::GetSysColor(COLOR_BTNFACE), !white);
    SetMemoGutter(memo_, white);
    ::ShowWindow(lblWarn, truncated_ ? SW_SHOWNA : SW_HIDE);
    if (btnOpen) ::EnableWindow(btnOpen, r != nullptr);
    Layout();
    if (pbChanges_) pbChanges_->MakeChangesImg();
}

bool TfmDocRecent::Confirm(const std::wstring& text) {
    if (confirm) return confirm(text);
    return ::MessageBoxW(wnd, text.c_str(), L"Confirmation", MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

bool TfmDocRecent::Enabled(UINT id) const {
    bool docNode = false;
    const TDocFileInfo* r = Selected(&docNode);
    switch (id) {
        case idOpen:
        case idOpenNew:
        case idHide:
        case idLocked:
            return r != nullptr;
        case idDelRevision:
            return r && !docNode;
        case idDelAllRevisions:
            return r && (!docNode || !r->revisions.empty());
        case idCmpCustom:
            return r && docNode;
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
    if (!Confirm(L"Do you want to remove file " + doc->dispName + L" from recent list?")) return;
    const std::wstring file = doc->fileName;
    tree_->Model().Clear();
    if (!(doc->status & TDocFileInfo::stExists))
        for (auto& rev : doc->revisions) ::DeleteFileW(rev->fileName.c_str());
    list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const auto& x) { return x.get() == doc; }), list_.end());
    if (TDocumentManager* mng = DocManager()) mng->RemoveDocNode(file);
    FillTree();
}

void TfmDocRecent::DeleteRevision() {
    bool docNode = false;
    TDocFileInfo* r = Selected(&docNode);
    if (!r || docNode || !Confirm(L"Do you want to delete selected revision?")) return;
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
    if (!Confirm(q)) return;
    for (auto& rev : doc->revisions) ::DeleteFileW(rev->fileName.c_str());
    tree_->Model().Clear();
    const std::wstring file = doc->fileName;
    if (exists) {
        doc->revisions.clear();
    } else {
        list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const auto& x) { return x.get() == doc; }),
                    list_.end());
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
                          case idOpen:
                          case idOpenNew:
                              Open(id == idOpenNew);
                              break;
                          case idHide:
                              HideDocument();
                              break;
                          case idDelRevision:
                              DeleteRevision();
                              break;
                          case idDelAllRevisions:
                              DeleteAllRevisions();
                              break;
                          case idLocked:
                              ToggleLock();
                              break;
                          case idPreview:
                              showPreview_ = !showPreview_;
                              if (!showPreview_) ::SetWindowTextW(memo_, L"");
                              Layout();
                              UpdatePreview();
                              break;
                          case idCmpNone:
                          case idCmpPrior:
                          case idCmpHead:
                              SetCompareMode(TCompareMode(id - idCmpNone));
                              break;
                          case idCmpCustom:
                              if (TDocFileInfo* r = Selected()) ShowFileHistory(nullptr, r->fileName);
                              break;
                          case idRefresh:
                              ReloadDocuments();
                              break;
                          case idClose:
                              if (gPane) ::PostMessageW(::GetAncestor(gPane->Window(), GA_ROOT), WM_CLOSE, 0, 0);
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
    HMENU m = ::CreatePopupMenu(), cmp = ::CreatePopupMenu();
    auto add = [&](HMENU menu, UINT id, const wchar_t* text, bool checked = false) {
        ::AppendMenuW(menu, MF_STRING | (Enabled(id) ? 0 : MF_GRAYED) | (checked ? MF_CHECKED : 0), id, text);
    };
    add(m, idOpen, L"Open");
    add(m, idOpenNew, L"Open as New");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, idHide, L"Hide Document");
    add(m, idDelRevision, L"Delete Revision");
    add(m, idDelAllRevisions, L"Delete All Revisions");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, idLocked, L"Locked", doc && (doc->status & TDocFileInfo::stLocked));
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, idPreview, L"Preview", showPreview_);
    add(cmp, idCmpNone, L"None", compareMode_ == cmpNone);
    add(cmp, idCmpPrior, L"Prior Revision", compareMode_ == cmpPrior);
    add(cmp, idCmpHead, L"Head Revision", compareMode_ == cmpHead);
    ::AppendMenuW(cmp, MF_SEPARATOR, 0, nullptr);
    add(cmp, idCmpCustom, L"Custom...");
    ::AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(cmp), L"Compare");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, idRefresh, L"Refresh");
    const UINT id = UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) Run(id);
}

void TfmDocRecent::FilterLeft() {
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

LRESULT TfmDocRecent::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            Layout();
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam), code = HIWORD(wParam);
            GuardBoundary([] { return std::wstring(L"Recent Documents filter"); },
                          [&] {
                              if (id == idKindCombo && code == CBN_SELCHANGE) RebuildTree();
                              if (id == idTypeCombo && code == CBN_SELCHANGE) RebuildTree();
                              if (id == idFilterCombo && code == CBN_EDITCHANGE && !Filter().byContent) RebuildTree();
                              if (id == idFilterCombo && code == CBN_SELENDOK && Filter().byContent) {
                                  const LRESULT i = ::SendMessageW(cbFilter, CB_GETCURSEL, 0, 0);
                                  if (i >= 0) {
                                      std::wstring t(size_t(::SendMessageW(cbFilter, CB_GETLBTEXTLEN, i, 0)), L'\0');
                                      ::SendMessageW(cbFilter, CB_GETLBTEXT, i, LPARAM(t.data()));
                                      ::SetWindowTextW(cbFilter, t.c_str());
                                  }
                                  RebuildTree();
                              }
                              if (id == idFilterCombo && code == CBN_KILLFOCUS) FilterLeft();
                          });
            if ((id == idOpen || id == idClose) && code == BN_CLICKED) Run(id);
            return 0;
        }
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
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
