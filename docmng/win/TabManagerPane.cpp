#include "docmng/win/TabManagerPane.h"

#include <commctrl.h>

#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetManager.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/RecentDocsPane.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/Kinds.h"
#include "foundation/LogUnit.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

TTabManagerPane* gPane = nullptr;
constexpr UINT_PTR Timer1 = 1;
constexpr UINT kTickMs = 1000;
constexpr COLORREF kSilver = RGB(192, 192, 192);

int LocaleCompare(const std::wstring& a, const std::wstring& b) {
    const wchar_t *x = a.c_str(), *y = b.c_str();
    const int n = int(a.size()), m = int(b.size());
    const int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x, n, y,
                                   m); // seam-check: allow case-fold — the user's locale order
    return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

} // namespace

TfrmTabManager::TfrmTabManager(HWND parent) : TSmallWnd(L"TfrmTabManager") {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (TDocumentManager* m = DocManager())
        rows_ = std::make_unique<TTabRows>(
            m->Host(), [this](int p, int col) { return CellText(-p, col); }, &LocaleCompare);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = L"TfrmTabManager";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RECT rc{};
    ::GetClientRect(parent, &rc);
    if (!CreateWnd(wc, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom, parent))
        throw std::runtime_error("the Tab Manager's window could not be made");
}

TfrmTabManager::~TfrmTabManager() {
    DestroyWnd();
    if (ImageList) ImageList_Destroy(ImageList);
    if (toolImages_) ImageList_Destroy(toolImages_);
    if (bold_) ::DeleteObject(bold_);
}

void TfrmTabManager::Layout() {
    if (!wnd) return;
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    int top = 0;
    if (ToolBar1) {
        ::SendMessageW(ToolBar1, TB_AUTOSIZE, 0, 0);
        RECT tr{};
        ::GetWindowRect(ToolBar1, &tr);
        top = tr.bottom - tr.top;
    }
    if (tree) ::MoveWindow(tree, 0, top, rc.right, rc.bottom > top ? rc.bottom - top : 0, TRUE);
}

IDocTab* TfrmTabManager::TabOf(const TDocItemPtr& doc) const {
    TDocumentManager* m = DocManager();
    return m && doc ? m->FindTarget(doc, false) : nullptr;
}

TDocItemPtr TfrmTabManager::NodeDocument(int row) const { return rows_ ? rows_->Document(row) : nullptr; }

// row < 0 stands for the position -row (what sorting asks before the rows exist).
std::wstring TfrmTabManager::CellText(int row, int column) const {
    TDocItemPtr doc;
    if (row < 0) {
        if (TDocumentManager* m = DocManager(); m && -row <= m->Host().Count()) doc = m->Host().Get(-row);
    } else {
        doc = NodeDocument(row);
    }
    if (!doc) return {};
    switch (column) {
        case tcFileName:
            return TabNameText(*doc);
        case tcFilePath:
            return TabPathText(*doc);
        case tcConnection:
            if (TTargetManager* trm = TargetOfTab(TabOf(doc)))
                if (TAssistManager* am = trm->AssistMng()) return am->GetConnName();
            return {};
        case tcText:
            if (IDocTab* t = TabOf(doc)) return TabLinesText(t->Text());
            return {};
        default:
            return {};
    }
}

int TfrmTabManager::CellImage(int row, int column) const {
    TDocItemPtr doc = NodeDocument(row);
    if (!doc) return -1;
    if (column == tcFileName) {
        if (!TabOf(doc)) return tiDocNoTarget;
        return doc->Saved() ? tiDocSaved : tiDocUnsaved;
    }
    if (column == tcConnection)
        if (TTargetManager* trm = TargetOfTab(TabOf(doc)))
            if (TAssistManager* am = trm->AssistMng(); am && am->pref) return int(am->pref->dbType);
    return -1;
}

void TfrmTabManager::RefreshList() {
    if (!rows_) return;
    rows_->Refresh();
    if (!tree) return;
    ::SendMessageW(tree, LVM_SETITEMCOUNT, WPARAM(rows_->Rows().size()), LVSICF_NOSCROLL);
    Select(rows_->Selected());
    ::InvalidateRect(tree, nullptr, FALSE);
    ShowSortArrow();
    UpdateCommands();
}

void TfrmTabManager::Timer1Timer() {
    if (!rows_ || !tree || !::IsWindowVisible(tree)) return;
    if (int(rows_->Rows().size()) != DocManager()->Host().Count())
        RefreshList();
    else
        ::InvalidateRect(tree, nullptr, FALSE);
}

void TfrmTabManager::Select(int row) {
    if (rows_) rows_->Select(row);
    if (!tree) return;
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(tree, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&it));
    if (row >= 0) {
        it.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(tree, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&it));
        ::SendMessageW(tree, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    }
}

bool TfrmTabManager::Enabled(UINT command) const {
    const TTabCommands c = TabCommands(NodeDocument());
    switch (command) {
        case actActivate:
            return c.activate;
        case actSave:
            return c.save;
        case actRevisions:
            return c.revisions;
        case actExecHist:
            return c.execHist;
        case actClose:
            return c.close;
        default:
            return false;
    }
}

void TfrmTabManager::UpdateCommands() {
    if (!ToolBar1) return;
    for (UINT id : {actActivate, actSave, actRevisions, actExecHist, actClose})
        ::SendMessageW(ToolBar1, TB_ENABLEBUTTON, id, MAKELONG(Enabled(id), 0));
}

void TfrmTabManager::tbActivateClick() {
    if (TDocItemPtr d = NodeDocument()) d->Activate();
}

void TfrmTabManager::tbSaveClick() {
    if (TDocItemPtr d = NodeDocument()) d->Save();
    if (tree) ::InvalidateRect(tree, nullptr, FALSE);
    UpdateCommands();
}

void TfrmTabManager::tbRevisionsClick() {
    TDocItemPtr d = NodeDocument();
    if (!d) return;
    const std::wstring file = d->FileName();
    TDocRecentPan* pane = ShowRecentDocs(ActiveTarget);
    if (!pane) return;
    if (pane->Docked() >= dcEdBottom && pane->Docked() <= dcEdRight && ActiveTarget &&
        pane->FEditorWnd != ActiveTarget->TargetWnd())
        pane->SetEditorWnd(ActiveTarget->TargetWnd());
    if (pane->fm) pane->fm->SelectDocument(file);
}

void TfrmTabManager::actCloseExecute() {
    TDocItemPtr d = NodeDocument();
    if (!d) return;
    auto ask = askClose ? askClose : [this](const std::wstring& q) {
        const int r = ::MessageBoxW(wnd, q.c_str(), L"Question", MB_ICONQUESTION | MB_YESNOCANCEL);
        return r == IDYES ? caYes : r == IDNO ? caNo : caCancel;
    };
    if (CloseTabDocument(*d, ask)) RefreshList();
}

void TfrmTabManager::actExecHistExecute() {
    TDocItemPtr d = NodeDocument();
    if (!d) return;
    d->Activate();
    if (ActiveTarget) ::SendMessageW(ActiveTarget->TargetWnd(), WM_COMMAND, cmdSqlHistory, 0);
}

void TfrmTabManager::HeaderClick(int column) {
    if (!rows_) return;
    rows_->HeaderClick(column);
    RefreshList();
}

void TfrmTabManager::ShowSortArrow() {
    HWND header = tree ? reinterpret_cast<HWND>(::SendMessageW(tree, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header || !rows_) return;
    for (int i = 0; i < tcColumnCount; ++i) {
        HDITEMW h{};
        h.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, WPARAM(i), LPARAM(&h));
        h.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (rows_->Sorting().column == i) h.fmt |= rows_->Sorting().descending ? HDF_SORTDOWN : HDF_SORTUP;
        ::SendMessageW(header, HDM_SETITEMW, WPARAM(i), LPARAM(&h));
    }
}

void TfrmTabManager::Run(UINT id) {
    GuardBoundary([id] { return L"Tab Manager command " + std::to_wstring(id); },
                  [&] {
                      if (!Enabled(id)) return;
                      switch (id) {
                          case actActivate:
                              tbActivateClick();
                              break;
                          case actSave:
                              tbSaveClick();
                              break;
                          case actRevisions:
                              tbRevisionsClick();
                              break;
                          case actExecHist:
                              actExecHistExecute();
                              break;
                          case actClose:
                              actCloseExecute();
                              break;
                          default:
                              break;
                      }
                  });
}

void TfrmTabManager::Popup(int x, int y) {
    HMENU m = ::CreatePopupMenu();
    auto add = [&](UINT id, const wchar_t* text) {
        ::AppendMenuW(m, MF_STRING | (Enabled(id) ? 0 : MF_GRAYED), id, text);
    };
    add(actActivate, L"Activate");
    ::SetMenuDefaultItem(m, actActivate, FALSE);
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(actSave, L"Save");
    add(actRevisions, L"Revisions");
    add(actExecHist, L"Show SQL History");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(actClose, L"Close\tDel");
    const UINT id = UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) Run(id);
}

LRESULT TfrmTabManager::Notify(const NMHDR& n) {
    if (n.hwndFrom == ToolBar1 && n.code == TTN_GETDISPINFOW) {
        auto& tt = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(n));
        static const wchar_t* const hints[] = {L"",
                                               L"Activate selected document",
                                               L"Save selected document",
                                               L"Show revisions",
                                               L"Show SQL History",
                                               L"Close selected document"};
        if (tt.hdr.idFrom >= actActivate && tt.hdr.idFrom <= actClose)
            tt.lpszText = const_cast<wchar_t*>(hints[tt.hdr.idFrom]);
        return 0;
    }
    if (n.hwndFrom != tree) return 0;
    switch (n.code) {
        case LVN_GETDISPINFOW: {
            auto& di = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(n));
            const int row = di.item.iItem;
            GuardBoundary([] { return std::wstring(L"Tab Manager cell"); },
                          [&] {
                              if ((di.item.mask & LVIF_TEXT) && di.item.pszText && di.item.cchTextMax > 0) {
                                  cellBuf_ = CellText(row, di.item.iSubItem);
                                  const size_t k = std::min(cellBuf_.size(), size_t(di.item.cchTextMax - 1));
                                  cellBuf_.copy(di.item.pszText, k);
                                  di.item.pszText[k] = L'\0';
                              }
                              if (di.item.mask & LVIF_IMAGE) di.item.iImage = CellImage(row, di.item.iSubItem);
                          });
            return 0;
        }
        case NM_CUSTOMDRAW: {
            auto& cd = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(n));
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
            if (cd.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
            // The current target's names bold; a connection not connected in silver.
            TTargetManager* trm = nullptr;
            GuardBoundary([] { return std::wstring(L"Tab Manager paint"); },
                          [&] { trm = TargetOfTab(TabOf(NodeDocument(int(cd.nmcd.dwItemSpec)))); });
            cd.clrText = ::GetSysColor(COLOR_WINDOWTEXT);
            HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(tree, WM_GETFONT, 0, 0));
            if (trm && trm == ActiveTarget && (cd.iSubItem == tcFileName || cd.iSubItem == tcFilePath) && bold_)
                font = bold_;
            if (trm && cd.iSubItem == tcConnection)
                if (TAssistManager* am = trm->AssistMng(); am && !am->Connected()) cd.clrText = kSilver;
            ::SelectObject(cd.nmcd.hdc, font);
            return CDRF_NEWFONT;
        }
        case LVN_ITEMCHANGED: {
            const int sel = int(::SendMessageW(tree, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            if (rows_) rows_->Select(sel);
            UpdateCommands();
            return 0;
        }
        case LVN_COLUMNCLICK:
            HeaderClick(reinterpret_cast<const NMLISTVIEW&>(n).iSubItem);
            return 0;
        case NM_DBLCLK:
        case NM_RETURN:
            Run(actActivate);
            return 0;
        case NM_RCLICK: {
            POINT pt{};
            ::GetCursorPos(&pt);
            Popup(pt.x, pt.y);
            return 0;
        }
        case LVN_KEYDOWN:
            if (reinterpret_cast<const NMLVKEYDOWN&>(n).wVKey == VK_DELETE) Run(actClose);
            return 0;
        default:
            return 0;
    }
}

LRESULT TfrmTabManager::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            ImageList = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 21, 4);
            if (ImageList) FillTabManagerImages(ImageList);
            toolImages_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
            if (toolImages_) FillTabToolImages(toolImages_);
            ToolBar1 = ::CreateWindowExW(
                0, TOOLBARCLASSNAMEW, L"",
                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP, 0, 0,
                0, 0, wnd, nullptr, nullptr, nullptr);
            if (ToolBar1) {
                ::SendMessageW(ToolBar1, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
                ::SendMessageW(ToolBar1, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages_));
                const wchar_t* texts[] = {L"Activate", L"Save", L"Revisions", L"Show SQL History", L"Close"};
                const UINT ids[] = {actActivate, 0, actSave, actRevisions, actExecHist, 0, actClose};
                TBBUTTON b[7] = {};
                for (int i = 0, t = 0; i < 7; ++i) {
                    b[i].idCommand = int(ids[i]);
                    b[i].fsState = TBSTATE_ENABLED;
                    b[i].fsStyle = ids[i] == 0 ? BTNS_SEP : BTNS_AUTOSIZE | BTNS_SHOWTEXT;
                    if (ids[i] != 0) {
                        b[i].iBitmap = int(ids[i]) - 1;
                        b[i].iString = reinterpret_cast<INT_PTR>(texts[t++]);
                    }
                }
                ::SendMessageW(ToolBar1, TB_ADDBUTTONSW, 7, reinterpret_cast<LPARAM>(b));
            }
            tree = ::CreateWindowExW(0, WC_LISTVIEWW, L"",
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                         LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS,
                                     0, 0, 0, 0, wnd, nullptr, nullptr, nullptr);
            if (tree) {
                ::SendMessageW(tree, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                               LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_DOUBLEBUFFER |
                                   LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
                ::SendMessageW(tree, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(ImageList));
                for (int i = 0; i < tcColumnCount; ++i) {
                    LVCOLUMNW c{};
                    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
                    c.pszText = const_cast<wchar_t*>(kTabColumns[i].caption);
                    c.cx = kTabColumns[i].width;
                    c.iSubItem = i;
                    ::SendMessageW(tree, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&c));
                }
                LOGFONTW lf{};
                if (::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(tree, WM_GETFONT, 0, 0)), sizeof lf, &lf) ==
                    0)
                    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
                lf.lfWeight = FW_BOLD;
                bold_ = ::CreateFontIndirectW(&lf);
            }
            ::SetTimer(wnd, Timer1, kTickMs, nullptr);
            Layout();
            return 0;
        }
        case WM_DESTROY:
            ::KillTimer(wnd, Timer1);
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_TIMER:
            if (wParam == Timer1)
                GuardBoundary([] { return std::wstring(L"Tab Manager timer"); }, [&] { Timer1Timer(); });
            return 0;
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_COMMAND:
            if (lParam == 0 || reinterpret_cast<HWND>(lParam) == ToolBar1) Run(LOWORD(wParam));
            return 0;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == tree) {
                Popup(short(LOWORD(lParam)), short(HIWORD(lParam)));
                return 0;
            }
            break;
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
}

TTabManagerPane::~TTabManagerPane() {
    delete form;
    form = nullptr;
    if (gPane == this) gPane = nullptr;
}

void TTabManagerPane::OnResize() {
    TDockablePan::OnResize();
    if (form && form->wnd)
        ::SetWindowPos(form->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

TTabManagerPane* TabManagerPane() { return gPane; }

TTabManagerPane* ShowTabManager(HWND editorWnd) {
    if (gPane && gPane->Window()) {
        const int32_t dock = gPane->Docked();
        const bool atEditor = dock >= dcEdBottom && dock <= dcEdRight;
        if (editorWnd && atEditor && gPane->FEditorWnd != editorWnd)
            gPane->SetEditorWnd(editorWnd);
        else
            gPane->Activate();
        return gPane;
    }
    static TBmpRsrc icon{2, false, L"bmpTabManager", nullptr, nullptr};
    TTabManagerPane* p = nullptr;
    try {
        try {
            p = TDockablePan::CreateNew<TTabManagerPane>(L"Tab Manager", L"Tab Manager", &icon, editorWnd, 2, 0,
                                                         dcMainBottom);
        } catch (const std::exception&) {
            // A host without a main window to dock at: the pane floats.
            p = TDockablePan::CreateNew<TTabManagerPane>(L"Tab Manager", L"Tab Manager", &icon, editorWnd, 2, 0,
                                                         dcFloating);
        }
        gPane = p;
        p->form = new TfrmTabManager(p->Window());
        p->OnResize();
        p->form->RefreshList();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Tab Manager: " + ExceptionText(e));
        if (gPane) {
            gPane->FNoSave = true;
            DestroyPaneWindow(gPane);
        }
        return nullptr;
    }
}

} // namespace qv
