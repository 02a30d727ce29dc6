// The window classes a module registers, kept so that unloading the module takes every one of
// them back: a class left registered after the library is gone would let the host create
// windows on a procedure that no longer exists. Classes are always the module's own (never
// global) and registered on the module's instance, never the host program's.
#pragma once
#include <windows.h>

namespace qv {

// The module this code is linked into (the engine library, or the program itself).
HINSTANCE ThisModule();
// RegisterClassExW, remembering the class; true when it is registered now (also when it was
// already). wc.hInstance is set to ThisModule() when it is null.
bool RegisterModuleClass(WNDCLASSEXW wc);
// Remembers a class that someone else registered on the module's behalf (a control library).
void RememberModuleClass(const wchar_t* name, HINSTANCE inst);
// Unregisters every remembered class, newest first (classes still in use by a window stay
// registered, as Windows keeps them). Only the module's unload calls this.
void UnregisterModuleClasses();

} // namespace qv
