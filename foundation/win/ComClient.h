// Creates COM objects without linking the COM runtime at load time: "ole32.dll" is loaded
// when first needed. COM is uninitialised only when this client's own initialisation
// succeeded, and only on the thread that made it.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <string>

namespace qv {

// Owns one reference.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    explicit TComPtr(T* p) : p_(p) {}
    ~TComPtr() { Reset(); }
    TComPtr(TComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    TComPtr& operator=(TComPtr&& o) noexcept {
        if (this != &o) {
            Reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    // For a call that hands back a new reference: what was held is released first.
    T** Out() {
        Reset();
        return &p_;
    }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() {
        if (p_) {
            p_->Release();
            p_ = nullptr;
        }
    }

private:
    T* p_ = nullptr;
};

// Owns one BSTR (freed by oleaut32, which the user links).
class TBstr {
public:
    explicit TBstr(const std::wstring& s) : b_(::SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    TBstr() = default;
    ~TBstr() { ::SysFreeString(b_); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    operator BSTR() const { return b_; }
    BSTR* Out() {
        ::SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    std::wstring Str() const { return b_ ? std::wstring(b_, ::SysStringLen(b_)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

class TComClient {
public:
    using TCoInitialize = HRESULT(WINAPI*)(LPVOID);
    using TCoUninitialize = void(WINAPI*)();
    using TCoCreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    using TCoTaskMemFree = void(WINAPI*)(LPVOID);

    TCoInitialize CoInitialize = nullptr;
    TCoUninitialize CoUninitialize = nullptr;
    TCoCreateInstance CoCreateInstance = nullptr;
    TCoTaskMemFree CoTaskMemFree = nullptr;
    HMODULE hDll = nullptr;
    HRESULT lastRes = S_OK;

    TComClient() = default;
    ~TComClient();
    TComClient(const TComClient&) = delete;
    TComClient& operator=(const TComClient&) = delete;

    // Loads ole32 and initialises COM on this thread; true also when the thread already
    // had COM (in any apartment); false when ole32 cannot be loaded.
    bool Init();
    // In-process or local server; nullptr on failure (lastRes holds the HRESULT).
    TComPtr<IUnknown> CreateComObject(REFCLSID classId, REFIID iid);
    // True when our CoInitialize succeeded (S_OK or S_FALSE) and is still to be balanced.
    bool OwnsComInit() const { return initOk_; }

private:
    bool initOk_ = false;
    DWORD initThread_ = 0;
};

// The process-wide client, created and initialised on the first call.
TComPtr<IUnknown> ComCreateObject(REFCLSID classId, REFIID iid);
// The HRESULT of the process-wide client's last creation.
HRESULT ComLastResult();
// Whether the .NET class is registered as an in-process server with the assembly at path;
// kind 0 .NET 2, 1 .NET 4, 2 .NET 4 in the 64-bit registry view.
bool IsNetComServerRegistered(const std::wstring& path, const std::wstring& className, REFCLSID clsid, int kind);

} // namespace qv
