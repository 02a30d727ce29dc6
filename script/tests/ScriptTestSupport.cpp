/*
 * Compiles a script, runs it and gathers what it printed, traced and raised into one record.
 * Printed text reaches the record through an output handler set just before Execute and cleared on
 * return. An exception from the run becomes text in the record, so the calling test goes on and
 * can check it.
 */
#include "script/tests/ScriptTestSupport.h"

#include <fstream>
#include <iterator>

namespace qv::test {

TOutputCapture::TOutputCapture(std::wstring& into) {
    fsSetOutput([&into](const fs::TUStr& t) { into += fs::FromU(t); });
}

// Leaves no handler set instead of putting an earlier one back, so captures must not nest.
TOutputCapture::~TOutputCapture() { fsSetOutput(nullptr); }

TScriptRun RunScript(const std::wstring& source, bool viaIL, TfsScript* parent, bool trace) {
    TScriptRun r;
    TfsScript* p = parent ? parent : &fsGlobalUnit();
    TfsScript src(p);
    src.Lines = source;
    if (!src.Compile()) {
        r.compileError = src.ErrorMsg;
        r.compilePos = src.ErrorPos;
        return r;
    }
    r.compiled = true;
    TfsScript il(p);
    TfsScript* run = &src;
    if (viaIL) {
        std::vector<uint8_t> bytes = src.SaveIL();
        if (!il.LoadIL(bytes.data(), bytes.size())) {
            // A failed load counts as not compiled; the IL prefix tells it from a source error,
            // and compilePos stays empty.
            r.compiled = false;
            r.compileError = L"IL: " + il.ErrorMsg;
            return r;
        }
        run = &il;
    }
    if (trace)
        run->OnRunLine = [&r](TfsScript&, const std::wstring& unit, const std::wstring& pos) {
            r.trace.push_back(unit + L":" + pos);
        };
    TOutputCapture cap(r.out);
    try {
        run->Execute();
    } catch (const fs::EScriptRunError& e) {
        r.error = e.Message();
        r.errorClass = e.ClassName();
        r.errorPos = e.Pos();
    } catch (const std::exception& e) {
        r.error = fs::FromU(fs::Utf8ToU(e.what()));
        r.errorClass = L"?";
    }
    return r;
}

std::wstring ReadTextFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    return fs::FromU(fs::Utf8ToU(bytes));
}

} // namespace qv::test
