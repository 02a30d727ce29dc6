// COM client over ole32 loaded at run time.
#include "foundation/win/ComClient.h"

#include <memory>

#include "foundation/MySysUtils.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

TComClient::~TComClient() {
    if (!hDll) return;
    // An uninitialise that this client did not earn (the thread was in another apartment,
    // RPC_E_CHANGED_MODE) or on another thread would tear down someone else's COM.
    if (initOk_ && CoUninitialize && ::GetCurrentThreadId() == initThread_) CoUninitialize();
    ::FreeLibrary(hDll);
    hDll = nullptr;
}

bool TComClient::Init() {
    if (hDll) return true;
    HMODULE m = ::LoadLibraryW(L"ole32.dll");
    if (!m) return false;
    CoInitialize = reinterpret_cast<TCoInitialize>(reinterpret_cast<void*>(::GetProcAddress(m, "CoInitialize")));
    CoUninitialize = reinterpret_cast<TCoUninitialize>(reinterpret_cast<void*>(::GetProcAddress(m, "CoUninitialize")));
    CoCreateInstance =
        reinterpret_cast<TCoCreateInstance>(reinterpret_cast<void*>(::GetProcAddress(m, "CoCreateInstance")));
    CoTaskMemFree = reinterpret_cast<TCoTaskMemFree>(reinterpret_cast<void*>(::GetProcAddress(m, "CoTaskMemFree")));
    if (!CoInitialize || !CoUninitialize || !CoCreateInstance || !CoTaskMemFree) {
        ::FreeLibrary(m);
        CoInitialize = nullptr;
        CoUninitialize = nullptr;
        CoCreateInstance = nullptr;
        CoTaskMemFree = nullptr;
        return false;
    }
    hDll = m;
    lastRes = CoInitialize(nullptr);
    initOk_ = lastRes == S_OK || lastRes == S_FALSE;
    initThread_ = ::GetCurrentThreadId();
    return true;
}

TComPtr<IUnknown> TComClient::CreateComObject(REFCLSID classId, REFIID iid) {
    if (!CoCreateInstance) {
        lastRes = CO_E_NOTINITIALIZED;
        return {};
    }
    void* obj = nullptr;
    lastRes = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, &obj);
    if (FAILED(lastRes) || !obj) return {};
    return TComPtr<IUnknown>(static_cast<IUnknown*>(obj));
}

namespace {
std::unique_ptr<TComClient> gComClient;
} // namespace

TComPtr<IUnknown> ComCreateObject(REFCLSID classId, REFIID iid) {
    if (!gComClient) {
        gComClient = std::make_unique<TComClient>();
        gComClient->Init();
    }
    return gComClient->CreateComObject(classId, iid);
}

HRESULT ComLastResult() { return gComClient ? gComClient->lastRes : CO_E_NOTINITIALIZED; }

bool IsNetComServerRegistered(const std::wstring& path, const std::wstring& className, REFCLSID clsid, int kind) {
    const REGSAM view = kind == 2 ? KEY_WOW64_64KEY : 0;
    const std::wstring key = L"CLSID\\" + GuidToText(clsid) + L"\\InprocServer32";
    TMyRegistry reg(HKEY_CLASSES_ROOT);
    const std::wstring cls = reg.GetString(key, L"Class", L"", view);
    if (cls.empty() || !EqualText(cls, className)) return false;
    const std::wstring runtime = reg.GetString(key, L"RuntimeVersion", L"", view);
    const std::wstring wanted = kind == 0 ? L"v2.0.50727" : L"v4.0.30128";
    if (runtime.size() < 4 || !StartsText(runtime, wanted, 4)) return false;
    std::wstring codeBase = reg.GetString(key, L"CodeBase", L"", view);
    if (EqualText(codeBase, path)) return true;
    for (wchar_t& c : codeBase)
        if (c == L'/') c = L'\\';
    // "file:///" then the path.
    return codeBase.size() > 8 && EqualText(codeBase.substr(8), path);
}

} // namespace qv
