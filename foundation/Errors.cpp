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
    } catch (...) {}
}

} // namespace qv
