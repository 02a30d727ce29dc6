/*
 * Records a memo's editing commands as steps and plays them back. While recording, a TTap hooked
 * into the memo's parent hears the memo's notifications and passes the steps to Add, which
 * collects them in FSteps. Stop and Cancel both go through End, which takes the hook off and keeps
 * or drops the steps. PlayMacro needs no recorder: it sends a macro's steps to a memo as messages.
 */
#include "editors/textproc/win/MacroRecorder.h"

#include <cstring>

#include "Scintilla.h"
#include "foundation/win/Subclass.h"

namespace qv {

namespace {

// The messages whose lParam is a text: NUL-terminated, or with its length in wParam.
bool TextWithLength(unsigned msg) { return msg == SCI_ADDTEXT || msg == SCI_APPENDTEXT; }
bool TextZeroEnded(unsigned msg) {
    return msg == SCI_REPLACESEL || msg == SCI_INSERTTEXT || msg == SCI_SEARCHNEXT || msg == SCI_SEARCHPREV;
}

} // namespace

// Hears the memo's SCN_MACRORECORD notifications at its parent.
class TMacroRecorder::TTap final : public TSubclass {
public:
    TTap(HWND parent, HWND memo, TMacroRecorder& owner) : TSubclass(parent, false), FMemo(memo), FOwner(owner) {
        SetSubclassed(true);
    }
    ~TTap() override { SetSubclassed(false); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NCDESTROY) { // the document goes while recording: unlinked now
            const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
            SetSubclassed(false);
            return r;
        }
        if (msg == WM_NOTIFY) {
            const auto* n = reinterpret_cast<const SCNotification*>(lParam);
            // The parent can have other children that notify it, hence the check of the sender.
            if (n->nmhdr.hwndFrom == FMemo && n->nmhdr.code == SCN_MACRORECORD && IsMacroMessage(n->message)) {
                TMacroStep s;
                s.msg = n->message;
                s.wParam = n->wParam;
                // Used as a pointer only for the text messages, and copied at once, as the memo's
                // text need not outlast the notification.
                const char* text = reinterpret_cast<const char*>(n->lParam);
                if (TextWithLength(s.msg) && text) {
                    s.text.assign(text, std::size_t(n->wParam));
                    s.hasText = true;
                } else if (TextZeroEnded(s.msg) && text) {
                    s.text = text;
                    s.hasText = true;
                }
                FOwner.Add(std::move(s));
            }
        }
        return TSubclass::WndProc(msg, wParam, lParam);
    }

private:
    HWND FMemo;
    TMacroRecorder& FOwner;
};

TMacroRecorder::TMacroRecorder() = default;
// Calls OnChange(false) if a recording is running, so whatever the callback uses must still exist
// then.
TMacroRecorder::~TMacroRecorder() { Cancel(); }

void TMacroRecorder::Start(HWND memo) {
    // Comes before the check of memo, so a running recording is dropped even when the new memo is
    // null or gone.
    Cancel();
    if (!memo || !::IsWindow(memo)) return;
    FSteps.clear();
    FMemo = memo;
    // Hooked in before SCI_STARTRECORD is sent, so the first step is heard.
    FTap = std::make_unique<TTap>(::GetParent(memo), memo, *this);
    ::SendMessageW(memo, SCI_STARTRECORD, 0, 0);
    ::SendMessageW(memo, WM_APP_SUSPEND_MACRO, 1, 0);
    if (OnChange) OnChange(true);
}

void TMacroRecorder::End(bool keep) {
    if (!FMemo) return;
    // Once the parent is destroyed the tap is unhooked and the memo, its child, is gone too, so
    // nothing is sent to it.
    if (FTap && FTap->Subclassed()) {
        ::SendMessageW(FMemo, SCI_STOPRECORD, 0, 0);
        ::SendMessageW(FMemo, WM_APP_SUSPEND_MACRO, 0, 0);
    }
    FTap.reset();
    // Cleared before OnChange runs, so Recording() is already false there.
    FMemo = nullptr;
    if (keep && !FSteps.empty()) {
        FLast.name.clear();
        FLast.steps = std::move(FSteps);
    }
    FSteps.clear();
    if (OnChange) OnChange(false);
}

void TMacroRecorder::Stop() { End(true); }
void TMacroRecorder::Cancel() { End(false); }

bool PlayMacro(HWND memo, const TMacro& macro) {
    if (!memo || ::SendMessageW(memo, SCI_GETREADONLY, 0, 0)) return false;
    ::SendMessageW(memo, SCI_BEGINUNDOACTION, 0, 0);
    for (const TMacroStep& s : macro.steps) {
        if (!IsMacroMessage(s.msg)) continue;
        // A length is taken from the text and not from the recorded wParam: SCI_ADDTEXT with "abc"
        // sends 3. The zero-ended messages keep their wParam, such as the search flags of
        // SCI_SEARCHNEXT.
        if (s.hasText)
            ::SendMessageW(memo, s.msg, TextWithLength(s.msg) ? WPARAM(s.text.size()) : WPARAM(s.wParam),
                           reinterpret_cast<LPARAM>(s.text.c_str()));
        else
            ::SendMessageW(memo, s.msg, WPARAM(s.wParam), 0);
    }
    ::SendMessageW(memo, SCI_ENDUNDOACTION, 0, 0);
    return true;
}

} // namespace qv
