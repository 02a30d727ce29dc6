// "Progress of Work": the window of a source-control operation, and TSCSProggressEvents, the
// sink that feeds it from the task's thread. Lines come in coloured by their code (headings
// blue, warnings maroon, errors red, successes green, the rest black), a client's output pieces
// continue the current line, the bar follows the steps and creeps through a step while nothing
// is reported; the window is listed among the running jobs while it works, "Stop" ends the
// tasks that report to it and becomes "OK" at the end, and it closes itself only after an
// operation that showed no error or warning, when the box says so.
//
// The sink reaches the window only by messages: the lines are sent (the task waits for them),
// the end is posted; the window is made on the windows' thread whichever thread makes the sink.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "scs/ScsEngine.h"
#include "scs/ScsUi.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

// The window's messages: 0x400 the end, 0x401 a new line (wParam the text, lParam the colour),
// 0x402 text appended (wParam the text), 0x403 the bar at step n, 0x404 the bar at pos of max.
constexpr UINT WM_SCSPROGRESS_END = 0x400, WM_SCSPROGRESS_LINE = 0x401, WM_SCSPROGRESS_APPEND = 0x402,
               WM_SCSPROGRESS_STEP = 0x403, WM_SCSPROGRESS_BAR = 0x404;

class TfmSCSRepProgress : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSRepProgress, TBaseForm)
public:
    explicit TfmSCSRepProgress(TComponent* owner);
    ~TfmSCSRepProgress() override;

    TLabel* lblOper;
    TProgressBar* pgBar;
    TVirtualStringTree* lvActions;
    TCheckBox* chbAuto;
    TButton* btnCancel;
    TTimer* Timer;
    TPopupMenu* PopupMenu1;
    TMenuItem *miCopyLine, *miCopyAll, *miClear;

    struct TRow {
        std::wstring text;
        COLORREF colour = 0;
    };
    const std::vector<TRow>& Rows() const { return rows; }
    bool HasErrWarn() const { return has_ErrWarn; }
    bool Finished() const { return finished; }

    void AddLine(const std::wstring& text, COLORREF colour);
    void AppendText(const std::wstring& text);
    void FinishProgress();
    void CloseWindow() override { Close(); }
    void WndProc(TMessage& m) override;

private:
    void RowsChanged();
    std::vector<TRow> rows;
    bool new_line = true;
    bool has_ErrWarn = false;
    bool finished = false;
    bool registered = false;
};

// Carries the auto-close box from one progress window to the next.
extern bool AutoCloseProgress;

// The sink of a progress window (made and shown by its constructor, headed by strtMsg).
class TSCSProggressEvents final : public TSCSEngineEvents {
public:
    explicit TSCSProggressEvents(const std::wstring& strtMsg);
    void OnProgress(int min, int max, int pos, const std::wstring& text) override;
    void OnComplete() override;
    void OnError(const std::wstring& msg, bool isFatal) override;
    bool Completed() const { return FCompleted.load(); }
    HWND Window() const { return FLogWnd; }
    TfmSCSRepProgress* Form() const { return FForm; }

protected:
    std::wstring ClassName() const override { return L"TSCSProggressEvents"; }

private:
    void WriteText(const std::wstring& text, COLORREF colour, bool newLine);
    std::atomic<bool> FCompleted{false};
    HWND FLogWnd = nullptr;
    TfmSCSRepProgress* FForm = nullptr; // read only on the windows' thread, while FLogWnd lives
};

// The progress windows open now (tests look at them).
std::vector<TfmSCSRepProgress*> OpenProgressWindows();

} // namespace qv
