/*
 * Keeps a running log of one source-control operation in a window and feeds it from whichever
 * thread does the work. The sink turns engine events into window messages; WndProc unpacks these
 * into AddLine, AppendText and moves of the bar, and the end message leads to FinishProgress. The
 * lines live in rows, which the tree reads by node index, so a change to rows has to be followed
 * by RowsChanged. The window joins the project when it is made and leaves it when it closes or is
 * destroyed.
 */
#include "scs/win/ScsProgressForm.h"

#include <algorithm>

#include "exec/worker/ProcessList.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/CommandTable.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "ui/win/PanWnd.h"

namespace qv {

// Read when a window is made and written back when it closes, so a window destroyed without
// closing leaves the choice as it was.
bool AutoCloseProgress = true;

namespace {

// Filled at the end of the constructor and emptied by the destructor: a window that is closed but
// not yet destroyed is still listed.
std::vector<TfmSCSRepProgress*> gOpen;

// Every run of blanks and control characters one blank, none in front.
std::wstring CleanLine(const std::wstring& text) {
    std::wstring r;
    r.reserve(text.size());
    bool blank = false;
    for (wchar_t c : text) {
        if (c <= L' ') {
            blank = true;
            continue;
        }
        if (blank && !r.empty()) r += L' ';
        blank = false;
        r += c;
    }
    // A run at the end leaves one blank too: "a", CR, LF gives "a ". Text of blanks alone gives an
    // empty string.
    if (blank && !r.empty()) r += L' ';
    return r;
}

// Bounds what AppendText joins onto an existing row; AddLine takes a text of any length as one
// row.
constexpr size_t kRowWidth = 200;

} // namespace

QV_IMPLEMENT_CLASS(TfmSCSRepProgress);
void TfmSCSRepProgress::DefineProps(TClassBuilder<TfmSCSRepProgress>&) {}

TfmSCSRepProgress::TfmSCSRepProgress(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSRepProgress");
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(340);
    lblOper = NewControl<TLabel>(this, this, L"lblOper", 10, 10, 540, 15, L"Operation");
    lblOper->FAutoSize = false;
    lblOper->SetBounds(10, 10, 540, 15);
    lblOper->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    pgBar = NewControl<TProgressBar>(this, this, L"pgBar", 10, 30, 540, 16);
    pgBar->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    lvActions = NewControl<TVirtualStringTree>(this, this, L"lvActions", 10, 54, 540, 238);
    lvActions->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    lvActions->AddColumn(L"Action", 520);
    lvActions->FIndent = 0;
    // The rows stand in order of arrival and are found by node index, so a click on the header is
    // given nothing to do.
    lvActions->OnHeaderClick = [](TVirtualStringTree&, int) {};
    lvActions->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int) {
        // The index is tested because rows can be shorter than the tree for a moment: Clear
        // empties rows before RowsChanged lowers the node count.
        return n->Index() < rows.size() ? rows[n->Index()].text : std::wstring();
    };
    lvActions->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int, TVTTextStyle& st) {
        if (n->Index() < rows.size()) st.color = rows[n->Index()].colour;
    };
    chbAuto = NewControl<TCheckBox>(this, this, L"chbAuto", 10, 304, 400, 20,
                                    L"Automatically close this window on successful completion");
    chbAuto->SetAnchors(TAnchorSet{akLeft, akBottom});
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 475, 302, 75, 25, L"Stop");
    btnCancel->SetAnchors(TAnchorSet{akRight, akBottom});
    // Serves as "Stop" and, after FinishProgress has changed the caption, as "OK"; both go through
    // OnClose, which takes the window off the project.
    btnCancel->OnClick = [this](TObject*) { Close(); };

    PopupMenu1 = new TPopupMenu(this);
    auto item = [&](const wchar_t* caption, TNotifyEvent click) {
        auto* mi = new TMenuItem(this);
        mi->FCaption = caption;
        mi->OnClick = std::move(click);
        PopupMenu1->Items()->Add(mi);
        return mi;
    };
    miCopyLine = item(L"Copy Line", [this](TObject*) {
        if (PVirtualNode n = lvActions->FocusedNode(); n && n->Index() < rows.size())
            CopyTextToClipboard(rows[n->Index()].text);
    });
    miCopyAll = item(L"Copy All Lines ", [this](TObject*) {
        std::wstring all;
        for (const TRow& r : rows) all += (all.empty() ? L"" : L"\r\n") + r.text;
        CopyTextToClipboard(all);
    });
    item(L"-", nullptr);
    miClear = item(L"Clear", [this](TObject*) {
        rows.clear();
        RowsChanged();
    });
    // The items' states are worked out as the menu opens, so changes to rows need not keep them up
    // to date.
    PopupMenu1->OnPopup = [this](TObject*) {
        miClear->FEnabled = miCopyAll->FEnabled = !rows.empty();
        miCopyLine->FEnabled = lvActions->FocusedNode() != nullptr;
    };
    lvActions->OnContextPopup = [this](TVirtualStringTree&, int x, int y) { PopupMenu1->Popup(x, y, Handle()); };

    // While nothing is reported the bar creeps through the first half of its step.
    Timer = new TTimer(this);
    Timer->SetInterval(3000);
    Timer->OnTimer = [this](TObject*) {
        const int pos = pgBar->Position();
        // A step is 100 units wide. From 200 the bar goes 203, 206 and so on to 251, where 251 %
        // 100 is past 50 and it waits for the next report. The test against FMax holds a full bar
        // still, since 300 % 100 is 0 again.
        if (pos % 100 < 50 && pos < pgBar->FMax) pgBar->SetPosition(pos + 3);
    };

    OnShow = [this](TObject*) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        new_line = true;
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        AutoCloseProgress = chbAuto->Checked();
        Timer->SetEnabled(false);
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        // The project is read anew here, as it may have changed or gone since the constructor
        // added the window.
        if (TSCSProject* prj = SCSProject.load()) prj->RemoveFrom(this);
        CloseForm(a);
        if (ProcessList) ProcessList->EndProcess(this);
        // Tells the destructor that the entry in the process list is already ended.
        registered = false;
    };
    InitForm(nullptr, L"Progress of Work", 0);
    chbAuto->SetChecked(AutoCloseProgress);
    if (TSCSProject* prj = SCSProject.load()) prj->AddFrom(this);
    gOpen.push_back(this);
}

// Repeats the sign-offs of OnClose for a window that is destroyed without having been closed.
TfmSCSRepProgress::~TfmSCSRepProgress() {
    gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), this), gOpen.end());
    if (TSCSProject* prj = SCSProject.load()) prj->RemoveFrom(this);
    if (registered && ProcessList) ProcessList->EndProcess(this);
}

// The repaint is needed even when the count stays the same: AppendText can lengthen the last row
// without adding one.
void TfmSCSRepProgress::RowsChanged() {
    lvActions->Model().SetRootNodeCount(unsigned(rows.size()));
    if (!rows.empty()) lvActions->ScrollIntoView(lvActions->Model().Child(nullptr, unsigned(rows.size() - 1)));
    lvActions->Invalidate();
}

// The colour carries the meaning of the line. COLORREF holds blue in the high byte, so 0xFF0000 is
// a blue heading, 0x0000FF a red error and 0x000080 a maroon warning.
void TfmSCSRepProgress::AddLine(const std::wstring& text, COLORREF colour) {
    rows.push_back({CleanLine(text), colour});
    // Stays set for the life of the window, even if the lines are cleared, and keeps
    // FinishProgress from closing it.
    if (colour == 0x0000FF || colour == 0x000080) has_ErrWarn = true;
    // A heading names the operation: it goes into the label and enters the window in the process
    // list. Lines of other colours update that entry, and do nothing there before the first
    // heading.
    if (colour == 0xFF0000) {
        lblOper->SetCaption(rows.back().text + L"... Please wait, this may take a while.");
        if (ProcessList) {
            std::wstring conn;
            if (TSCSProject* prj = SCSProject.load()) conn = prj->ServerNameX();
            ProcessList->AddProcess(this, cmdRepositoryBrowser, rows.back().text, uintptr_t(Handle()), nullptr, conn);
            registered = true;
        }
    } else if (registered && ProcessList) {
        ProcessList->UpdProcess(this, -1, rows.back().text);
    }
    RowsChanged();
}

// Splits the text at CR LF. Its first piece continues the last row when the previous text ended in
// mid-line; the others start rows of their own, and empty ones are dropped.
void TfmSCSRepProgress::AppendText(const std::wstring& text) {
    size_t from = 0;
    while (from <= text.size()) {
        size_t at = text.find(L"\r\n", from);
        std::wstring piece = text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
        from = at == std::wstring::npos ? text.size() + 1 : at + 2;
        if (size_t c = piece.find(L'\r'); c != std::wstring::npos) piece[c] = L' ';
        if (size_t c = piece.find(L'\n'); c != std::wstring::npos) piece[c] = L' ';
        if (!new_line && !rows.empty()) {
            // This reference points into rows, so it must not be used after AddLine below, whose
            // push_back can move them.
            std::wstring& last = rows.back().text;
            // With 190 characters in the row there is room for 10: of a piece of 25, 10 are joined
            // on and 15 begin a new black row.
            const size_t room = last.size() < kRowWidth ? kRowWidth - last.size() : 0;
            last += piece.substr(0, room);
            if (piece.size() > room) AddLine(piece.substr(room), 0);
            new_line = true;
        } else if (!piece.empty()) {
            AddLine(piece, 0);
        }
    }
    // Remembers for the next call whether the line was ended: "ab" then "cd" becomes one row
    // "abcd", while "ab" with CR LF and then "cd" becomes two.
    new_line = !text.empty() && (text.back() == L'\r' || text.back() == L'\n');
    RowsChanged();
}

void TfmSCSRepProgress::FinishProgress() {
    finished = true;
    btnCancel->SetCaption(L"OK");
    btnCancel->SetDefault(true);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Fills the bar whatever step was last reported, which also stops the timer's creeping.
    if (pgBar->Visible()) pgBar->SetPosition(pgBar->FMax);
    if (ProcessList) ProcessList->EndProcess(this);
    registered = false;
    if (chbAuto->Checked() && !has_ErrWarn)
        Close();
    else
        BringToFront();
}

// The line and append messages carry a pointer to the sender's string, so they must be sent and
// not posted: the string has to outlive the handling.
void TfmSCSRepProgress::WndProc(TMessage& m) {
    TBaseForm::WndProc(m);
    switch (m.Msg) {
        case WM_SCSPROGRESS_END:
            FinishProgress();
            break;
        case WM_SCSPROGRESS_LINE:
            AddLine(*reinterpret_cast<const std::wstring*>(m.WParam), COLORREF(m.LParam));
            break;
        case WM_SCSPROGRESS_APPEND:
            AppendText(*reinterpret_cast<const std::wstring*>(m.WParam));
            break;
        case WM_SCSPROGRESS_STEP: {
            const int n = int(m.WParam);
            // A negative step counts back from the last one: with FMax 500, -1 gives (5 - 1) * 100
            // = 400.
            pgBar->SetPosition((n >= 0 ? n : pgBar->FMax / 100 + n) * 100);
            break;
        }
        case WM_SCSPROGRESS_BAR: {
            const int max = int(m.WParam), pos = int(m.LParam);
            // Compared in whole steps, so a repeated report of step 2 leaves a bar that has crept
            // to 251 where it is instead of throwing it back to 200.
            if (pgBar->FMax / 100 != max || pgBar->Position() / 100 != pos) {
                pgBar->SetRange(0, max * 100);
                pgBar->SetPosition(pos * 100);
            }
            break;
        }
        case WM_APP_CANCELJOB:
            Close();
            break;
        default:
            break;
    }
}

// Returns a copy, so closing windows while walking through it does not disturb the walk.
std::vector<TfmSCSRepProgress*> OpenProgressWindows() { return gOpen; }

// ---- TSCSProggressEvents

TSCSProggressEvents::TSCSProggressEvents(const std::wstring& strtMsg) : TSCSEngineEvents(nullptr, CmdLineMode) {
    // The statements after this read FForm and FLogWnd, so they rely on the window having been
    // made by the time runOnUiThread returns.
    ScsPlatform().runOnUiThread([this] {
        FForm = new TfmSCSRepProgress(nullptr);
        FForm->pgBar->SetRange(0, 100);
        FForm->Show();
        FLogWnd = FForm->Handle();
    });
    FSender = static_cast<IScsWindow*>(FForm);
    // Sent in the heading's colour, so the opening message also sets the label and enters the
    // window in the process list.
    if (!strtMsg.empty()) WriteText(strtMsg, 0xFF0000, true);
}

void TSCSProggressEvents::WriteText(const std::wstring& text, COLORREF colour, bool newLine) {
    if (!FLogWnd) return;
    if (newLine)
        ::SendMessageW(FLogWnd, WM_SCSPROGRESS_LINE, WPARAM(&text), LPARAM(colour));
    else
        ::SendMessageW(FLogWnd, WM_SCSPROGRESS_APPEND, WPARAM(&text), 0);
    // On the windows' thread the send runs WndProc directly and nobody fetches messages meanwhile;
    // this lets the window repaint and "Stop" be clicked.
    if (ScsPlatform().isUiThread()) ScsPlatform().processMessages();
}

// pos has two readings: with a text it is the kind of message, and with max other than 0 it is the
// step of the bar. A kind not listed here is a piece of client output and continues the current
// row.
void TSCSProggressEvents::OnProgress(int, int max, int pos, const std::wstring& text) {
    if (!text.empty()) {
        switch (pos) {
            case msgHeading:
                WriteText(text, 0xFF0000, true);
                break;
            case msgWarning:
                WriteText(text, 0x000080, true);
                break;
            case msgError:
                WriteText(text, 0x0000FF, true);
                break;
            case msgSuccess:
                WriteText(text, 0x008000, true);
                break;
            case msgInfo:
                WriteText(text, 0, true);
                break;
            default:
                WriteText(text, 0, false);
                break;
        }
    }
    if (max != 0 && FLogWnd) ::SendMessageW(FLogWnd, WM_SCSPROGRESS_BAR, WPARAM(max), LPARAM(pos));
}

void TSCSProggressEvents::OnComplete() {
    FCompleted.store(true);
    // Posted, so the task does not wait for FinishProgress. Lines sent earlier from the same
    // thread are already in the window by then.
    if (FLogWnd) ::PostMessageW(FLogWnd, WM_SCSPROGRESS_END, 0, 0);
}

// Fatal or not, an error becomes a red line, which keeps the window open at the end.
void TSCSProggressEvents::OnError(const std::wstring& msg, bool) { WriteText(msg, 0x0000FF, true); }

} // namespace qv
