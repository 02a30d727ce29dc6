// Running a script in a test: its Write/WriteLn output, the run-line trace and the error that
// ended it, from source or from the IL the source compiles to.
#pragma once
#include <string>
#include <vector>

#include "script/Script.h"
#include "script/ScriptVM.h"

namespace qv::test {

struct TScriptRun {
    bool compiled = false;
    std::wstring compileError, compilePos; // when not compiled
    std::wstring out;                      // what Write and WriteLn printed
    std::vector<std::wstring> trace;       // "unit:line:col" of each statement run
    std::wstring error, errorClass, errorPos;
};

// Captures Write/WriteLn while it lives.
class TOutputCapture {
public:
    explicit TOutputCapture(std::wstring& into);
    ~TOutputCapture();
};

// Compiles and runs source in a new script below parent (the global unit when null). With
// viaIL the compiled code is written as IL and run from a second script that loads it.
TScriptRun RunScript(const std::wstring& source, bool viaIL = false, TfsScript* parent = nullptr, bool trace = false);

std::wstring ReadTextFile(const std::string& path);

} // namespace qv::test
