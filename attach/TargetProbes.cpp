#include "attach/TargetProbes.h"

#include "foundation/MySysUtils.h"

namespace qv {

namespace {

bool ContainsText(const std::wstring& s, const wchar_t* part) { return PosText(s, part) > 0; }

} // namespace

bool DevenvSqlCaption(const std::wstring& title) {
    std::wstring t = title;
    if (!t.empty() && t.back() == L'*') t.pop_back();
    if (t.size() < 5) return false;
    return t.back() == L')' || ContainsText(t, L".sql") || ContainsText(t, L".ddl");
}

TProbeAnswer VsEditProbe(const std::wstring& hostExe, bool isSsms, const std::vector<TProbeWindow>& ancestors) {
    if (EqualText(hostExe, L"devenv.exe")) {
        for (const TProbeWindow& w : ancestors)
            if (!w.title.empty()) return DevenvSqlCaption(w.title) ? TProbeAnswer::Accept : TProbeAnswer::Refuse;
        return TProbeAnswer::Refuse;
    }
    if (ancestors.size() >= 2 && (ancestors[1].title == L"Results" || ancestors[1].title == L"Messages"))
        return TProbeAnswer::Refuse;
    if (isSsms)
        for (const TProbeWindow& w : ancestors)
            if (w.cls == L"GenericPane")
                return ContainsText(w.title, L".xml") ? TProbeAnswer::RefuseHideBars : TProbeAnswer::Accept;
    return TProbeAnswer::Accept;
}

bool IsPowerBuilderExe(const std::wstring& hostExe) {
    const std::wstring e = LowerStr(hostExe);
    return e.size() == 9 && e.compare(0, 2, L"pb") == 0 && e.compare(5, 4, L".exe") == 0;
}

bool WeditProbe(const std::wstring& hostExe, const std::wstring& parentCls) {
    if (!IsPowerBuilderExe(hostExe)) return true;
    return EqualText(parentCls, L"CPBDS_BaseView") || EqualText(parentCls, L"pdveditor");
}

} // namespace qv
