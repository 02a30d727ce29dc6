/*
 * Keeps a single build log window in a static pointer that Open fills and the destructor clears,
 * so the next Open after a close makes a new one. A build writes through LogMsg and SetProgress
 * and finishes with Done, which enables the Close button. That button's enabled state is also what
 * the close query reads, so it alone records whether the window may go. The window handles input
 * during a build when ProcessMessages is called.
 */
#include "extensions/win/BuildLogForm.h"

#include "foundation/SysSeams.h"

namespace qv {

namespace {
TfrmExtBuildLog*& Instance() {
    static TfrmExtBuildLog* f = nullptr;
    return f;
}
} // namespace

QV_IMPLEMENT_CLASS(TfrmExtBuildLog);
void TfrmExtBuildLog::DefineProps(TClassBuilder<TfrmExtBuildLog>&) {}

TfrmExtBuildLog::TfrmExtBuildLog(TComponent* owner) : TForm(owner) {
    SetCaption(L"Building Extensions");
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(857);
    SetClientHeight(432);
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(this);
    ProgressBar->SetBounds(8, 8, 857 - 16, 17);
    ProgressBar->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    ProgressBar->SetRange(0, 1000);
    logMemo = new TRichEdit(this);
    logMemo->SetParent(this);
    logMemo->SetBounds(8, 33, 857 - 16, 432 - 33 - 40);
    logMemo->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    logMemo->FReadOnly = true;
    logMemo->FWordWrap = false;
    logMemo->FWantReturns = false;
    logMemo->FScrollBars = TMemo::ssBoth;
    logMemo->Font()->SetName(L"Courier New");
    logMemo->SetParentFont(false);
    btnClose = new TButton(this);
    btnClose->SetParent(this);
    btnClose->SetCaption(L"Close");
    btnClose->SetBounds(857 - 8 - 75, 432 - 8 - 25, 75, 25);
    btnClose->SetAnchors(TAnchorSet{akRight, akBottom});
    btnClose->SetEnabled(false);
    btnClose->OnClick = [this](TObject*) { Close(); };
    // no caption-bar buttons: only Close ends it, once the build is over
    OnCloseQuery = [this](TObject*, bool& canClose) { canClose = btnClose->Enabled(); };
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

TfrmExtBuildLog::~TfrmExtBuildLog() {
    // The constructor is public, so a form made outside Open must not clear the pointer to the
    // shared one.
    if (Instance() == this) Instance() = nullptr;
}

void TfrmExtBuildLog::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    p.Style &= ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    p.ExStyle |= WS_EX_TOPMOST;
}

TfrmExtBuildLog* TfrmExtBuildLog::Current() { return Instance(); }

TfrmExtBuildLog* TfrmExtBuildLog::Open() {
    if (!Instance()) Instance() = new TfrmExtBuildLog(nullptr);
    Instance()->Show();
    return Instance();
}

void TfrmExtBuildLog::LogMsg(const std::wstring& msg, int kind) {
    // A TColor holds blue in its high byte and red in its low one, so 0xFF0000 is blue. The index
    // is the kind: 2 gives 0x0000FF, red.
    static const TColor colours[] = {TColor(0x000000), TColor(0xFF0000), TColor(0x0000FF), TColor(0x800080),
                                     TColor(0x008000)};
    const int c = kind & 0xFF;
    TColor colour = c >= 1 && c <= 4 ? colours[c] : colours[0];
    TFontStyles style;
    if (kind & 0x10) style.Include(fsBold);
    if (kind & 0x20) style.Include(fsItalic);
    if (kind & 0x40) style.Include(fsUnderline);
    if (kind & 0x80) style.Include(fsStrikeOut);
    // Read before appending, because the line break goes in front of a line and the first line
    // gets none. The text therefore does not end in a blank line.
    const bool empty = ::GetWindowTextLengthW(logMemo->Handle()) == 0;
    const TSysSeams& s = SysSeams();
    logMemo->AppendText((empty ? L"" : L"\r\n") + s.dateTimeText(s.nowLocal()) + L"   ", TColor(0x808080));
    logMemo->AppendText(msg, colour, style);
}

// The bar's range is 0 to 1000, so 250 fills a quarter.
void TfrmExtBuildLog::SetProgress(int perMille) { ProgressBar->SetPosition(perMille); }

void TfrmExtBuildLog::ProcessMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message has been taken off the queue, so it is posted again with its exit code
        // for the outer loop. Without the break this loop would fetch it again and spin.
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(int(m.wParam));
            break;
        }
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

void TfrmExtBuildLog::Done() { btnClose->SetEnabled(true); }

} // namespace qv
