// The sinks of user commands: the progress window of the windows layer, or the console of a
// command-line run; and the repository browser's status bar.
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsTasks.h"

#include <atomic>
#include <cmath>

namespace qv {

namespace {

// Summed over every console sink until ResetScsRunErrors; atomic, so sinks on different threads
// can count without a lock.
std::atomic<int> gRunErrors{0};

// Without a progress window: the console in a command-line run, the log elsewhere.
class TSCSConsoleEvents final : public TSCSEngineEvents {
public:
    explicit TSCSConsoleEvents(const std::wstring& heading) : TSCSEngineEvents(nullptr, CmdLineMode) {
        if (!heading.empty()) WriteText(heading, 0xFF0000, true);
    }
    // Here pos selects the kind of message, not a position, and min and max are ignored. Empty
    // text returns first, so an empty msgError is neither counted nor remembered.
    void OnProgress(int, int, int pos, const std::wstring& text) override {
        if (text.empty()) return;
        switch (pos) {
            case msgHeading:
                WriteText(text, 0xFF0000, true);
                break;
            case msgWarning:
                WriteText(text, 0x000080, true);
                break;
            case msgError:
                gRunErrors.fetch_add(1);
                FErrors = true;
                WriteText(text, 0x0000FF, true);
                break;
            case msgSuccess:
                WriteText(text, 0x008000, true);
                break;
            case msgInfo:
                WriteText(text, 0, true);
                break;
            // Any other pos writes without a line end, so successive pieces join up on the
            // console.
            default:
                WriteText(text, 0, false);
                break;
        }
    }
    void OnComplete() override {
        FCompleted = true;
        if (CmdLineMode) {
            WriteText(L"", 0, true);
            // The end of an operation that failed never reads as a success.
            if (FErrors)
                WriteText(L"Completed with errors.", 0x0000FF, true);
            else
                WriteText(L"Completed.", 0x008000, true);
        }
    }
    // Unlike OnProgress, this counts the error even when msg is empty.
    void OnError(const std::wstring& msg, bool) override {
        gRunErrors.fetch_add(1);
        FErrors = true;
        WriteText(msg, 0x0000FF, true);
    }

protected:
    std::wstring ClassName() const override { return L"TSCSProggressEvents"; }

private:
    // In the log, colour and newLine are dropped and each non-empty text becomes its own entry.
    void WriteText(const std::wstring& text, uint32_t colour, bool newLine) {
        if (CmdLineMode)
            ScsPlatform().consoleWrite(text, colour, newLine);
        else if (!text.empty())
            Trace(L"Source control: " + text, 1);
    }
    bool FCompleted = false;
    bool FErrors = false;
};

} // namespace

// Clears only the shared count; a sink that has already seen an error still completes with errors.
void ResetScsRunErrors() { gRunErrors.store(0); }
int ScsRunErrors() { return gRunErrors.load(); }

// A command-line run never asks for a window; elsewhere a null window falls back to the sink that
// writes to the log.
PSCSEngineEvents NewProgressEvents(const std::wstring& heading) {
    if (!CmdLineMode)
        if (PSCSEngineEvents w = ScsUi().NewProgressWindow(heading)) return w;
    return std::make_shared<TSCSConsoleEvents>(heading);
}

void TSCSStatusEvents::OnProgress(int min, int max, int pos, const std::wstring& text) {
    // With min 0, max 200 and pos 50 this gives 25. An empty or reversed range gives -1, which
    // also avoids dividing by zero; pos is not clamped, so values outside 0 to 100 can result.
    const int pct = min < max ? int(std::lround(double(pos - min) * 100.0 / double(max - min))) : -1;
    ScsUi().BrowserStatus(&text, pct);
}

void TSCSStatusEvents::OnComplete() { ScsUi().BrowserStatus(nullptr, 0); }

} // namespace qv
