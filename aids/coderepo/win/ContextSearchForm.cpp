/*
 * Searches the code repository and shows the hits as a list, a read-only code view and a strip of
 * match marks, either in a docked pane or in a popup. SetSearchText hands a match text to a search
 * thread, whose callbacks reach the window by SendMessage. TakeResults accepts a list only if it
 * belongs to the current text, FillTree lists it in a later message, and ShowResult loads and
 * highlights the selected code. An update of the repository runs on the window's own thread and
 * turns the message loop itself, so the form can be closed or reset in the middle of it.
 */
#include "aids/coderepo/win/ContextSearchForm.h"

#include <commctrl.h>

#include <algorithm>

#include "Scintilla.h"

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/RefreshPace.h"
#include "aids/coderepo/SearchBarLayout.h"
#include "aids/coderepo/SearchWords.h"
#include "aids/coderepo/win/RepoSchedule.h"
#include "db/sql/SqlLineTokens.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/Global.h"
#include "ui/IniFile.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

constexpr int kBar = 21, kTreeW = 325;
// Control ids start above 0 because ResizeLayout finds the plain labels of the search bar by their
// id 0.
enum : int {
    idCombo = 101,
    idAuto,
    idTop,
    idTree,
    idCode,
    idRun,
    idCancel,
    idMsg,
    idProgress,
    idNext,
    idPrior,
    idError
};
// Menu ids must not be 0 either, since that is what TrackPopupMenu returns when the user picks
// nothing.
enum : int {
    miEdit = 201,
    miUpdate,
    miRebuild,
    miReset,
    miSchedule,
    miNext,
    miPrior,
    miCopy,
    miSelectAll,
    miClose,
    miOpenDdl
};
// The fill colour serves twice, behind the match in the code and for its line in the navigator
// strip.
constexpr COLORREF kFound = RGB(255, 221, 187), kFoundBorder = RGB(255, 128, 0);
// Scintilla leaves the indicators 0 to 7 to the lexers, so the two used here start at 8 and do not
// collide with syntax colouring.
constexpr int kIndFound = 8, kIndFoundBorder = 9, kNavW = 12;

// The pane whose repository refresh runs in this process, if any.
TfrmContextSearch* gUpdatingPane = nullptr;

// Turns an offset in UTF-16 code units, as kept in the results, into a Scintilla position, which
// counts bytes. In a UTF-8 document "é = 1" the equals sign is unit 2 but byte 3, so an
// unconverted offset would drift after each non-ASCII letter.
int SciPos(HWND memo, int units) { return int(::SendMessageW(memo, SCI_POSITIONRELATIVECODEUNITS, 0, units)); }

// The engine's answer to a match text it cannot parse: a plain error, the results stay empty.
// Every other error of a search is a fault of the engine or of the file.
bool IsMatchTextError(const std::wstring& e) {
    // The texts are searched for as parts because more wording can stand around them. A message
    // missed here would put the user's text on the ignore list and drop the search thread.
    return e.find(L"malformed MATCH") != std::wstring::npos || e.find(L"MATCH expression") != std::wstring::npos ||
           e.find(L"unable to use function MATCH") != std::wstring::npos;
}

// The tool is identified by the owner window together with the control's handle. OnSearchError has
// to give the same pair to change a text later. The subclass flag lets the tip watch the mouse
// over the control by itself.
void AddTip(HWND tip, HWND owner, HWND control, const wchar_t* text) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// The size of 10 by 10 is a stand-by until ResizeLayout places the control. For a child window the
// menu argument carries the control id, hence the cast.
HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id, DWORD ex = 0) {
    HWND w = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return w;
}

std::wstring WindowText(HWND w) {
    // One place more than the length, for the terminating zero that GetWindowText writes. The
    // second resize cuts to what was really copied, which may be less than the length announced
    // before.
    std::wstring s(size_t(::GetWindowTextLengthW(w)) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(w, s.data(), int(s.size()))));
    return s;
}

} // namespace

// Lets messages sent by other threads be delivered while posted ones stay in the queue. It is the
// wait step of the search thread's owner: the thread may be stuck in a SendMessage to this window,
// and waiting for its end without answering would block both for ever. The short sleep keeps the
// waiting loop from using a full processor core.
void PumpSentMessages() {
    MSG m;
    ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    ::Sleep(1);
}

// ---- The sink ------------------------------------------------------------------------------

TRepoResultSink::TRepoResultSink(std::function<bool(const std::wstring&, TFoundList&)> accept)
    : TSmallWnd(L"TRepoResultSink"), accept_(std::move(accept)) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpszClassName = L"TQvRepoResultSink";
    // A message-only window: it is never shown and merely gives the accept function a place on the
    // thread that created the sink.
    CreateWnd(cls, 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
}

// The callback runs on the search thread, so it holds the window handle and not the sink.
// SendMessage waits for the answer, which keeps the text and the list alive while the other thread
// uses them. A window that is gone answers 0, which counts as not accepted.
TBaseSearchThread::TDeliver TRepoResultSink::Deliver() const {
    const HWND w = wnd;
    return [w](const std::wstring& text, TFoundList& list) {
        return ::SendMessageW(w, WM_APP_SEARCHRESULT, reinterpret_cast<WPARAM>(text.c_str()),
                              reinterpret_cast<LPARAM>(&list)) == 1;
    };
}

LRESULT TRepoResultSink::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The accept function gets the list by reference and may move its contents out. The answer 1
    // tells the search thread that they were taken.
    if (msg == WM_APP_SEARCHRESULT)
        return accept_(reinterpret_cast<const wchar_t*>(wParam), *reinterpret_cast<TFoundList*>(lParam)) ? 1 : 0;
    return TSmallWnd::Proc(msg, wParam, lParam);
}

// ---- The form ------------------------------------------------------------------------------

TfrmContextSearch::TfrmContextSearch(HWND parent, bool isPopup, TContextSearchSite site)
    : TSmallWnd(L"TfrmContextSearch"), popup(isPopup), site_(std::move(site)) {
    // Must come before CreateControls, which creates the code viewer by its class name.
    RegisterSynMemoClasses();
    INITCOMMONCONTROLSEX icc{sizeof icc,
                             ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpszClassName = L"TQvContextSearch";
    cls.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A popup is a top-level window with the given parent as its owner, while the pane is a child
    // inside it. Most differences in behaviour further down hang on this flag.
    if (popup)
        CreateWnd(cls, WS_EX_TOOLWINDOW, WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 640, 300, parent);
    else
        CreateWnd(cls, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 300, parent);
    if (!wnd) return;
    CreateControls();
    Relayout();
    // Registered last, when the controls exist, because a reset clears them through
    // ForgetSearches.
    resetHook_ = AddRepoResetHook([this] { ForgetSearches(); });
}

// The hook goes first so that a reset can no longer call into a form being taken apart. The search
// thread is ended next, while the members its messages touch still exist.
TfrmContextSearch::~TfrmContextSearch() {
    RemoveRepoResetHook(resetHook_);
    if (FSearchThread) {
        FSearchThread->Stop();
        FSearchThread.reset();
    }
    // A refresh running in this pane stops at its next progress call.
    if (gUpdatingPane == this) gUpdatingPane = nullptr;
    navig.reset();
}

// Runs as the reset hook, before the repository file is replaced. The thread goes first because
// its open connection would hold on to the old file. The search text is cleared too, so the same
// text can be searched again in the new file.
void TfrmContextSearch::ForgetSearches() {
    FSearchThread.reset();
    ClearResults();
    FSearchText.clear();
    FMatchText.clear();
    if (lblMsg) ::SetWindowTextW(lblMsg, L"");
    // A refresh of this pane is still on the call stack. Clearing the pointer makes its callback
    // stop and makes UpdateCodeRepository leave without touching the form, so the flag and the
    // layout have to be put back here.
    if (gUpdatingPane == this) {
        FCancelUpdate = true;
        gUpdatingPane = nullptr;
        updating_ = false;
        Relayout();
    }
}

void TfrmContextSearch::Relayout() {
    RECT r{};
    ::GetClientRect(wnd, &r);
    ResizeLayout(r.right, r.bottom);
}

// The three labels share the id 0 and are told apart only by the order in which they are created,
// so a new label between them would shift the search bar.
void TfrmContextSearch::CreateControls() {
    Child(L"STATIC", L"  Search for:  ", SS_CENTERIMAGE, wnd, 0);
    combo = Child(WC_COMBOBOXW, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, wnd, idCombo);
    chkAuto = Child(L"BUTTON", L"Auto", BS_AUTOCHECKBOX | WS_TABSTOP, wnd, idAuto);
    ::SendMessageW(chkAuto, BM_SETCHECK, BST_CHECKED, 0);
    btnNext = Child(L"BUTTON", L"Next", BS_PUSHBUTTON | BS_FLAT, wnd, idNext);
    btnPrior = Child(L"BUTTON", L"Prior", BS_PUSHBUTTON | BS_FLAT, wnd, idPrior);
    Child(L"STATIC", L"        Show Top:", SS_CENTERIMAGE, wnd, 0);
    // The starting number equals the one ShowTop falls back to.
    edTop = Child(L"EDIT", L"30", ES_NUMBER | WS_BORDER | WS_TABSTOP, wnd, idTop);
    Child(L"STATIC", L" results", SS_CENTERIMAGE, wnd, 0);
    tree = Child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP, wnd, idTree,
                 WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(tree, LVS_EX_FULLROWSELECT);
    // The column order is also the order of the cell texts in FillTree, because a clicked column's
    // index is used there directly.
    const std::pair<const wchar_t*, int> cols[] = {
        {L"Name", 200}, {L"Schema", 100}, {L"Database", 100}, {L"Server", 100}, {L"Create Time", 70}};
    for (int i = 0; i < 5; ++i) {
        LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH};
        c.pszText = const_cast<wchar_t*>(cols[i].first);
        c.cx = cols[i].second;
        ListView_InsertColumn(tree, i, &c);
    }
    code = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                             0, 0, 10, 10, wnd, reinterpret_cast<HMENU>(intptr_t(idCode)), nullptr, nullptr);
    // The methods below send to the viewer without testing it, so a form without one must not come
    // into being. ShowContextSearchPan catches this and reports no pane.
    if (!code) throw std::runtime_error("the code viewer could not be created");
    // Our own menu, not the editor's: a right click reaches the form as WM_CONTEXTMENU.
    ::SendMessageW(code, SCI_USEPOPUP, SC_POPUP_NEVER, 0);
    SetMemoGutter(code, false);
    if (popup) SetMemoRuler(code, false);
    ::SendMessageW(code, SCI_INDICSETSTYLE, kIndFound, INDIC_STRAIGHTBOX);
    ::SendMessageW(code, SCI_INDICSETFORE, kIndFound, kFound);
    ::SendMessageW(code, SCI_INDICSETALPHA, kIndFound, 255);
    ::SendMessageW(code, SCI_INDICSETOUTLINEALPHA, kIndFound, 0);
    ::SendMessageW(code, SCI_INDICSETUNDER, kIndFound, 1);
    ::SendMessageW(code, SCI_INDICSETSTYLE, kIndFoundBorder, INDIC_BOX);
    ::SendMessageW(code, SCI_INDICSETFORE, kIndFoundBorder, kFoundBorder);
    ::SendMessageW(code, SCI_SETREADONLY, 1, 0);
    // Needs the viewer's handle, so it is made after it. ShowResult counts on both.
    navig = std::make_unique<TEditorLinesNavigator>(wnd, code);
    // Created hidden, to be shown at the first engine fault. Without SS_NOTIFY a static control
    // lets the mouse pass through, and its tip would not appear.
    imgError = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_ICON | SS_NOTIFY | SS_CENTERIMAGE, 0, 0, 16, 16, wnd,
                                 reinterpret_cast<HMENU>(intptr_t(idError)), nullptr, nullptr);
    ::SendMessageW(imgError, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_WARNING)), 0);
    btnRun = Child(L"BUTTON", L"Update", BS_PUSHBUTTON, wnd, idRun);
    // The progress bar and the Stop button are created hidden and shown while an update runs.
    progress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 10, 10, wnd,
                                 reinterpret_cast<HMENU>(intptr_t(idProgress)), nullptr, nullptr);
    lblMsg = Child(L"STATIC", L"", SS_CENTERIMAGE | SS_ENDELLIPSIS, wnd, idMsg);
    btnCancel = ::CreateWindowExW(0, L"BUTTON", L"Stop", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, wnd,
                                  reinterpret_cast<HMENU>(intptr_t(idCancel)), nullptr, nullptr);
    ::SendMessageW(btnCancel, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // Setting a maximum width is what makes a tip show several lines, which the list of ignored
    // texts needs.
    tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                            0, wnd, nullptr, nullptr, nullptr);
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    AddTip(tip, wnd, chkAuto, L"Auto-search for current selection in the editor.");
    AddTip(tip, wnd, btnNext, L"Go to next entry");
    AddTip(tip, wnd, btnPrior, L"Go to prior entry");
    AddTip(tip, wnd, btnRun, L"Update code repository");
    AddTip(tip, wnd, btnCancel, L"Stop updating of code repository");
    // Registered with an empty text, so that OnSearchError only has to change it.
    AddTip(tip, wnd, imgError, L"");
    SetIdleMessage();
    UpdateActions();
}

void TfrmContextSearch::SetIdleMessage() {
    // The count stays 0 without an open repository and when the query fails, so the message can be
    // shown in either case.
    int64_t n = 0;
    if (TSQLiteDatabase* db = CodeRepository()) {
        try {
            n = db->GetTableValue("SELECT COUNT(OBJNAME) FROM QV_CODE_DUMP");
        } catch (const ESQLiteException&) {
            n = 0;
        }
    }
    ::SetWindowTextW(
        lblMsg, (L"Context search located " + CountNoun(n, L"indexed object") + L" in FTS code repository.").c_str());
}

// Places the controls for a client area of w by h. In the pane the search bar may take more than
// one row when it is narrow, and the list, code and strip share the height left between it and the
// bottom line. The popup hides both bars and gives them the full height.
void TfrmContextSearch::ResizeLayout(int w, int h) {
    const TSearchBarLayout bar = LayoutSearchBar(w, kBar);
    const int top = popup ? 0 : bar.height, bottom = popup ? 0 : kBar;
    HWND labels[3]{};
    int k = 0;
    // Picks the labels by id 0 in window order, which has to match their use in the table below.
    for (HWND c = ::GetWindow(wnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgCtrlID(c) == 0 && k < 3) labels[k++] = c;
    const int showBars = popup ? SW_HIDE : SW_SHOW;
    // The order must follow the items of the computed bar layout, since both are read with the
    // same index.
    const HWND items[sbItems] = {labels[0], combo, chkAuto, btnNext, btnPrior, labels[1], edTop, labels[2]};
    for (int i = 0; i < sbItems; ++i) {
        if (!items[i]) continue;
        const TRect& r = bar.items[size_t(i)];
        ::ShowWindow(items[i], showBars);
        // The combo box's height is its dropped-down list's.
        ::MoveWindow(items[i], r.left, r.top, r.right - r.left, items[i] == combo ? 200 : r.bottom - r.top, TRUE);
    }
    ::MoveWindow(imgError, std::max(bar.end, w - 20), bar.height - kBar + 2, 16, 16, TRUE);
    // This line only hides the icon. Making it visible is left to OnSearchError, so a mere resize
    // does not bring it up.
    if (popup || FIgnoreSearchText.empty()) ::ShowWindow(imgError, SW_HIDE);
    // A window lower than its bars would give a negative height, so the rest is held at 0.
    const int mid = std::max(0, h - top - bottom);
    // The list gets at most half the width, while treeW_ keeps the wanted value for when the
    // window grows again. With a wish of 325 and a width of 500 the list takes 250, the code
    // starts at 253 and is 235 wide, and the strip begins at 488.
    const int tw = std::min(treeW_, w / 2);
    ::MoveWindow(tree, 0, top, tw, mid, TRUE);
    ::MoveWindow(code, tw + 3, top, std::max(0, w - tw - 3 - kNavW), mid, TRUE);
    if (navig && navig->wnd) ::MoveWindow(navig->wnd, std::max(0, w - kNavW), top, kNavW, mid, TRUE);
    const int y = h - kBar;
    // During an update the Update button gives its place to the progress bar, while the message
    // stays visible to report progress.
    for (HWND c : {btnRun, lblMsg}) ::ShowWindow(c, popup || (c == btnRun && updating_) ? SW_HIDE : SW_SHOW);
    ::ShowWindow(progress, !popup && updating_ ? SW_SHOW : SW_HIDE);
    ::ShowWindow(btnCancel, !popup && updating_ ? SW_SHOW : SW_HIDE);
    ::MoveWindow(btnRun, 0, y, 60, kBar, TRUE);
    // At a width of 800 the bar takes 0 to 160, the message runs from 164 to 370 and Stop stands
    // at 740. Without an update the message gets all the room right of the button.
    if (updating_) {
        const int half = (w - 60) / 2;
        ::MoveWindow(progress, 0, y + 3, 160, kBar - 6, TRUE);
        ::MoveWindow(lblMsg, 164, y, std::max(0, half - 164), kBar, TRUE);
        ::MoveWindow(btnCancel, w - 60, y, 60, kBar, TRUE);
    } else {
        ::MoveWindow(lblMsg, 64, y, std::max(0, w - 64), kBar, TRUE);
    }
}

bool TfrmContextSearch::AutoMode() const { return ::SendMessageW(chkAuto, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void TfrmContextSearch::SetAutoMode(bool on) {
    ::SendMessageW(chkAuto, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Returns at least 1, so an empty box or a 0 still lists one result. A number too large for an int
// makes stoi throw and gives 30.
int TfrmContextSearch::ShowTop() const {
    const std::wstring t = WindowText(edTop);
    try {
        return std::max(1, std::stoi(t.empty() ? L"1" : t));
    } catch (const std::exception&) {
        return 30;
    }
}

// Setting the text raises EN_CHANGE, so the held results are listed again by the WM_COMMAND
// handler.
void TfrmContextSearch::SetShowTop(int n) { ::SetWindowTextW(edTop, std::to_wstring(std::max(1, n)).c_str()); }

// Starts a search unless the text is ignored or is already the current one. It returns at once:
// the list is empty until the search thread's results arrive as messages.
void TfrmContextSearch::SetSearchText(const std::wstring& text) {
    if (!wnd || FIgnoreSearchText.count(text)) return;
    // The thread is created at the first need and again after ForgetSearches or an engine fault
    // has dropped it. Without a repository file there is none, and the text is only remembered.
    if (!FSearchThread && !CodeRepositoryFile().empty()) {
        // Both callbacks run on the search thread, so they capture the handle and leave all work
        // on the form to the window's own thread.
        const HWND w = wnd;
        FSearchThread =
            std::make_unique<TSQLSearchThread>(CodeRepositoryFile(), [w](const std::wstring& t, TFoundList& l) {
                return ::SendMessageW(w, WM_APP_SEARCHRESULT, reinterpret_cast<WPARAM>(t.c_str()),
                                      reinterpret_cast<LPARAM>(&l)) == 1;
            });
        // Used while this thread waits for the search thread, which may itself be waiting for an
        // answer from this window.
        FSearchThread->waitPump = &PumpSentMessages;
        FSearchThread->onError = [w](const std::wstring& t, const std::wstring& e) {
            ::SendMessageW(w, WM_APP_SEARCHERROR, reinterpret_cast<WPARAM>(t.c_str()), reinterpret_cast<LPARAM>(&e));
        };
    }
    if (text == FSearchText) return;
    FSearchText = text;
    // The match text is set before the search starts, because arriving results are compared with
    // it. A late answer to the previous text no longer fits and is refused.
    FMatchText = MakeMatchText(FSearchText, AutoMode());
    ClearResults();
    // An empty text just clears the pane and does not enter the history.
    if (FSearchText.empty()) return;
    if (FSearchThread) FSearchThread->Search(FMatchText);
    // Newest first, at most 20 remembered.
    const LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // An older entry of the same text is removed before the text goes in at the top, so a repeated
    // search moves up instead of standing there twice.
    if (at != CB_ERR) ::SendMessageW(combo, CB_DELETESTRING, WPARAM(at), 0);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    while (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 20) ::SendMessageW(combo, CB_DELETESTRING, 20, 0);
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    UpdateActions();
}

// Each error is logged, but just a fault in the current search puts its text on the ignore list. A
// text the engine cannot parse and an error that belongs to an earlier search end at the first
// test.
void TfrmContextSearch::OnSearchError(const std::wstring& matchText, const std::wstring& error) {
    TraceTitled(L"CodeRepo", L"search \"" + matchText + L"\": " + error);
    if (IsMatchTextError(error) || !EqualIdentText(matchText, FMatchText) || FSearchText.empty()) return;
    // The text is never searched again here, and the next search gets a fresh thread with a
    // connection of its own (this one is freed once its message has been answered).
    FIgnoreSearchText.insert(FSearchText);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd;
    ti.uId = reinterpret_cast<UINT_PTR>(imgError);
    // The tip structure holds a bare pointer, so the text needs a variable that lives until the
    // message has been answered.
    const std::wstring hint = ErrorHint();
    ti.lpszText = const_cast<wchar_t*>(hint.c_str());
    ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    if (!popup) ::ShowWindow(imgError, SW_SHOW);
    ::PostMessageW(wnd, WM_APP_DROPSEARCH, 0, 0);
}

std::wstring TfrmContextSearch::ErrorHint() const {
    std::wstring h = L"Ignored search strings (internal error):\r\n";
    bool first = true;
    for (const auto& t : FIgnoreSearchText) {
        h += (first ? L"" : L"\r\n") + t;
        first = false;
    }
    return h;
}

// Runs while the search thread waits in its SendMessage. It only takes over the list and posts the
// filling, so the thread can go on before rows are built and code is read from the repository.
// False leaves the list with the sender.
bool TfrmContextSearch::TakeResults(const std::wstring& matchText, TFoundList& list) {
    if (!EqualIdentText(matchText, FMatchText)) return false;
    FObjList = std::move(list);
    ListView_DeleteAllItems(tree);
    ::PostMessageW(wnd, WM_APP_FILLRESULTS, 0, 0);
    return true;
}

// Shows results found elsewhere, without a search thread. The match text is kept because
// ShowResult needs it for a result that comes without code.
void TfrmContextSearch::SetResults(TFoundList list, const std::wstring& matchText) {
    FMatchText = FSearchText = matchText;
    FObjList = std::move(list);
    FillTree();
}

// The viewer is read-only and would refuse the empty text, so the lock is lifted for the change
// and set again.
void TfrmContextSearch::ClearResults() {
    FObjList.clear();
    order_.clear();
    ranges_.clear();
    if (tree) ListView_DeleteAllItems(tree);
    if (code) {
        ::SendMessageW(code, SCI_SETREADONLY, 0, 0);
        ::SetWindowTextW(code, L"");
        ::SendMessageW(code, SCI_SETREADONLY, 1, 0);
    }
    if (navig) navig->SetLineCount(0);
    UpdateActions();
}

// Lists the first results up to Show Top. order_ maps a list row to its index in FObjList, which
// itself stays in the order of arrival. The cut comes before the sort: with 45 results and a limit
// of 30, sorting by name orders the first 30 and never brings in the 31st.
void TfrmContextSearch::FillTree() {
    const int n = std::min<int>(int(FObjList.size()), ShowTop());
    order_.clear();
    for (int i = 0; i < n; ++i) order_.push_back(i);
    if (sortCol_ >= 0) {
        auto cell = [&](int i) {
            const TFoundObjInfo& o = *FObjList[size_t(i)];
            const std::wstring* c[] = {&o.objName, &o.schName, &o.dbName, &o.srvName, &o.objTime};
            return *c[sortCol_];
        };
        // Rows with equal cells keep their order of arrival in both directions, because the
        // descending case turns the comparison around and not the finished list.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = CompareIdentText(cell(a), cell(b));
            return sortDesc_ ? c > 0 : c < 0;
        });
    }
    ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(tree);
    for (int row = 0; row < n; ++row) {
        const TFoundObjInfo& o = *FObjList[size_t(order_[size_t(row)])];
        LVITEMW it{LVIF_TEXT};
        it.iItem = row;
        it.pszText = const_cast<wchar_t*>(o.objName.c_str());
        ListView_InsertItem(tree, &it);
        const std::wstring* rest[] = {&o.schName, &o.dbName, &o.srvName, &o.objTime};
        for (int c = 0; c < 4; ++c) ListView_SetItemText(tree, row, c + 1, const_cast<wchar_t*>(rest[c]->c_str()));
    }
    ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    // Selecting the row already raises LVN_ITEMCHANGED, which leads to ShowResult as well. Once
    // the code is loaded, the repeated call does not read it again.
    if (n > 0) {
        ListView_SetItemState(tree, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ShowResult(0);
    }
}

int TfrmContextSearch::RowCount() const { return tree ? int(ListView_GetItemCount(tree)) : 0; }

// The row is the one seen in the list, after sorting. A row out of range, such as the -1 of an
// empty selection, gives null. The object stays owned by the form, so the pointer holds only until
// the results are replaced or cleared.
const TFoundObjInfo* TfrmContextSearch::ResultAt(int row) const {
    if (row < 0 || size_t(row) >= order_.size()) return nullptr;
    return FObjList[size_t(order_[size_t(row)])].get();
}

// Puts one result into the viewer: load the code if needed, set the text, mark the matches in code
// and strip, then bring the chosen match into view. The positions are computed from the new text,
// so it has to be set first.
void TfrmContextSearch::ShowResult(int row) {
    if (row < 0 || size_t(row) >= order_.size()) return;
    TFoundObjInfo& o = *FObjList[size_t(order_[size_t(row)])];
    // An empty code means not read yet.
    if (o.objCode.empty()) {
        // The pane's own search carries no code: read it once, with its matches, by DOCID.
        if (TSQLiteDatabase* db = CodeRepository()) {
            try {
                // The match text goes along with the id because the second column gives the places
                // of its matches in that code.
                auto t = db->GetTable(kCodeOfResultSql, {o.docId, EncodeUtf8(FMatchText)});
                ++codeReads;
                // If the object has vanished from the repository since the search, no row comes
                // back and the viewer stays empty. A failed query ends the same way and is logged.
                if (t->Count() > 0) o.SetCode(t->FieldAsString(0), t->FieldAsString(1));
            } catch (const ESQLiteException& e) {
                TraceTitled(L"CodeRepo", ExceptionText(e));
            }
        }
    }
    ::SendMessageW(code, SCI_SETREADONLY, 0, 0);
    SharedRes().SetMemoLexer(code, o.dbType);
    ::SetWindowTextW(code, o.objCode.c_str());
    // Taken after the new text is in, so that old marks are cleared over its whole length.
    const LRESULT len = ::SendMessageW(code, SCI_GETLENGTH, 0, 0);
    for (int ind : {kIndFound, kIndFoundBorder}) {
        ::SendMessageW(code, SCI_SETINDICATORCURRENT, ind, 0);
        ::SendMessageW(code, SCI_INDICATORCLEARRANGE, 0, len);
    }
    ranges_.clear();
    // The strip gets its line count before any mark is set, as the marks refer to these lines.
    navig->SetLineCount(int(::SendMessageW(code, SCI_GETLINECOUNT, 0, 0)));
    // The offsets are a flat list of start and end pairs in code units. The numbers 13, 19, 33, 39
    // become the ranges 13 to 19 and 33 to 39, and the test on i + 1 leaves out a number without a
    // partner.
    for (size_t i = 0; i + 1 < o.offsets.size(); i += 2) {
        const int a = SciPos(code, o.offsets[i]), b = SciPos(code, o.offsets[i + 1]);
        for (int ind : {kIndFound, kIndFoundBorder}) {
            ::SendMessageW(code, SCI_SETINDICATORCURRENT, ind, 0);
            ::SendMessageW(code, SCI_INDICATORFILLRANGE, a, b - a);
        }
        ranges_.emplace_back(o.offsets[i], o.offsets[i + 1]);
        navig->Mark(int(::SendMessageW(code, SCI_LINEFROMPOSITION, a, 0)), kFound);
    }
    ::SendMessageW(code, SCI_SETREADONLY, 1, 0);
    // bestChain is an index into the flat list, forced to the start of an existing pair: a
    // negative value becomes 0, a large one the last pair, and an odd one is lowered by one. With
    // four numbers, 3 gives 2 and 1 gives 0.
    if (!o.offsets.empty()) {
        // The best chain's first match (the first match for the pane's own results), mid-view.
        const size_t at = std::min(size_t(std::max(0, o.bestChain)), o.offsets.size() - 2) & ~size_t(1);
        SetCaretPos(o.offsets[at]);
        // From the line start unless the match lies beyond the view's width.
        ::SendMessageW(code, SCI_SETXOFFSET, 0, 0);
        ::SendMessageW(code, SCI_SCROLLCARET, 0, 0);
        const LRESULT line = ::SendMessageW(code, SCI_LINEFROMPOSITION, SciPos(code, o.offsets[at]), 0);
        const LRESULT onScreen = ::SendMessageW(code, SCI_LINESONSCREEN, 0, 0);
        ::SendMessageW(code, SCI_SETFIRSTVISIBLELINE, WPARAM(std::max<LRESULT>(0, line - onScreen / 2)), 0);
    }
    UpdateActions();
}

// The reverse of SciPos: the byte position is counted back into code units, so that it can be
// compared with ranges_.
int TfrmContextSearch::CaretPos() const {
    const LRESULT p = ::SendMessageW(code, SCI_GETCURRENTPOS, 0, 0);
    return int(::SendMessageW(code, SCI_COUNTCODEUNITS, 0, p));
}

void TfrmContextSearch::SetCaretPos(int pos) {
    ::SendMessageW(code, SCI_GOTOPOS, WPARAM(SciPos(code, pos)), 0);
    UpdateActions();
}

// Both tests are strict and rely on ranges_ being in text order. With the ranges 13 to 19 and 33
// to 39, a caret at 13 can go on but not back, and one at 39 can go back but not on.
bool TfrmContextSearch::CanNext() const { return !ranges_.empty() && CaretPos() < ranges_.back().first; }
bool TfrmContextSearch::CanPrior() const { return !ranges_.empty() && ranges_.front().first < CaretPos(); }

// Goes to the end of the next match, which is the first whose start lies behind the caret. Without
// one the caret stays where it is.
void TfrmContextSearch::NextEntry() {
    const int caret = CaretPos();
    for (const auto& r : ranges_)
        if (r.first > caret) return SetCaretPos(r.second);
}

// Goes to a match's start, searching from the last match backwards. After NextEntry has left the
// caret at 39, the nearest smaller start is 33, so the first step back stays within the same
// match.
void TfrmContextSearch::PriorEntry() {
    const int caret = CaretPos();
    for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
        if (it->first < caret) return SetCaretPos(it->first);
}

void TfrmContextSearch::UpdateActions() {
    if (btnNext) ::EnableWindow(btnNext, CanNext());
    if (btnPrior) ::EnableWindow(btnPrior, CanPrior());
}

// The caller owns the returned menu and has to destroy it. The states of the items are those at
// the moment of building, so a menu is made anew each time it is shown.
HMENU TfrmContextSearch::BuildMenu(bool forCode) const {
    HMENU m = ::CreatePopupMenu();
    auto item = [&](int id, const wchar_t* text, bool enabled = true) {
        ::AppendMenuW(m, MF_STRING | (enabled ? 0 : MF_GRAYED), UINT_PTR(id), text);
    };
    auto separ = [&] { ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr); };
    const bool selected = ListView_GetNextItem(tree, -1, LVNI_SELECTED) >= 0;
    if (forCode) {
        item(miNext, L"Next Entry", CanNext());
        item(miPrior, L"Prior Entry", CanPrior());
        separ();
        item(miCopy, L"&Copy\tCtrl+C");
        item(miSelectAll, L"Select All\tCtrl+A");
        if (popup) {
            separ();
            item(miClose, L"Close");
        }
    } else if (popup) {
        item(miOpenDdl, L"Open DDL in Editor", selected);
        separ();
        item(miClose, L"Close");
    } else {
        item(miEdit, L"Open in Editor", selected);
        separ();
        // A refresh of any pane of the process holds the repository's connection.
        const bool idle = !updating_ && !CodeRepositoryFilling();
        item(miUpdate, L"Update FTS Code Repository", idle);
        item(miRebuild, L"Rebuild FTS Code Repository", idle);
        item(miReset, L"Reset FTS Code Repository", idle);
        separ();
        item(miSchedule, L"Schedule Updates...");
    }
    return m;
}

// The chosen id comes back as the return value, 0 if the menu was dismissed. The menu is destroyed
// before the command runs, and nothing follows the command, because it may close this very form.
void TfrmContextSearch::ShowMenu(bool forCode, POINT at) {
    HMENU m = BuildMenu(forCode);
    const int id = int(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, wnd, nullptr));
    ::DestroyMenu(m);
    if (id) RunMenuCommand(id);
}

void TfrmContextSearch::RunMenuCommand(int id) {
    switch (id) {
        case miEdit:
        case miOpenDdl:
            OpenSelected();
            break;
        case miUpdate:
            UpdateCodeRepository();
            break;
        case miRebuild:
        case miReset:
            // The reset has already emptied the panes through their hooks. If it fails, closing
            // the panes can destroy this form too, so the method has to leave without touching a
            // member.
            if (!ResetCodeRepository()) {
                // Without a repository no pane can work: every pane of the process closes.
                ClosePanes(IsPaneOf<TContextHelpPan>, nullptr, L"");
                return;
            }
            SetIdleMessage();
            // A rebuild is a reset followed by a full update.
            if (id == miRebuild) UpdateCodeRepository();
            break;
        case miSchedule:
            ScheduleCodeRepositoryUpdate(wnd);
            break;
        case miNext:
            NextEntry();
            break;
        case miPrior:
            PriorEntry();
            break;
        case miCopy:
            ::SendMessageW(code, WM_COPY, 0, 0);
            break;
        case miSelectAll:
            ::SendMessageW(code, SCI_SELECTALL, 0, 0);
            break;
        case miClose:
            // Posted, so the window goes only after the menu command has returned.
            if (popup) ::PostMessageW(wnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// Hands the selected code to the site under a generated file name, with the schema in front of the
// name for the pane only. Opening an editor can deactivate the popup, but that merely posts a
// close, so the result and the window are still valid up to the last line.
void TfrmContextSearch::OpenSelected() {
    const int row = int(ListView_GetNextItem(tree, -1, LVNI_SELECTED));
    const TFoundObjInfo* o = ResultAt(row);
    if (!o || !site_.openCode) return;
    const std::wstring name = popup ? o->objName : o->schName + L"." + o->objName;
    site_.openCode(o->objCode, MakeStampedFileName(L"sql", name), o->dbName);
    if (popup) ::DestroyWindow(wnd);
}

// Called on WM_DESTROY, when the child windows still exist and the column widths can be read. A
// failed write is logged and does not disturb the closing.
void TfrmContextSearch::SavePlacement() {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    TIniFile ini(GetIniFile());
    ini.WriteInteger(kPopupIniSection, L"Width", r.right - r.left);
    ini.WriteInteger(kPopupIniSection, L"Height", r.bottom - r.top);
    ini.WriteInteger(kPopupIniSection, L"TreeWidth", treeW_);
    for (int i = 0; i < 5; ++i)
        ini.WriteInteger(kPopupIniSection, L"ColWidth" + std::to_wstring(i), ListView_GetColumnWidth(tree, i));
    try {
        ini.UpdateFile();
    } catch (const std::exception& e) {
        TraceTitled(L"CodeRepo", L"popup placement: " + ExceptionText(e));
    }
}

// Shows the popup at the given point with the saved size and columns. The point is the lower edge
// of an icon of the given height, which matters when the popup has to open above it.
void TfrmContextSearch::Popup(POINT at, int iconHeight) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    {
        const TIniFile ini(GetIniFile());
        // The lower limits keep a tiny or damaged saved value from giving a window that cannot be
        // used.
        w = std::max(120, ini.ReadInteger(kPopupIniSection, L"Width", w));
        h = std::max(80, ini.ReadInteger(kPopupIniSection, L"Height", h));
        treeW_ = std::max(40, ini.ReadInteger(kPopupIniSection, L"TreeWidth", treeW_));
        for (int i = 0; i < 5; ++i) {
            // -1 stands for no saved width. 0 is a valid one, a column drawn shut, and is
            // restored.
            const int cw = ini.ReadInteger(kPopupIniSection, L"ColWidth" + std::to_wstring(i), -1);
            if (cw >= 0) ListView_SetColumnWidth(tree, i, cw);
        }
    }
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    // A popup too wide for the screen is cut to it. One that merely reaches over the right edge is
    // moved left.
    if (w > sw) {
        w = sw;
        x = 0;
    } else if (x + w > sw) {
        x = sw - w;
    }
    // On a screen 1080 high, a popup of 300 at 900 with an icon of 16 does not fit below. Above
    // are 884 pixels against 180, so it opens at 584. At 400 with a height of 800, the room below
    // is larger, 680 against 384, so it stays there and is cut to 680.
    if (y + h > sh) {
        const int above = at.y - iconHeight;
        if (above > sh - at.y) {
            y = std::max(0, above - h);
            h = std::min(h, above);
        } else {
            h = sh - y;
        }
    }
    ::SetWindowPos(wnd, HWND_TOP, x, y, w, h, SWP_SHOWWINDOW);
    // Filled after the window has its size, because ShowResult centres the match by the number of
    // lines on the screen.
    FillTree();
    ::SetFocus(tree);
}

// Runs the whole refresh inside this call. The progress callback turns the message loop, so
// clicks, a close or a reset can come in meanwhile. gUpdatingPane tells whether this form is still
// the one updating, and a second start from the same pane is quietly refused.
void TfrmContextSearch::UpdateCodeRepository() {
    TAssistManager* am = site_.assist ? site_.assist() : nullptr;
    if (!am || gUpdatingPane == this) return;
    if (gUpdatingPane) {
        ShowWarning(L"FTS code repository is already updating in another editor.");
        return;
    }
    const TRepoUpdateLock only; // a scheduled run of another process may be filling
    if (!only.Held()) {
        ShowWarning(kRepoAlreadyUpdating);
        return;
    }
    updating_ = true;
    gUpdatingPane = this;
    // Cleared before the start, or a Stop from an earlier run would end this one at once.
    FCancelUpdate = false;
    Relayout();
    // Every object reports; the pane shows (and turns the message loop) at the pace's interval.
    TRefreshPace pace;
    // A negative percentage means that it is not known, and the bar keeps its place.
    const auto show = [this, &pace] {
        ::SetWindowTextW(lblMsg, pace.Text().c_str());
        if (pace.Percent() >= 0) ::SendMessageW(progress, PBM_SETPOS, WPARAM(pace.Percent()), 0);
    };
    try {
        // The callback answers true to stop the refresh. Its first test only compares the pointer
        // and reads no member, because the form may have been destroyed by a message handled in an
        // earlier call.
        FillCodeRepository(*am, [this, &pace, &show](const std::wstring* text, int percent) {
            // Closed or reset meanwhile: the form is not touched, the refresh stops.
            if (gUpdatingPane != this) return true;
            // Inside the interval nothing is drawn, but a Stop pressed before is still reported.
            if (!pace.Take(text, percent, TRefreshPace::Clock::now())) return FCancelUpdate;
            show();
            MSG m;
            // Tested again before each message, as any of them may close or reset the pane.
            while (gUpdatingPane == this && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
            // The order counts: the flag is a member and may be read only when the form is known
            // to be there.
            return gUpdatingPane != this || FCancelUpdate;
        });
    } catch (const std::exception& e) {
        // An error ends the refresh but not the method, so the normal layout is restored below.
        TraceTitled(L"CodeRepo", L"refresh: " + ExceptionText(e));
    }
    if (gUpdatingPane != this) return; // closed or reset meanwhile
    if (pace.Held()) show();           // the summary, or whatever the last interval held back
    gUpdatingPane = nullptr;
    updating_ = false;
    Relayout();
}

LRESULT TfrmContextSearch::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_APP_SEARCHRESULT:
            // Both pointers belong to the search thread and are valid because it waits for this
            // answer.
            return TakeResults(reinterpret_cast<const wchar_t*>(wParam), *reinterpret_cast<TFoundList*>(lParam)) ? 1
                                                                                                                 : 0;
        // Posted by TakeResults. If the results were cleared in the meantime, an empty list is
        // filled in and no row appears.
        case WM_APP_FILLRESULTS:
            FillTree();
            return 0;
        case WM_APP_SEARCHERROR:
            OnSearchError(reinterpret_cast<const wchar_t*>(wParam), *reinterpret_cast<const std::wstring*>(lParam));
            return 0;
        // Posted by OnSearchError instead of being done there. During the error message the thread
        // waits for its answer, so ending it at that point would mean waiting for a thread that
        // waits for us.
        case WM_APP_DROPSEARCH:
            FSearchThread.reset();
            return 0;
        case WM_CONTEXTMENU: {
            const HWND from = reinterpret_cast<HWND>(wParam);
            if (from != tree && from != code) break;
            POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
            // The keyboard gives -1, -1 instead of a place, so the menu opens at the corner of the
            // control. The casts to short keep the negative coordinates of a screen left of or
            // above the main one.
            if (at.x == -1 && at.y == -1) {
                at = {0, 0};
                ::ClientToScreen(from, &at);
            }
            ShowMenu(from == code, at);
            return 0;
        }
        case WM_SIZE:
            ResizeLayout(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_COMMAND: {
            const int id = LOWORD(wParam), note = HIWORD(wParam);
            if (id == idRun && note == BN_CLICKED) UpdateCodeRepository();
            // Only sets a flag. During an update this click is dispatched by the refresh callback,
            // which looks at the flag right after its message loop.
            if (id == idCancel && note == BN_CLICKED) FCancelUpdate = true;
            if (id == idNext && note == BN_CLICKED) NextEntry();
            if (id == idPrior && note == BN_CLICKED) PriorEntry();
            // A new number lists the held results again and runs no search.
            if (id == idTop && note == EN_CHANGE && !FObjList.empty()) FillTree();
            // A text counts as entered when it is picked from the list or when the box loses the
            // focus, not at each key.
            if (id == idCombo && (note == CBN_SELENDOK || note == CBN_KILLFOCUS)) {
                std::wstring t = WindowText(combo);
                if (note == CBN_SELENDOK) {
                    // At this notification the edit part still shows the old text, so the picked
                    // one is read from the list.
                    const LRESULT sel = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
                    if (sel != CB_ERR) {
                        // One place more for the terminating zero. The returned length does not
                        // count it, so the resize cuts it off.
                        t.assign(size_t(::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(sel), 0)) + 1, L'\0');
                        t.resize(size_t(
                            ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(t.data()))));
                    }
                }
                if (t != FSearchText) {
                    // A text entered by hand ends the following of the editor. The order matters,
                    // since SetSearchText builds the match text from this setting.
                    SetAutoMode(false);
                    SetSearchText(t);
                }
            }
            return 0;
        }
        case WM_NOTIFY: {
            const auto* nh = reinterpret_cast<const NMHDR*>(lParam);
            // The user moved the caret in the code, so Next and Prior are judged anew.
            if (nh->hwndFrom == code && nh->code == SCN_UPDATEUI) UpdateActions();
            if (nh->hwndFrom == tree) {
                if (nh->code == LVN_ITEMCHANGED) {
                    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
                    // The list also reports changes of the focus alone. Just the change to
                    // selected loads a result.
                    if ((lv->uNewState & LVIS_SELECTED) && !(lv->uOldState & LVIS_SELECTED)) ShowResult(lv->iItem);
                } else if (nh->code == LVN_COLUMNCLICK) {
                    const int col = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
                    // Another column sorts ascending, the sorted one descending, then unsorted.
                    if (col != sortCol_) {
                        sortCol_ = col;
                        sortDesc_ = false;
                    } else if (!sortDesc_) {
                        sortDesc_ = true;
                    } else {
                        // -1 brings back the order in which the results arrived.
                        sortCol_ = -1;
                    }
                    FillTree();
                } else if (nh->code == NM_DBLCLK && popup) {
                    OpenSelected();
                } else if (nh->code == LVN_KEYDOWN) {
                    const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
                    if (popup && key == VK_RETURN) OpenSelected();
                    if (popup && key == VK_ESCAPE) ::DestroyWindow(wnd);
                }
            }
            return 0;
        }
        // The popup closes when the user turns to another window, except to one that belongs to
        // the popup. The close is posted so that the change of activation, and an OpenSelected
        // that caused it, can finish first.
        case WM_ACTIVATE:
            if (popup && LOWORD(wParam) == WA_INACTIVE) {
                const HWND to = reinterpret_cast<HWND>(lParam);
                if (!to || ::GetParent(to) != wnd) ::PostMessageW(wnd, WM_CLOSE, 0, 0);
            }
            break;
        case WM_CLOSE:
            if (popup) {
                ::DestroyWindow(wnd);
                return 0;
            }
            break;
        case WM_DESTROY:
            // The placement is saved before the owner is told. After onClose this call still goes
            // on to the base class, so the form must not be deleted inside the callback.
            if (popup) SavePlacement();
            if (popup && onClose) onClose();
            break;
        default:
            break;
    }
    return TSmallWnd::Proc(msg, wParam, lParam);
}

// ---- The pane ------------------------------------------------------------------------------

void TContextHelpPan::OnResize() {
    // The form may not exist yet when the pane gets its first size, so it is tested for.
    TDockablePan::OnResize();
    if (form && form->wnd)
        ::SetWindowPos(form->wnd, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps one pane per editor: an existing one is activated, otherwise a new one is made. Null means
// that the repository could not be opened or that the form could not be created.
TContextHelpPan* ShowContextSearchPan(const TContextSearchSite& site) {
    if (!OpenCodeRepository(true)) return nullptr;
    auto* p = dynamic_cast<TContextHelpPan*>(FindPaneAt(IsPaneOf<TContextHelpPan>, site.editor, L""));
    if (p) {
        p->Activate();
        return p;
    }
    try {
        p = TDockablePan::CreateNew<TContextHelpPan>(L"Context SQL Search", L"Context SQL Search", nullptr, site.editor,
                                                     2, 0, dcEdBottom);
        p->form = std::make_unique<TfrmContextSearch>(p->Window(), false, site);
        // Called by hand because a size the pane received before the form existed did not reach
        // the form.
        p->OnResize();
    } catch (const std::exception& e) {
        LogWrite(L"Context search: " + ExceptionText(e));
        return nullptr;
    }
    return p;
}

TfrmContextSearch* FindContextSearchForm(HWND editor) {
    auto* p = dynamic_cast<TContextHelpPan*>(FindPaneAt(IsPaneOf<TContextHelpPan>, editor, L""));
    return p ? p->form.get() : nullptr;
}

// Builds the search from the editor's text in one of two ways. The automatic mode takes the
// selection or the single word at the caret and works only while Auto is checked. The explicit
// mode gathers up to maxWords words around the caret and joins them with OR.
void ContextSearchAtCaret(TfrmContextSearch& form, const std::vector<std::wstring>& lines, int caretLine, int caretCol,
                          const std::wstring& selection, bool explicitMode, const TKeyCheckHelper& filter,
                          int maxWords) {
    // The automatic mode counts quotes and brackets as part of a word, so a quoted identifier is
    // taken with its quotes. The explicit mode treats them as separators where the SQL rules do.
    auto isWord = [](wchar_t c, bool quotesAreWord) {
        if (quotesAreWord && (c == L'"' || c == L'[' || c == L']' || c == L'`')) return true;
        return !IsSeparSql(c, false);
    };
    if (caretLine < 0 || size_t(caretLine) >= lines.size()) return;
    if (!explicitMode) {
        if (!form.AutoMode()) return;
        std::wstring t;
        if (!selection.empty()) {
            t = TrimStr(selection);
        } else {
            const std::wstring& l = lines[size_t(caretLine)];
            // A caret beyond the end of the line is moved to its end, then both ends grow over the
            // word. In "select amount" with the caret at 9, a goes back to 7 and b on to 13, which
            // gives "amount".
            int a = std::min<int>(caretCol, int(l.size())), b = a;
            while (a > 0 && isWord(l[size_t(a - 1)], true)) --a;
            while (size_t(b) < l.size() && isWord(l[size_t(b)], true)) ++b;
            t = l.substr(size_t(a), size_t(b - a));
            // Only the word at the caret goes through the filter. A selection is taken as it is.
            if (!filter.IsSearchWord(t, true)) t.clear();
        }
        // Texts shorter than 3 or longer than 60 characters start no search, and the results shown
        // before stay.
        if (t.size() >= 3 && t.size() <= 60) form.SetSearchText(t);
        return;
    }
    form.SetAutoMode(false);
    std::vector<std::wstring> words;
    // Keeps each word once, in the order found. The comparison is exact, so "Orders" and "orders"
    // count as two.
    auto accept = [&](const std::wstring& w) {
        if (!filter.IsSearchWord(w, true)) return;
        if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    };
    // Forward from the start of the word at the caret, then backward from there.
    const std::wstring& cl = lines[size_t(caretLine)];
    int start = std::min<int>(caretCol, int(cl.size()));
    while (start > 0 && isWord(cl[size_t(start - 1)], false)) --start;
    // Without a selection the forward pass may take half the words, and the backward pass fills up
    // to maxWords. With a limit of 10 and only 3 words ahead, 7 more may come from behind. With a
    // selection the forward pass may take them all.
    const size_t half = selection.empty() ? size_t(maxWords / 2) : size_t(maxWords);
    for (size_t li = size_t(caretLine); li < lines.size() && words.size() < half; ++li) {
        const std::wstring& l = lines[li];
        // The caret's line is read from the start of its word, each later line from its beginning.
        size_t i = li == size_t(caretLine) ? size_t(start) : 0;
        while (i < l.size() && words.size() < half) {
            while (i < l.size() && !isWord(l[i], false)) ++i;
            size_t j = i;
            while (j < l.size() && isWord(l[j], false)) ++j;
            if (j > i) accept(l.substr(i, j - i));
            i = j;
        }
    }
    // Begins where the forward pass began, so the word at the caret is not read again. Earlier
    // lines are read from their ends, which puts the words nearest to the caret first.
    if (selection.empty())
        for (int li = caretLine; li >= 0 && int(words.size()) < maxWords; --li) {
            const std::wstring& l = lines[size_t(li)];
            int i = li == caretLine ? start : int(l.size());
            while (i > 0 && int(words.size()) < maxWords) {
                while (i > 0 && !isWord(l[size_t(i - 1)], false)) --i;
                int j = i;
                while (j > 0 && isWord(l[size_t(j - 1)], false)) --j;
                if (j < i) accept(l.substr(size_t(j), size_t(i - j)));
                i = j;
            }
        }
    std::wstring text;
    for (const auto& w : words) text += (text.empty() ? L"" : L" OR ") + w;
    // If no word passed the filter, the earlier search and its results stay, though Auto is
    // already off.
    if (!text.empty()) form.SetSearchText(text);
}

} // namespace qv
