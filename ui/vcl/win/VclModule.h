// What keeps two copies of the forms layer in one process apart (the engine library and an
// editor program, or a host with a toolkit of its own): the module the layer is linked into,
// the window property that marks this module's windows, window classes registered with the
// module's instance only, and the layer's own comctl32 v6 activation context.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

// The module (DLL or EXE) this copy of the layer is linked into.
HINSTANCE VclInstance() noexcept;
// "QvVcl." + the module's address in hex: the property that holds the control object on each
// window of this copy; windows of another copy carry another name.
const std::wstring& VclWindowProp();

// Activates the layer's manifest context (comctl32 v6) for the scope; does nothing when the
// module carries no manifest resource or the context cannot be made.
class TActCtxScope {
public:
    TActCtxScope() noexcept;
    ~TActCtxScope();
    TActCtxScope(const TActCtxScope&) = delete;
    TActCtxScope& operator=(const TActCtxScope&) = delete;

private:
    ULONG_PTR FCookie = 0;
    bool FActive = false;
};
// True when the layer's activation context exists (its manifest resource was found).
bool VclHasActCtx() noexcept;

// Registers (once per module) the window class name for this module's instance: a class of
// our own (baseClass empty: DefWindowProc underneath) or a superclass of a system control
// (baseClass "EDIT", "SysListView32" ...), fetched inside the activation context so that the
// version 6 controls are used. Returns the procedure messages fall back to. Throws
// std::runtime_error when the base class does not exist or registration fails.
WNDPROC VclRegisterClass(const std::wstring& name, const std::wstring& baseClass, UINT style);

} // namespace qv
