#include "server/SrvCmdLine.h"

#include "foundation/TextRules.h"

namespace qv {

TSrvCmdLine ParseSrvCmdLine(const std::wstring& cmdLine) {
    std::wstring low = cmdLine;
    for (wchar_t& c : low) c = AsciiLower(c);
    TSrvCmdLine r;
    auto valueAfter = [&](const wchar_t* sw) -> bool {
        const size_t p = low.find(sw);
        if (p == std::wstring::npos) return false;
        r.value = cmdLine.substr(p + std::char_traits<wchar_t>::length(sw));
        return true;
    };
    if (low.find(L"/?") != std::wstring::npos || low.find(L"/help") != std::wstring::npos) {
        r.action = TSrvAction::Help;
    } else if (valueAfter(L"/launch:")) {
        r.action = TSrvAction::Launch;
    } else if (valueAfter(L"/merge:")) {
        r.action = TSrvAction::Merge;
    } else if (low.find(L"/install") != std::wstring::npos) {
        r.action = TSrvAction::Install; // a "/showversion" beside it has no effect
    } else {
        r.showVersion = low.find(L"/showversion") != std::wstring::npos;
    }
    return r;
}

std::wstring SrvUsageText(bool) {
    // The message box shows its text in a proportional font: only tab stops line the columns up,
    // on every version of Windows.
    const std::wstring pad1 = L"\t\t\t", pad2 = L"\t", ind = L"\t\t\t\t";
    return L"Usage:\n\n/? or /help" + pad1 +
           L"- Show this message.\n\n"
           L"/QV:TraceLogLevel:<X> - Turn on QV logging (<X>=1..9).\n" +
           ind + L"'QV:TraceLogLevel:<X>' can be used as\n" + ind +
           L"command-line parameter in any target process.\n\n/launch:<cmd-line>" + pad2 +
           L"- Create target process with the specified\n" + ind +
           L"command line and attach QV to this process.\n\n/merge:<qvs-file>" + pad2 +
           L"- Merge QV Options with the specified file.";
}

} // namespace qv
