// The channel between the task-list panes and the scanner program. A command travels as a
// WM_COPYDATA request (dwData WM_APP_UPDATETASKLIST) that carries the sender's window and the
// session key the scanner published in a mapping only this user can open; the scanner accepts
// it only when the key matches and the sender window belongs to one of this user's processes
// that loaded the engine, and registers only task-list panes (windows that carry the pane's property). Status texts travel back as
// WM_COPYDATA (dwData WM_APP_TASKLISTSTATUS) of any length.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace qv {

constexpr UINT WM_APP_GOTOTASK = 0x8116, WM_APP_UPDATETASKLIST = 0x8117, WM_APP_TASKLISTSTATUS = 0x8118;
constexpr const wchar_t* kScannerClass = L"STATIC";
constexpr const wchar_t* kScannerTitle = L"TQuorvaneScanner";
constexpr const wchar_t* kScannerBusyMutex = L"qv.tasklist.scanner";

struct TScanRequest {
    uint32_t magic = 0;
    uint32_t size = 0;
    uint64_t key = 0;
    int64_t command = 0, argument = 0;
    uint64_t sender = 0; // the sending window
};

// Scanner side: creates the key mapping with a user-only ACL (held until the process ends);
// false when it cannot.
bool PublishScannerKey();
// Client side: the key of the running scanner; false when none is published or it cannot be
// read by this user.
bool ReadScannerKey(uint64_t& key);

// Sends one command to the scanner window, waiting at most timeoutMs; false when the send
// failed or timed out, or the key could not be read.
bool SendScannerRequest(HWND scanner, HWND sender, intptr_t command, intptr_t argument, UINT timeoutMs);
// Scanner side: whether the copied data is a request it must carry out. why says what was
// refused.
bool AcceptScannerRequest(const COPYDATASTRUCT& cds, TScanRequest& req, std::wstring& why);
// The window belongs to a process of this user that has the engine (or, where tests set it,
// another named module) loaded.
bool IsTrustedWindow(HWND wnd, std::wstring& why);

// The engine module names a trusted process must have loaded (the 64- and 32-bit builds).
extern const wchar_t* const kEngineModules[2];
// One more module name this process trusts as the engine: a test program that runs the pane
// and the scanner in itself names its own executable. Never set in the product.
void TrustModuleAsEngine(const std::wstring& moduleName);

} // namespace qv
