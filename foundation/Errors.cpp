// Reporting at a boundary.
#include "foundation/Errors.h"

#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

namespace qv {

std::wstring ExceptionText(const std::exception& e) noexcept {
    try {
        const std::string what = e.what();
        return IsUtf8Valid(what) ? DecodeUtf8(what) : SysSeams().ansiToWide(what);
    } catch (...) {
        return {};
    }
}

void ReportAtBoundary(const std::wstring& where, const std::exception* e) noexcept {
    try {
        std::wstring details = e ? ExceptionText(*e) : L"unknown exception";
        details += SysSeams().bugReportHeader();
        ShowException(where, details, false);
    } catch (...) {
        // seam-check: allow empty-catch — the report is the last stop of a failure: one that fails itself has nowhere
        // to go.
    }
}

void ReportCaught(const std::wstring& where) noexcept {
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const EAbort&) { // seam-check: allow empty-catch — the silent abort ends here without a report
    } catch (const std::exception& e) {
        ReportAtBoundary(where, &e);
    } catch (...) {
        ReportAtBoundary(where, nullptr);
    }
}

} // namespace qv
