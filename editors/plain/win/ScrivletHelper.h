// The plain editor's start: reads the launch input, creates the form, hands its memo to the
// hook library's AttachWindow and places it (standalone, embedded in a parent window, or never
// shown for one engine command).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/plain/PlainRules.h"

namespace qv {

class TfrmScrivlet;

// AttachWindow (window, target name) of the hook library.
using TAttachWindowProc = void(WINAPI*)(HWND, const wchar_t*);
// The hook library of this build's bitness in the data folder; nullptr when it or the export
// cannot be found.
TAttachWindowProc BindAttachWindow();

class TQVHelper {
public:
    // Reads the launch input and starts: false when the program must end at once (the hook
    // library is missing, or the immediate command has run).
    bool Start(const TPlainLaunch& launch, TAttachWindowProc attach);
    TfrmScrivlet* Form() const { return FForm.get(); }
    bool Immediate() const { return FImmediate; }

private:
    std::unique_ptr<TfrmScrivlet> FForm;
    bool FImmediate = false;
};

// The launch lines of standard input: read only when it is a redirected file with bytes.
std::wstring ReadLaunchLines();
// Runs the program's message loop until the form closes; checks an embedded editor's parent
// whenever the loop is idle.
int RunPlainEditor(TQVHelper& helper);

} // namespace qv
