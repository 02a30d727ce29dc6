// Per-module identity of the forms layer.
#include "ui/vcl/win/VclModule.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "foundation/win/ModuleClasses.h"
#include "ui/vcl/win/VclManifest.h"

namespace qv {

namespace {

// Guards the map in VclRegisterClass and the registration itself, so two threads asking for the
// same name cannot both register it.
std::mutex gLock;

// Made on first use and then kept. A failure is kept too, as INVALID_HANDLE_VALUE, and is not
// tried again.
HANDLE ActCtx() {
    static HANDLE ctx = [] {
        ACTCTXW ac{};
        ac.cbSize = sizeof(ac);
        ac.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ac.hModule = VclInstance();
        ac.lpResourceName = MAKEINTRESOURCEW(QV_VCL_MANIFEST_ID);
        wchar_t path[MAX_PATH]{};
        ::GetModuleFileNameW(VclInstance(), path, MAX_PATH);
        ac.lpSource = path;
        HANDLE h = ::CreateActCtxW(&ac);
        return h;
    }();
    return ctx;
}

} // namespace

// Looks up the module by the address of this very function, which gives the DLL when the layer is
// linked into one, not the program that loaded it. The reference count is left alone, so there is
// nothing to free.
HINSTANCE VclInstance() noexcept {
    static HINSTANCE inst = [] {
        HMODULE m = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&VclInstance), &m);
        return static_cast<HINSTANCE>(m);
    }();
    return inst;
}

const std::wstring& VclWindowProp() {
    static const std::wstring name = [] {
        // The name takes at most 6 characters plus 16 hex digits and the closing zero, 23 in all.
        wchar_t buf[32];
        ::wsprintfW(buf, L"QvVcl.%p", static_cast<void*>(VclInstance()));
        return std::wstring(buf);
    }();
    return name;
}

bool VclHasActCtx() noexcept { return ActCtx() != INVALID_HANDLE_VALUE; }

TActCtxScope::TActCtxScope() noexcept {
    HANDLE ctx = ActCtx();
    if (ctx != INVALID_HANDLE_VALUE) FActive = ::ActivateActCtx(ctx, &FCookie) != FALSE;
}

TActCtxScope::~TActCtxScope() {
    // Activations nest per thread, so scopes must end in the reverse order of their start, on the
    // thread that opened them.
    if (FActive) ::DeactivateActCtx(0, FCookie);
}

WNDPROC VclRegisterClass(const std::wstring& name, const std::wstring& baseClass, UINT style) {
    extern LRESULT CALLBACK VclWndProc(HWND, UINT, WPARAM, LPARAM);
    static std::map<std::wstring, WNDPROC> registered;
    std::lock_guard<std::mutex> g(gLock);
    // For a known name the first registration stands, and baseClass and style are not looked at
    // again.
    if (auto it = registered.find(name); it != registered.end()) return it->second;

    TActCtxScope act;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    WNDPROC base = ::DefWindowProcW;
    if (!baseClass.empty()) {
        // a class of this module (the memo's) or a system one
        if (!::GetClassInfoExW(VclInstance(), baseClass.c_str(), &wc) &&
            !::GetClassInfoExW(nullptr, baseClass.c_str(), &wc))
            throw std::runtime_error("window class not found");
        base = wc.lpfnWndProc;
        // The other fields of the base class, such as its extra window bytes, stay as they are
        // because its procedure relies on them. The style argument is not used in this branch.
        wc.style &= ~CS_GLOBALCLASS;
    } else {
        wc.style = style;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = nullptr;
    }
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = VclWndProc;
    wc.hInstance = VclInstance();
    wc.lpszClassName = name.c_str();
    wc.lpszMenuName = nullptr;
    if (!RegisterModuleClass(wc)) throw std::runtime_error("RegisterClassExW failed");
    // Stored only after success, so a name whose registration threw can be tried again.
    registered[name] = base;
    return base;
}

} // namespace qv
