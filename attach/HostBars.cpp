#include "attach/HostBars.h"

#include <cmath>

#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

void PutMenuIntoBars(const TProductMenu& menu, int menuNo, THostBarsSink& sink) {
    int pos = 0;
    for (const TProductMenuItem& it : menu) {
        if (it.separator) {
            sink.AddMenuItem(L"", menuNo, pos++, 0, 0, 0, nullptr, 0);
            continue;
        }
        sink.AddMenuItem(it.Text(), menuNo, pos++, it.id ? it.id : kBarsNoCommand, it.state, it.hasSub ? it.subNo : 0,
                         it.image, it.iconState);
        if (it.hasSub) PutMenuIntoBars(it.sub, it.subNo, sink);
    }
}

void BuildBarsMenu(TMenuSource s, THostBarsSink& sink, const std::function<int(uint32_t)>& toolbarState) {
    s.barsMode = true;
    const bool custom = s.hasTarget && s.options && !s.options->menuData.empty();
    // The toolbar is offered once per build of the product menu, not again for each submenu.
    if (!custom && s.pref && s.pref->showToolbar)
        AddToolbarItems(ToolbarCommandsOf(s.pref), toolbarState ? toolbarState : s.state, sink);
    PutMenuIntoBars(BuildMenu(s, 0), 0, sink);
}

void AddToolbarItems(const std::vector<uint32_t>& cmds, const std::function<int(uint32_t)>& state,
                     THostBarsSink& sink) {
    for (uint32_t cmd : cmds) {
        if (cmd == 0) {
            sink.AddToolbarItem(L"", 0, 0, nullptr);
            continue;
        }
        const int row = FindMenuCmd(cmd);
        if (row < 0) continue;
        const TMenuCmdItem& r = MenuCmdItems[row];
        sink.AddToolbarItem(r.caption, cmd, state ? state(cmd) : 0, r.imageName);
    }
}

std::vector<uint32_t> ToolbarCommandsOf(const TTargetPref* pref) {
    if (pref && !pref->tbCommands.empty()) return pref->tbCommands;
    std::vector<uint32_t> v;
    for (int32_t c : DefaultToolbarCommands) v.push_back(uint32_t(c));
    return v;
}

std::wstring ToolbarTip(uint32_t cmd) {
    const int row = FindMenuCmd(cmd);
    if (row < 0) return {};
    std::wstring tip;
    for (const wchar_t* p = MenuCmdItems[row].caption; *p; ++p) {
        if (*p == L'&' && p[1] == L'&')
            ++p; // a doubled mark is one ampersand
        else if (*p == L'&')
            continue; // the menu's access key mark
        tip += *p;
    }
    return tip;
}

int PadBlankCount(int captionWidth, int width, int avgCharWidth, int blankWidth) {
    if (blankWidth <= 0) return 0;
    const long n = std::lround(double(width * avgCharWidth - captionWidth) / blankWidth);
    return n > 0 ? int(n) : 0;
}

bool IsHostBarsTarget(TTargetType t) {
    return t == tmVsEdit || t == tmVsStd || t == tmToad || t == tmApexEdit || t == tmAccess || t == tmWpfEdit ||
           t == tmMySQLWB;
}

THostBarsAddIn HostBarsAddInFor(TTargetType code, const std::wstring& exe, int exeMajor, int actiproKind) {
    switch (code) {
        case tmVsEdit:
        case tmVsStd:
            if (EqualText(exe, L"devenv.exe") && exeMajor >= 10) return {L"Quorvane.DocMng.dll", hbDocMng};
            return {L"Quorvane.Sms.dll", hbSms};
        case tmToad:
            return actiproKind == 4 ? THostBarsAddIn{L"Quorvane.Dex4.dll", hbDex4}
                                    : THostBarsAddIn{L"Quorvane.Dex.dll", hbDex};
        case tmApexEdit:
            return {L"Quorvane.Dex.dll", hbApex};
        case tmAccess:
            return {L"Quorvane.Mso.dll", hbMso};
        case tmWpfEdit:
            return {L"Quorvane.DocMng.dll", hbDocMng};
        case tmMySQLWB:
            return {L"Quorvane.mwb64.dll", hbMwb};
        default:
            return {};
    }
}

} // namespace qv
