// The resident server's notification-area icon: the active or suspended picture, the tray
// menu, the balloons other processes ask for through the server, and the typing-statistics
// hint when the pointer rests on the icon for a second. Timers 89 (the hint's delay) and 90
// (the end of a timed balloon) run on the server window, which passes them to OnTimer.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "server/TrayTexts.h"

namespace qv {

class TTrayItem {
public:
    static constexpr UINT_PTR kHintTimer = 89, kBalloonTimer = 90;

    TTrayItem(HWND parentWnd, UINT msg, const TTrayInstalled& installed);
    ~TTrayItem(); // removes the icon, destroys the menu
    TTrayItem(const TTrayItem&) = delete;
    TTrayItem& operator=(const TTrayItem&) = delete;

    bool AddIcon();
    bool SetIcon(HICON ico);
    bool DelIcon();
    // Title cut to 63 characters, text to 255; 30000 ms.
    void ShowInfo(const std::wstring& caption, const std::wstring& txt, bool isWarn);
    // The same with its own time-out, ended by timer 90 as well.
    void ShowTimed(const std::wstring& caption, const std::wstring& txt, int timeout);
    void ShowError(const std::wstring& txt);
    void StartHint();
    void ShowHint();
    void OnTimer(UINT_PTR id);
    // Opens the menu at the pointer; returns when it closed.
    void ShowPopup();
    // Active <-> suspended: the picture and the caption of "Suspend All" / "Resume All".
    void Reverse();
    bool Suspended() const { return icon_id == 1; }

    HWND prntWnd;
    NOTIFYICONDATAW nd{};
    HMENU popup = nullptr;
    HICON icons[2] = {nullptr, nullptr};
    int icon_id = 0;
    POINT mpos{-1, -1};
    bool isTimer = false, isPopup = false, isSkip1 = false;
    bool iconShown = false;        // the shell took the icon
    NOTIFYICONDATAW lastBalloon{}; // the last balloon asked of the shell (flags, title, text, icon)

private:
    void Balloon(const std::wstring& caption, const std::wstring& txt, DWORD icon, UINT timeout);
};

} // namespace qv
