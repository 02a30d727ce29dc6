// What the resident server's tray shows, decided as values: the balloon of each notification
// kind that other processes send (WM_SETTEXT, wParam = kind), what a click on it does, the
// error balloon's text, the typing-statistics hint and the rows of the tray menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum TBalloonIcon { biInfo, biWarning, biError };

struct TBalloon {
    bool show = false;
    TBalloonIcon icon = biInfo;
    std::wstring title, text;
    int timeout = 30000; // ms; timed balloons also end by the tray's own timer
    bool timed = false;
};

// The balloon of a notification kind other than 10 (the error report, ErrorBalloonText).
TBalloon NotifyBalloon(int kind, const std::wstring& text, bool win10);

enum class TBalloonClick {
    None,
    UpdateDownload,
    PrefsMode15,
    PrefsMode16,
    TargetConnect,
    ShowError,
    TargetSlowWarningOff
};
TBalloonClick BalloonClickOf(int kind);

// Kind 10: the first field (up to the character 1) cut to 60 characters, "..." when the cut
// length is exactly 60, then "\n\nClick here for more details.".
std::wstring ErrorBalloonText(const std::wstring& curErr);
// The six fields of an error report (error text, e-mail, proxy server, proxy port, host
// program, host version); missing ones are empty.
std::vector<std::wstring> ErrorReportFields(const std::wstring& curErr);

// added / typed * 100, rounded half to even; 0 when nothing was typed.
int ProductivityGain(int typed, int added);
std::wstring StatHintText(int typed, int added, bool win10);

struct TTrayRow {
    uint32_t cmd = 0; // 0: a separator
    std::wstring caption;
    const wchar_t* image = nullptr;
};
// What the tray menu's rows start, as installed beside the server: an item whose program,
// file or export is not there is left out of the menu instead of failing when chosen.
struct TTrayInstalled {
    bool editor32 = true; // "Scrivlet.exe"
    bool editor64 = true; // "scrivlet64.exe" on 64-bit Windows
    bool help = true;     // "Quorvane.pdf"
    bool updates = true;  // the core library's "CheckForUpdates"
};
// The tray menu from the shared menu table. An editor's row is left out without its program,
// and the other editor's caption then loses its " (x86)" or " (x64)"; Help and Check for
// Updates are left out without their file or export; no separator is doubled or ends the menu.
std::vector<TTrayRow> TrayMenuRows(const TTrayInstalled& installed);

// Commands of the tray menu (the server's WM_COMMAND).
constexpr uint32_t trTarget = 10, trSuspend = 11, trOptions = 12, trAbout = 13, trExit = 14, trUpdates = 15,
                   trHelp = 16, trEditor32 = 17, trEditor64 = 18;

} // namespace qv
