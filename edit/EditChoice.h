// Which adapter serves which kind of host editor control, and the adapter for an edit code.
// The window test itself (GetEditCode) is Win32 and lives in win/EditChoiceWin.h.
#pragma once
#include "edit/EditCtrl.h"

namespace qv {

enum class TEditClass : uint8_t {
    Standard,
    Linear,
    Dimension,
    VsText,
    SrcView,
    Access,
    LEdit,
    Wedit,
    StyledText,
    Ultra,
    WpfText,
    Mem,
    Actipro,
    Eclipse,
    Other
};

// The class table: the adapter class that serves each of the 21 edit codes.
TEditClass EditClassOfCode(TEditCode code);
// The code the base constructor gives an adapter of a class (refined by the constructors).
TEditCode EditCodeOfClass(TEditClass cls);

// Window adapters are created by the Win32 adapter library, which installs this factory
// (InstallWin32EditAdapters); it answers nullptr for classes it does not build.
using TWindowAdapterFactory = TEditCtrl* (*)(TEditCode code, TWndHandle wnd, void* wndProc, bool clone);
void SetWindowAdapterFactory(TWindowAdapterFactory f);

// The adapter for an edit code on a window (owned by the caller): ecMemory gives the in-memory
// adapter; window codes need the installed factory and give nullptr without it.
TEditCtrl* CreateEditCtrl(TEditCode code, TWndHandle wnd, void* wndProc, bool clone);

} // namespace qv
