// The small COM plumbing of the host document adapters: one reference count, QueryInterface for
// IUnknown and the one interface, BSTR making, and an exception inside a method turned into its
// failure code.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <exception>
#include <string>

namespace qv {

inline BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), UINT(s.size())); }
// The text of a BSTR argument (nullptr is empty).
inline std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }

// S_OK when f returns, E_FAIL when it throws.
template <class F>
HRESULT Guarded(F&& f) {
    try {
        f();
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// A heap object implementing interface I (IID iid), made with one reference held.
template <class I>
class TComBase : public I {
public:
    virtual ~TComBase() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == iid_) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = --refs_;
        if (n == 0) delete this;
        return ULONG(n);
    }

protected:
    explicit TComBase(const GUID& iid) : iid_(iid) {}
    GUID iid_;
    LONG refs_ = 1;
};

} // namespace qv
