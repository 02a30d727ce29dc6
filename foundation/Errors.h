// The error policy at one place. Inside the engine errors are exceptions; at every boundary
// (window procedure, hook, key handler, export, thread entry) one guard stops them:
//   EAbort (and what derives from it) ends the request silently: the user was told already;
//   anything else is logged with the boundary's context and counts toward the host's
//   exception threshold (ShowException), with a crash report where the platform has one.
#pragma once
#include <exception>
#include <string>
#include <type_traits>

namespace qv {

// The silent abort: unwinds a request to its boundary without a further message.
struct EAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

// The text of an exception's what(): UTF-8 when it is well-formed UTF-8 (our own exceptions
// carry UTF-8), else the system ANSI code page (library and system messages). Never throws:
// empty when even that fails.
std::wstring ExceptionText(const std::exception& e) noexcept;

// Logs an exception caught at a boundary: where names the boundary and its arguments, e is
// the exception (nullptr for one of no std::exception type); to be called inside the catch
// block, so the crash report (SysSeams().bugReportHeader) describes it. Never throws.
void ReportAtBoundary(const std::wstring& where, const std::exception* e) noexcept;

// The exception being handled, reported as ReportAtBoundary does (a silent abort is not): for a
// catch (...) that ends a failure without letting it on, inside the catch block. Never throws.
void ReportCaught(const std::wstring& where) noexcept;

// The one boundary guard: body's result, or fallback after a silent abort or a reported
// exception. where() builds the context text only when something is reported. Never throws.
template <class R, class Where, class Body>
R GuardBoundary(R fallback, Where&& where, Body&& body) noexcept {
    auto report = [&](const std::exception* e) noexcept {
        std::wstring text;
        try {
            text = where();
        } catch (...) {
            // seam-check: allow empty-catch — A context that cannot be built stays empty: the report itself still goes
            // out.
        }
        ReportAtBoundary(text, e);
    };
    try {
        return body();
    } catch (const EAbort&) { // seam-check: allow empty-catch — the silent abort ends here without a report
    } catch (const std::exception& e) {
        report(&e);
    } catch (...) {
        report(nullptr);
    }
    return fallback;
}

// The same for a body without a result: true when it ran to its end.
template <class Where, class Body>
bool GuardBoundary(Where&& where, Body&& body) noexcept {
    return GuardBoundary(false, where, [&] {
        body();
        return true;
    });
}

// A boundary whose owner's option decides whether failures are reported (the targets' "handle
// exceptions"): with report, GuardBoundary. Without, the product reports nothing itself: with
// passOn every failure but the silent abort goes on to the caller (the host, which has its own
// handler), otherwise it ends here. True when body ran to its end.
template <class Where, class Body>
bool GuardBoundaryIf(bool report, bool passOn, Where&& where, Body&& body) {
    if (report) return GuardBoundary(where, body);
    try {
        body();
        return true;
    } catch (const EAbort&) { // seam-check: allow empty-catch — the silent abort ends here without a report
    } catch (...) {
        if (passOn) throw;
        // Reporting is off and there is no one further up to tell: the failure ends the request.
    }
    return false;
}

} // namespace qv
