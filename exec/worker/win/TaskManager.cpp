/*
 * Shows the running jobs, editors and, on request, the open tool forms as a list in one dockable
 * pane, where the user can cancel a job, kill its connection or jump to its document. Refresh
 * rebuilds procList from gSources, ProcessList and BaseForms, and the virtual list view reads its
 * cells from there, so a row number holds only until the next Refresh. Change notifications from
 * job threads become posted messages, which keeps that rebuild on the window's own thread. Toolbar
 * and menu commands meet in Proc, and what they may do is worked out from the selected row.
 * ShowTaskManager keeps a single pane through gPane, and the pane owns the form.
 */
#include "exec/worker/win/TaskManager.h"

#include "exec/worker/ProcessList.h"
#include "exec/worker/win/SyntaxPan.h"

#include <commctrl.h>

#include <deque>

#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/Kinds.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/TextRules.h"
#include "ui/IniFile.h"
#include "ui/MenuIcons.h"
#include "ui/win/BaseForm.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/MenuIconsWin.h"

namespace qv {

namespace {

// Set by ShowTaskManager and cleared by the pane's destructor, so a non-null value means the pane
// object still exists.
TTaskManagerPan* gPane = nullptr;
TfmRunQueries* fmRunQueries = nullptr;
ITaskSources* gSources = nullptr;

// Settings are read and written under this one name; changing it makes saved widths and toolbar
// state fall back to their defaults.
constexpr const wchar_t* kSection = L"TfmRunQueries";
// The form's own commands (toolbar buttons and menu items) and its refresh timer.
enum : UINT { idShowDocument = 1, idCancel, idKill, idAllTools, idShowToolbar };
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 1000;

HWND AsWnd(uintptr_t w) { return reinterpret_cast<HWND>(w); }
uintptr_t AsId(HWND w) { return reinterpret_cast<uintptr_t>(w); }

// A failed call leaves the zeroed buffer as it was, so the result is then an empty string, which
// matches no class name compared here. Names are cut at 63 characters.
std::wstring ClassOf(HWND w) {
    wchar_t b[64] = {};
    ::GetClassNameW(w, b, 64);
    return b;
}

// The host's MDI client among the editor's ancestors, nullptr when it has none.
HWND FindMdiClientWindow(HWND editorWnd) {
    // The climb starts at the parent, so the editor's own class is not tested, and a null editor
    // gives nullptr at once.
    for (HWND w = editorWnd ? ::GetParent(editorWnd) : nullptr; w; w = ::GetParent(w))
        if (EqualAsciiText(ClassOf(w), L"MDIClient")) return w;
    return nullptr;
}

} // namespace

// The pointer is kept, not owned: the object must outlive its use here, or be replaced by nullptr
// first. The uses below test for nullptr and then work without editors or process cancelling.
void SetTaskSources(ITaskSources* sources) { gSources = sources; }

// Returned by reference to a static, so a caller can put another source in its place. The default
// one answers false when the editor has no pane captioned exactly "Messages"; a pane made under
// another caption is not found.
TTaskStatusSource& TaskMessagesStatus() {
    // The status bar of the editor's execution Messages pane (its default caption).
    static TTaskStatusSource source = [](HWND editorWnd, int& progress, std::wstring& text) {
        const TSyntaxPan* pan = FindSyntaxPan(editorWnd, L"Messages");
        return pan && pan->GetStatus(progress, text);
    };
    return source;
}

// The order matters: CreateWnd runs WM_CREATE before it returns, and that handler already needs
// the column widths, the toolbar flag and the command image list. All of them are therefore
// prepared first.
TfmRunQueries::TfmRunQueries(HWND parent) : TSmallWnd(L"TfmRunQueries") {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // Default widths go in before the settings are read, so a missing or unreadable settings file
    // still leaves usable columns.
    for (int i = 0; i < kTaskColumnCount; ++i) colWidths[i] = kTaskColumns[i].width;
    RegisterCommandImages(SharedRes());
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages); // the Connection column's database kinds
    LoadSettings();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = L"TfmRunQueries";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A window class takes a system colour in place of a brush as the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RECT rc{};
    ::GetClientRect(parent, &rc);
    if (!CreateWnd(wc, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom, parent))
        throw std::runtime_error("the Task Manager's window could not be made");
    fmRunQueries = this;
}

// The window is destroyed here, while this class is still whole, because WM_DESTROY in Proc reads
// the column widths and saves the settings. Left to the base destructor, the message would no
// longer reach this class's Proc.
TfmRunQueries::~TfmRunQueries() {
    DestroyWnd();
    if (fmRunQueries == this) fmRunQueries = nullptr;
}

// Failures are logged and swallowed, so trouble with the settings does not keep the window from
// opening. If reading stops midway, the columns not yet reached keep the widths they had.
void TfmRunQueries::LoadSettings() {
    try {
        std::unique_ptr<TIniFile> ini = OpenFormsIni();
        if (!ini) return;
        toolbarShown = ini->ReadBool(kSection, L"showToolbar", true);
        for (int i = 0; i < kTaskColumnCount; ++i)
            colWidths[i] = ini->ReadInteger(kSection, L"Column" + std::to_wstring(i), kTaskColumns[i].width);
    } catch (const std::exception& e) {
        LogWrite(L"Task Manager: reading its settings: " + ExceptionText(e));
    }
}

// Called from WM_DESTROY after colWidths has been refreshed from the list. Exceptions stop here
// because the caller is a window procedure taking the window down.
void TfmRunQueries::SaveSettings() {
    try {
        std::unique_ptr<TIniFile> ini = OpenFormsIni();
        if (!ini) return;
        ini->WriteBool(kSection, L"showToolbar", toolbarShown);
        for (int i = 0; i < kTaskColumnCount; ++i)
            ini->WriteInteger(kSection, L"Column" + std::to_wstring(i), colWidths[i]);
        ini->UpdateFile();
    } catch (const std::exception& e) {
        LogWrite(L"Task Manager: writing its settings: " + ExceptionText(e));
    }
}

// Puts the toolbar at the top and gives the list the rest. With a client height of 300 and a
// toolbar 28 high, the list starts at 28 and is 272 high; with the toolbar hidden it starts at 0
// and takes all 300.
void TfmRunQueries::Layout() {
    if (!wnd) return;
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    int top = 0;
    if (toolbar) {
        ::ShowWindow(toolbar, toolbarShown ? SW_SHOWNA : SW_HIDE);
        if (toolbarShown) {
            ::SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
            RECT tr{};
            ::GetWindowRect(toolbar, &tr);
            top = tr.bottom - tr.top;
        }
    }
    // The height is held at 0 or more, for a pane that is lower than its toolbar.
    if (tree) ::MoveWindow(tree, 0, top, rc.right, rc.bottom - top > 0 ? rc.bottom - top : 0, TRUE);
}

// Searching from -1 finds the first selected row, and the list allows one at most. The answer is
// -1 when nothing is selected or the list was not made, so callers check it before indexing
// procList.
int TfmRunQueries::Selected() const {
    return tree ? int(::SendMessageW(tree, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

// Item -1 addresses all rows, so the first message clears the old selection and focus. A negative
// row stops there and leaves nothing selected.
void TfmRunQueries::Select(int row) {
    if (!tree) return;
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = 0;
    ::SendMessageW(tree, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&it));
    if (row < 0) return;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(tree, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&it));
    ::SendMessageW(tree, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void RegisterCommandImages(TSharedRes& res) { res.ilCmds.Register(FillCommandImages); }

// The command's icon kind doubles as its index in the shared image list. The result is -1 when the
// command has no kind, the kind has no bitmap or the list has no handle.
int CommandImage(int32_t cmd) {
    const int kind = CommandTableIconKind(uint32_t(cmd));
    if (kind < 0 || !GetMenuBitmap(kind, 1) || !SharedRes().ilCmds.Handle()) return -1;
    return kind;
}

// Stored one higher so that 0 means no picture: kind 7 is kept as 8 and drawn as 7 again, while -1
// is kept as 0 and handed to the list as -1.
int TfmRunQueries::ImageOf(int32_t cmd) { return CommandImage(cmd) + 1; }

// Rebuilds all rows from fresh snapshots. Row objects are replaced, so no reference into procList
// may be held across a call, nor across anything that runs a message loop.
void TfmRunQueries::Refresh() {
    const int sel = Selected();
    // The selection is remembered by ID, taken before the rows are cleared, because the same task
    // may land on another row number. If row 2 was selected and a row above it has gone, its ID
    // leads to row 1.
    const uintptr_t selId = sel >= 0 && sel < int(procList.size()) ? procList[size_t(sel)]->ID : 0;
    if (tree) ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    procList.clear();

    std::deque<TTaskEditor> editors; // stable addresses for the owner lookup
    if (gSources)
        for (TTaskEditor& e : gSources->Editors()) editors.push_back(std::move(e));
    std::vector<TTaskJob> jobs;
    if (ProcessList)
        for (const TqvProcessInfo& p : ProcessList->Snapshot())
            jobs.push_back({reinterpret_cast<uintptr_t>(p.ID), p.cmdID, p.Owner, p.Name, p.Start, p.Progress, p.Message,
                            p.connInfo});
    // Finds an editor by window among those already known, then asks gSources and keeps the
    // answer. The returned pointers stay good because adding at the end of a deque does not move
    // its elements; a vector could move them.
    auto editorOf = [&editors](uintptr_t w) -> const TTaskEditor* {
        for (const TTaskEditor& e : editors)
            if (e.wnd == w) return &e;
        TTaskEditor e;
        if (gSources && gSources->EditorOf(w, e)) return &editors.emplace_back(std::move(e));
        return nullptr;
    };
    std::vector<TTaskTool> tools;
    if (allTools)
        for (TBaseForm* f : BaseForms())
            if (f && f->HandleAllocated()) {
                const TBaseForm::TToolInfo info = f->GetToolInfo();
                tools.push_back({AsId(f->Handle()), info.cmd, f->Caption(), info.connInfo, info.fileName});
            }
    // Copied before BuildTaskRows calls editorOf, so editors added by that lookup serve as owners
    // only and do not enter this list.
    const std::vector<TTaskEditor> editorList(editors.begin(), editors.end());
    procList = BuildTaskRows(editorList, jobs, editorOf, allTools ? &tools : nullptr);
    for (auto& r : procList) r->ImgIdx = ImageOf(r->Cmd);

    // The count is set before the selection, since a virtual list can select only rows it knows
    // of. Redrawing was switched off above, so the half-built state is not painted; the whole list
    // is invalidated once at the end.
    if (tree) {
        ::SendMessageW(tree, LVM_SETITEMCOUNT, WPARAM(procList.size()), LVSICF_NOSCROLL);
        Select(FindTaskRow(procList, selId));
        ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(tree, nullptr, TRUE);
    }
    // Called even if the same row stays selected, because what may be done with it can have
    // changed.
    UpdateActions();
}

// Works from the present selection, with a null row when there is none. A tool's window is tested
// anew each time, as it may have closed since the last Refresh.
TTaskActions TfmRunQueries::Actions() const {
    const int sel = Selected();
    const TProcInfo* row = sel >= 0 && sel < int(procList.size()) ? procList[size_t(sel)].get() : nullptr;
    return TaskActionsFor(row, row && row->ToolWnd && ::IsWindow(AsWnd(row->ToolWnd)));
}

void TfmRunQueries::UpdateActions() {
    if (!toolbar) return;
    const TTaskActions a = Actions();
    ::SendMessageW(toolbar, TB_ENABLEBUTTON, idShowDocument, MAKELONG(a.showDocument, 0));
    ::SendMessageW(toolbar, TB_ENABLEBUTTON, idCancel, MAKELONG(a.cancel, 0));
    ::SendMessageW(toolbar, TB_ENABLEBUTTON, idKill, MAKELONG(a.kill, 0));
    ::SendMessageW(toolbar, TB_CHECKBUTTON, idAllTools, MAKELONG(allTools, 0));
}

// The tick count is read anew for each cell, which is what lets a plain repaint advance the
// durations. A row out of range gives empty text.
std::wstring TfmRunQueries::CellText(int row, int column) const {
    if (row < 0 || row >= int(procList.size())) return {};
    return TaskCellText(*procList[size_t(row)], column, ::GetTickCount());
}

void TfmRunQueries::Cancel() {
    const int sel = Selected();
    if (sel < 0 || sel >= int(procList.size())) return;
    CarryOut(DecideCancel(*procList[size_t(sel)]));
}

// An editor's own run is cancelled by sending its window the cancel command, which returns after
// the editor has handled it. Other jobs go through gSources, and any other kind of decision does
// nothing.
void TfmRunQueries::CarryOut(const TTaskCancel& d) {
    if (d.kind == TTaskCancel::tcEditorCommand)
        ::SendMessageW(AsWnd(d.target), WM_COMMAND, cmdCancelExecution, 0);
    else if (d.kind == TTaskCancel::tcProcessList && gSources)
        gSources->CancelProcess(d.target);
}

// The permission is checked again here, not only on the button. After a yes, the running job is
// cancelled first and then the editor is told to kill the session.
void TfmRunQueries::KillConnection() {
    if (!Actions().kill) return;
    // This reference points into procList, whose rows a Refresh during the question would destroy.
    // The window and session id are therefore copied out, and row is not used once the question
    // has been asked.
    const TProcInfo& row = *procList[size_t(Selected())];
    const HWND doc = AsWnd(row.Doc);
    const std::wstring sessionId = row.ConnValue(L"sessionid");
    // The question's message loop may refresh the rows: what to cancel is decided before it.
    const TTaskCancel cancel = DecideCancel(row);
    if (AskQuestion(KillQuestion(sessionId)) != mb::IdYes) return;
    CarryOut(cancel);
    // The text is lent for the call: the editor takes it only as a pointer this process granted.
    TPtrGrant grant(sessionId.c_str(), TPtrKind::CommandArg);
    ::SendMessageW(doc, WM_COMMAND, cmdKillSession, reinterpret_cast<LPARAM>(sessionId.c_str()));
}

// A row with a document is shown through gSources; the tool window is tried only for rows without
// one, and only while it still exists.
void TfmRunQueries::ShowDocument() {
    const int sel = Selected();
    if (sel < 0 || sel >= int(procList.size())) return;
    const TProcInfo& row = *procList[size_t(sel)];
    if (row.Doc) {
        if (gSources) gSources->ShowDocument(row.Doc);
    } else if (row.ToolWnd && ::IsWindow(AsWnd(row.ToolWnd)))
        ::BringWindowToTop(AsWnd(row.ToolWnd));
}

// Tool rows are gathered only while this is on, so the rows are rebuilt at once. The choice is not
// among the saved settings.
void TfmRunQueries::ToggleAllTools() {
    allTools = !allTools;
    Refresh();
}

// Only the layout changes here; the new state is written when the window is destroyed.
void TfmRunQueries::ToggleToolbar() {
    toolbarShown = !toolbarShown;
    Layout();
}

// Takes screen coordinates. The enabled states come from the same Actions as the toolbar's, so
// both offer the same commands for a row.
void TfmRunQueries::Popup(int x, int y) {
    const TTaskActions a = Actions();
    HMENU m = ::CreatePopupMenu();
    auto add = [m](UINT id, const wchar_t* text, bool enabled, bool checked) {
        ::AppendMenuW(m, MF_STRING | (enabled ? 0 : MF_GRAYED) | (checked ? MF_CHECKED : 0), id, text);
    };
    add(idShowDocument, L"Show Document", a.showDocument, false);
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(idCancel, L"Cancel", a.cancel, false);
    add(idKill, L"Kill Connection", a.kill, false);
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(idAllTools, L"Show All Tools", true, allTools);
    add(idShowToolbar, L"Show Toolbar", true, toolbarShown);
    // With TPM_RETURNCMD the choice comes back as the result instead of a posted command, and 0
    // means the menu was dismissed. The choice is then sent as WM_COMMAND, sharing the toolbar's
    // path.
    const UINT id = UINT(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) ::SendMessageW(wnd, WM_COMMAND, id, 0);
}

LRESULT TfmRunQueries::Notify(const NMHDR& n) {
    if (n.hwndFrom == toolbar && n.code == TTN_GETDISPINFOW) {
        auto& tt = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(n));
        switch (tt.hdr.idFrom) {
            case idCancel:
                tt.lpszText = const_cast<wchar_t*>(L"Cancel running queries in selected documents");
                break;
            case idShowDocument:
                tt.lpszText = const_cast<wchar_t*>(L"Activate selected document");
                break;
            case idKill:
                tt.lpszText = const_cast<wchar_t*>(L"Cancel process and kill connection");
                break;
            default:
                break;
        }
        return 0;
    }
    if (n.hwndFrom != tree) return 0;
    switch (n.code) {
        // The list is virtual and stores no text, so it asks here for each cell it needs. The row
        // is checked because a request may name one that procList no longer has.
        case LVN_GETDISPINFOW: {
            auto& di = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(n));
            const int row = di.item.iItem;
            if (row < 0 || row >= int(procList.size())) return 0;
            if ((di.item.mask & LVIF_TEXT) && di.item.pszText && di.item.cchTextMax > 0) {
                cellBuf = CellText(row, di.item.iSubItem);
                // One place is kept for the terminating zero: a buffer of 260 takes at most 259
                // characters, and longer text is cut.
                const size_t n =
                    cellBuf.size() < size_t(di.item.cchTextMax - 1) ? cellBuf.size() : size_t(di.item.cchTextMax - 1);
                cellBuf.copy(di.item.pszText, n);
                di.item.pszText[n] = L'\0';
            }
            if (di.item.mask & LVIF_IMAGE)
                di.item.iImage = di.item.iSubItem == 0 ? procList[size_t(row)]->ImgIdx - 1 : -1;
            return 0;
        }
        case NM_CUSTOMDRAW: {
            // The Connection cell: the picture of the connection's database kind before its name.
            auto& cd = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(n));
            // Custom drawing is asked for in steps: the list reports single rows only if this
            // answer requests them, and single cells only if the next one does. Without both, the
            // Connection cell would not be reached.
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
            const int row = int(cd.nmcd.dwItemSpec);
            // Other cells, rows out of range and rows without connection info are left to the
            // list's own drawing.
            if (cd.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || cd.iSubItem != tcConnection || row < 0 ||
                row >= int(procList.size()) || !procList[size_t(row)]->ConnInfo())
                return CDRF_DODEFAULT;
            const std::wstring kindText = procList[size_t(row)]->ConnValue(L"dbtype");
            const int kind = kindText.empty() ? -1 : _wtoi(kindText.c_str());
            HIMAGELIST images = SharedRes().ilSchCmpObj.Handle();
            if (!images || kind < 0 || kind >= kDbTypeCount) return CDRF_DODEFAULT;
            RECT r{};
            // The message takes its input in the rectangle itself: top holds the column and left
            // the part wanted. Both are overwritten with the cell's real bounds.
            r.top = tcConnection;
            r.left = LVIR_LABEL;
            ::SendMessageW(tree, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
            // The background follows the list's own look: highlight colour with focus, grey
            // without it, since LVS_SHOWSELALWAYS keeps the selection visible when focus is
            // elsewhere.
            const bool selected = ::SendMessageW(tree, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) != 0;
            const bool focused = ::GetFocus() == tree;
            ::FillRect(cd.nmcd.hdc, &r,
                       ::GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
            // The 16-pixel picture is centred in height: in a cell 20 high it starts 2 pixels
            // down.
            ImageList_Draw(images, kind, cd.nmcd.hdc, r.left + 2, r.top + (r.bottom - r.top - 16) / 2, ILD_TRANSPARENT);
            const std::wstring text = CellText(row, tcConnection);
            RECT t = r;
            // Text starts past the picture: 2 pixels of margin, 16 of picture and 3 of gap.
            t.left += 21;
            ::SetBkMode(cd.nmcd.hdc, TRANSPARENT);
            ::SetTextColor(cd.nmcd.hdc, ::GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            // The drawing context belongs to the list, so its former font is put back after the
            // text is drawn.
            HGDIOBJ old =
                ::SelectObject(cd.nmcd.hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(tree, WM_GETFONT, 0, 0)));
            ::DrawTextW(cd.nmcd.hdc, text.c_str(), int(text.size()), &t,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            ::SelectObject(cd.nmcd.hdc, old);
            // Tells the list that the cell is finished; otherwise it would draw its own text over
            // this one.
            return CDRF_SKIPDEFAULT;
        }
        case LVN_ITEMCHANGED:
            UpdateActions();
            return 0;
        case NM_DBLCLK:
            ShowDocument();
            return 0;
        case NM_RCLICK: {
            POINT pt{};
            ::GetCursorPos(&pt);
            Popup(pt.x, pt.y);
            return 0;
        }
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(n).wVKey;
            if (key == VK_DELETE) Cancel();
            // Escape hides the form's window but keeps the form and its pane; ShowTaskManager
            // shows the window again.
            if (key == VK_ESCAPE) ::ShowWindow(wnd, SW_HIDE);
            return 0;
        }
        default:
            return 0;
    }
}

LRESULT TfmRunQueries::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            toolbar =
                ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                                  WS_CHILD | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP,
                                  0, 0, 0, 0, wnd, nullptr, nullptr, nullptr);
            if (toolbar) {
                ::SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
                ::SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
                const wchar_t* texts[] = {L"Show Document", L"Cancel", L"Kill Connection", L"Show All Tools"};
                TBBUTTON b[6] = {};
                const UINT ids[] = {idShowDocument, 0, idCancel, idKill, 0, idAllTools};
                // The counter t moves on only for real buttons, as separators have no caption:
                // positions 0, 2, 3 and 5 take texts 0, 1, 2 and 3.
                for (int i = 0, t = 0; i < 6; ++i) {
                    b[i].iBitmap = I_IMAGENONE;
                    b[i].idCommand = int(ids[i]);
                    b[i].fsState = TBSTATE_ENABLED;
                    b[i].fsStyle = ids[i] == 0 ? BTNS_SEP : BTNS_AUTOSIZE | BTNS_SHOWTEXT;
                    if (ids[i] == idAllTools) b[i].fsStyle |= BTNS_CHECK;
                    if (ids[i] != 0) b[i].iString = reinterpret_cast<INT_PTR>(texts[t++]);
                }
                ::SendMessageW(toolbar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(b));
            }
            // LVS_OWNERDATA makes the list hold just a row count and ask Notify for contents, so
            // procList stays the one copy of the data.
            tree = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                         LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS,
                                     0, 0, 0, 0, wnd, nullptr, nullptr, nullptr);
            if (tree) {
                ::SendMessageW(tree, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                               LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_DOUBLEBUFFER);
                // The list is the process's: LVS_SHAREIMAGELISTS keeps the list view from freeing it.
                ::SendMessageW(tree, LVM_SETIMAGELIST, LVSIL_SMALL,
                               reinterpret_cast<LPARAM>(SharedRes().ilCmds.Handle()));
                for (int i = 0; i < kTaskColumnCount; ++i) {
                    LVCOLUMNW c{};
                    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
                    c.pszText = const_cast<wchar_t*>(kTaskColumns[i].caption);
                    c.cx = colWidths[i];
                    c.iSubItem = i;
                    ::SendMessageW(tree, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&c));
                }
            }
            // Registered before the first Refresh, so a change that comes while the rows are being
            // gathered still leads to another refresh.
            AddNotifyWnd(wnd);
            ::SetTimer(wnd, kTickTimer, kTickMs, nullptr);
            Layout();
            Refresh();
            return 0;
        }
        case WM_DESTROY:
            RemoveNotifyWnd(wnd);
            ::KillTimer(wnd, kTickTimer);
            // A parent gets WM_DESTROY before its children are destroyed, so the list can still
            // report the widths the user set.
            if (tree)
                for (int i = 0; i < kTaskColumnCount; ++i)
                    colWidths[i] = int(::SendMessageW(tree, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
            SaveSettings();
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_APP_TOOLNOTIFY:
            // The sender (a job's thread) does not wait for the refresh: it comes later, here.
            if (wParam == 4 || (wParam == 5 && allTools)) ::PostMessageW(wnd, WM_USER, 0, 0);
            return 0;
        // Arrives from the queue after the sender has gone on, so procList is rebuilt on the
        // window's thread.
        case WM_USER:
            Refresh();
            return 0;
        case WM_TIMER:
            // Durations are worked out as each cell paints; the list repaints once a second.
            if (wParam == kTickTimer && tree && !procList.empty()) ::InvalidateRect(tree, nullptr, FALSE);
            return 0;
        // The result must be passed back as it is: the list acts on the custom drawing codes that
        // Notify returns.
        case WM_NOTIFY:
            return Notify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case idShowDocument:
                    ShowDocument();
                    break;
                case idCancel:
                    Cancel();
                    break;
                case idKill:
                    KillConnection();
                    break;
                case idAllTools:
                    ToggleAllTools();
                    break;
                case idShowToolbar:
                    ToggleToolbar();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == tree) {
                POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
                Popup(pt.x, pt.y);
                return 0;
            }
            break;
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
}

// Deleting the form destroys its window and so saves the settings. Clearing gPane lets the next
// ShowTaskManager make a new pane.
TTaskManagerPan::~TTaskManagerPan() {
    delete form;
    form = nullptr;
    if (gPane == this) gPane = nullptr;
}

// Keeps the form's window filling the pane. The form is absent while the pane is being created and
// null again after its deletion, hence the check.
void TTaskManagerPan::OnResize() {
    TDockablePan::OnResize();
    if (form && form->wnd)
        ::SetWindowPos(form->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

TTaskManagerPan* TaskManagerPane() { return gPane; }

// An existing pane is shown and returned whichever editor asks; editorWnd matters only when the
// pane is first made. Returns nullptr, with the reason logged, when creation fails.
TTaskManagerPan* ShowTaskManager(HWND editorWnd) {
    if (gPane) {
        if (gPane->Window()) {
            if (gPane->form && gPane->form->wnd) ::ShowWindow(gPane->form->wnd, SW_SHOWNA);
            gPane->Activate();
        }
        return gPane;
    }
    try {
        // A host with an MDI client gets the pane at the main window's bottom; without one the
        // pane floats.
        const int32_t dock = FindMdiClientWindow(editorWnd) ? dcMainBottom : dcFloating;
        // Static because the pane is given its address, which must stay valid after this function
        // returns.
        static TBmpRsrc icon{2, false, L"bmpTaskManager", nullptr, nullptr};
        auto* p =
            TDockablePan::CreateNew<TTaskManagerPan>(L"Task Manager", L"Task Manager", &icon, editorWnd, 2, 0, dock);
        // Stored before the form is made, so that if the form's constructor throws, the handler
        // below can find the pane and destroy it.
        gPane = p;
        p->form = new TfmRunQueries(p->Window());
        // Resizes that came before form was assigned could not reach it, so the form is fitted to
        // the pane here.
        p->OnResize();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Task Manager: " + ExceptionText(e));
        if (gPane) {
            gPane->FNoSave = true;
            DestroyPaneWindow(gPane);
        }
        return nullptr;
    }
}

void BringEditorForward(HWND editorWnd) {
    if (!editorWnd || !::IsWindow(editorWnd)) return;
    HWND top = ::GetAncestor(editorWnd, GA_ROOT);
    // The MDI child that holds the editor becomes the active one of its client.
    HWND child = editorWnd;
    // child stays one step below p. For an editor in a document window inside the MDI client, the
    // match comes when p is the client and child the document window, which is the one to
    // activate.
    for (HWND p = ::GetParent(child); p; child = p, p = ::GetParent(p))
        if (EqualAsciiText(ClassOf(p), L"MDIClient")) {
            // A child that is already active is left alone.
            if (reinterpret_cast<HWND>(::SendMessageW(p, WM_MDIGETACTIVE, 0, 0)) != child)
                ::SendMessageW(p, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            break;
        }
    if (::IsIconic(top)) ::ShowWindow(top, SW_RESTORE);
    if (::GetForegroundWindow() != top) {
        ::SetForegroundWindow(top);
        ::BringWindowToTop(top);
    }
    // Focus comes last, because activating the child and the top window can move it elsewhere.
    if (::GetFocus() != editorWnd) ::SetFocus(editorWnd);
}

} // namespace qv
