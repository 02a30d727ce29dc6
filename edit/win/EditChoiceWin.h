// The edit code of a host window by its class name, styles and the modules loaded in the
// process; and the installation of the Win32 adapters behind the portable factory.
#pragma once
#include "edit/EditChoice.h"

namespace qv {

// Installs the window seam of the adapter base and the factory of the window adapters. Called
// by GetEditCode, so every window that was classified can get its adapter; idempotent.
void InstallWin32EditAdapters();

TEditCode GetEditCode(TWndHandle wnd);
// 0 none, 2 the .NET 2.0 build of the Actipro editor assembly, 4 its Windows Forms build;
// a non-zero answer is kept for the life of the process.
int GetActiproEditorKind();

} // namespace qv

// The probes of the add-in driven editors are IsActiproEditor (AseCtrl.h) and IsEclipseEditor
// (EditJava.h).
