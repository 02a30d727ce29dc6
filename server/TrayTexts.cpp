#include "server/TrayTexts.h"

#include <cmath>

#include "foundation/CommandTable.h"

namespace qv {

TBalloon NotifyBalloon(int kind, const std::wstring& text, bool win10) {
    TBalloon b;
    b.show = true;
    switch (kind) {
        case 2:
            b.title = text;
            b.text = L" ";
            break;
        case 3:
            b.title = text;
            b.text = L"      Click here to see Release Notes and to install...";
            break;
        case 5:
        case 6:
            b.title = L"Quorvane - Info";
            b.text = text;
            break;
        case 7:
            b.title = text;
            b.text = L"        Click here to reconnect...";
            break;
        case 11:
            b.title = L"Performance Analyzer";
            b.text = text;
            break;
        case 12:
        case 15:
            b.icon = biWarning;
            b.title = L"Quorvane - Warning";
            b.text = text;
            break;
        case 14:
            b.title = L"Auto-corrected";
            b.text = text;
            b.timeout = 3000;
            b.timed = true;
            break;
        case 16:
            b.title = std::wstring(L"Quorvane - Statistics") + (win10 ? L" by Character" : L"");
            b.text = text;
            b.timeout = 10000;
            b.timed = true;
            break;
        default:
            b.show = false; // remembered as pending, nothing shown
            break;
    }
    return b;
}

TBalloonClick BalloonClickOf(int kind) {
    switch (kind) {
        case 3:
            return TBalloonClick::UpdateDownload;
        case 5:
            return TBalloonClick::PrefsMode15;
        case 6:
            return TBalloonClick::PrefsMode16;
        case 7:
            return TBalloonClick::TargetConnect;
        case 10:
            return TBalloonClick::ShowError;
        case 12:
            return TBalloonClick::TargetSlowWarningOff;
        default:
            return TBalloonClick::None;
    }
}

std::vector<std::wstring> ErrorReportFields(const std::wstring& curErr) {
    std::vector<std::wstring> f;
    size_t b = 0;
    while (f.size() < 6) {
        const size_t e = curErr.find(L'\x01', b);
        f.push_back(curErr.substr(std::min(b, curErr.size()), e == std::wstring::npos ? std::wstring::npos : e - b));
        if (e == std::wstring::npos) break;
        b = e + 1;
    }
    f.resize(6);
    return f;
}

std::wstring ErrorBalloonText(const std::wstring& curErr) {
    std::wstring first = curErr.substr(0, curErr.find(L'\x01'));
    if (first.size() >= 60) {
        first.resize(60);
        first += L"...";
    }
    return first + L"\n\nClick here for more details.";
}

int ProductivityGain(int typed, int added) {
    if (typed <= 0) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(added) / typed * 100.0)); // half to even
}

std::wstring StatHintText(int typed, int added, bool win10) {
    const std::wstring t = std::to_wstring(typed), a = std::to_wstring(added),
                       g = std::to_wstring(ProductivityGain(typed, added));
    if (win10)
        return L"Typed by user:\t\t" + t + L"\r\nAdded by Quorvane:\t" + a + L"\r\nProductivity gain:\t\t" + g + L"%";
    return L"Characters typed by user:\t\t" + t + L"\nCharacters added by Quorvane:\t" + a +
           L"\nProductivity gain:\t\t\t" + g + L"%";
}

std::vector<TTrayRow> TrayMenuRows(const TTrayInstalled& in) {
    std::vector<TTrayRow> rows;
    for (const TMenuCmdItem& m : MenuCmdItems) {
        if (m.parentMenu != kTrayMenu) continue;
        TTrayRow r{m.cmd, m.caption, m.imageName};
        if ((m.cmd == trEditor64 && !in.editor64) || (m.cmd == trEditor32 && !in.editor32) ||
            (m.cmd == trHelp && !in.help) || (m.cmd == trUpdates && !in.updates))
            continue;
        const bool alone = (m.cmd == trEditor32 && !in.editor64) || (m.cmd == trEditor64 && !in.editor32);
        if (alone && r.caption.size() > 6) r.caption.resize(r.caption.size() - 6);
        if (!r.cmd && (rows.empty() || !rows.back().cmd)) continue;
        rows.push_back(r);
    }
    while (!rows.empty() && !rows.back().cmd) rows.pop_back();
    return rows;
}

} // namespace qv
