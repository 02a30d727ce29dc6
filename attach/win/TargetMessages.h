// The private messages of a target window, on their own so that the programs that send them
// (the product's editors, the resident server) take the numbers from here and need nothing
// else of the target. The ones that runs post are in exec/worker/ExecProtocol.h; the error
// dialog's two (WM_APP_CREATEERRORFORM, WM_APP_SHOWERRORFORM) in api/win/ErrorForm.h.
#pragma once
#include <windows.h>

namespace qv {

constexpr UINT WM_APP_COMMANDSTATE = 0x8119, WM_APP_GETTARGETINTF = 0x811B, WM_APP_CONNPROPS = 0x811F,
               WM_APP_CANCLOSE = 0x8120, WM_APP_SYNCCALL = 0x8121, WM_APP_HINTCOMMAND = 0x8123,
               WM_APP_SAVEDOCUMENT = 0x8125, WM_APP_SUSPEND = 0x8126, WM_APP_SETCONNECTION = 0x8129,
               WM_APP_DOCKPANE = 0x812B, WM_APP_UNDOCKPANE = 0x812C;

} // namespace qv
