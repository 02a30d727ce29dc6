// How host programs enter the engine: the hooked-mode list for the hook library (PrefsInit),
// attaching one named window (AttachWindow, API mode), detaching, the WPF view event and the
// application interface, plus the library's unit initialisation and finalisation. The engine
// DLL exports these under their names; tests call them directly.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "attach/win/TargetList.h"

namespace qv {

struct TPrefsInitRec {
    int32_t* targetOptionsKey; // the caller's hot-key cell of the target options command
    bool* addinActive;         // the caller's flag: its own add-in of the product is active
};

extern int32_t* TargetOptionsKeyCell;
extern int32_t* ClosePanesKeyCell;
extern bool* AddinActiveCell;
extern int32_t TargetOptionsKeyFallback, ClosePanesKeyFallback;

TTargetListA* AttachPrefsInit(const TPrefsInitRec* rec);
void* AttachAttachWindow(HWND wnd, const uint32_t* pConn, const wchar_t* trgName);
void AttachDetachWindow(HWND wnd);
void AttachWPFFrameEvent(IUnknown* view, int event);
struct IqvApplication;
void AttachGetAppIntf(IqvApplication** intf);

// Unit initialisation (once, at library load) and finalisation (at unload), in their orders.
void AttachUnitInit();
void AttachUnitFinal();
// The end of a process that is terminating: its other threads were ended by the system, so
// nothing here may wait for one (a thread, a lock it held, a window of it). The options of the
// targets used are saved; everything else goes with the process.
void AttachProcessEnding();
// Called by the log after the 101st exception.
void AttachExceptionThreshold(const std::wstring& text, const std::wstring& details, bool showBox);

// Hooked-mode lists handed out by PrefsInit that a later AttachWindow replaced: kept alive
// (and emptied) for the life of the module, since the hook library may still call them.
size_t RetiredListCount();

} // namespace qv
