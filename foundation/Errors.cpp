// Reporting at a boundary.
#include "foundation/Errors.h"

#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

namespace qv {

void ReportAtBoundary(const std::wstring& where, const std::exception* e) noexcept {
    try {
        std::wstring details = L"unknown exception";
        if (e) {
            const std::string what = e->what();
            details = IsUtf8Valid(what) ? DecodeUtf8(what) : SysSeams().ansiToWide(what);
        }
        details += SysSeams().bugReportHeader();
        ShowException(where, details, false);
    } catch (...) {
        // The report is the last stop of a failure: one that fails itself has nowhere to go.
    }
}

void ReportCaught(const std::wstring& where) noexcept {
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ReportAtBoundary(where, &e);
    } catch (...) {
        ReportAtBoundary(where, nullptr);
    }
}

} // namespace qv
