// An in-process COM server over late-bound objects (foundation/AutoObject.h), for the
// stand-ins of office programs: every object behind an IDispatch that names members through
// GetIDsOfNames and calls them through Invoke, as the engine binds the real program late.
// One class per DLL, described by TAutoServerClass; the DLL's own exports forward to the
// functions below. Registration goes to the classes root of the machine (of the Wine prefix):
// Wine 8 does not merge the per-user classes into it, so a per-user registration is never
// found. A 32-bit build, registered by the 32-bit regsvr32, lands in the 32-bit view.
#pragma once
#include <windows.h>

#include <functional>

#include "foundation/AutoObject.h"

namespace qv {

struct TAutoServerClass {
    CLSID clsid;
    IID ownIid;                        // the private interface by which an argument is known as one of ours
    const wchar_t* progId;             // e.g. "Excel.Application"
    const wchar_t* title;              // the ProgID key's default value
    const wchar_t* source;             // EXCEPINFO's source of a failed call
    std::function<PAutoObject()> make; // the application object (run inside the boundary guard)
};

// DllMain's process attach: the module (for its path) and its class, which must outlive the DLL.
void AutoServerAttach(HMODULE module, const TAutoServerClass* cls);
HRESULT AutoServerGetClassObject(REFCLSID cls, REFIID iid, void** out);
HRESULT AutoServerCanUnloadNow();
HRESULT AutoServerRegister();
HRESULT AutoServerUnregister();

} // namespace qv

// The DLL's entry point and its four exports, forwarding to the functions above for the class
// object CLS (a qv::TAutoServerClass). Used once, at namespace scope, in the server's source.
#define QV_AUTO_SERVER_EXPORTS(CLS)                                              \
    extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID) {       \
        if (reason == DLL_PROCESS_ATTACH) {                                      \
            qv::AutoServerAttach(inst, &(CLS));                                  \
            ::DisableThreadLibraryCalls(inst);                                   \
        }                                                                        \
        return TRUE;                                                             \
    }                                                                            \
    extern "C" STDAPI DllGetClassObject(REFCLSID cls, REFIID iid, void** out) {  \
        return qv::AutoServerGetClassObject(cls, iid, out);                      \
    }                                                                            \
    extern "C" STDAPI DllCanUnloadNow() { return qv::AutoServerCanUnloadNow(); } \
    extern "C" STDAPI DllRegisterServer() { return qv::AutoServerRegister(); }   \
    extern "C" STDAPI DllUnregisterServer() { return qv::AutoServerUnregister(); }
