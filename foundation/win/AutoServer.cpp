#include "foundation/win/AutoServer.h"

#include <oaidl.h>
#include <oleauto.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/win/AutoDispatch.h"
#include "foundation/win/Win32Seams.h"

namespace qv {
namespace {

std::atomic<long> gObjects{0}, gLocks{0};
HMODULE gModule = nullptr;
const TAutoServerClass* gClass = nullptr;

// Member names and their DISPIDs, process-wide (the same name has the same id everywhere).
std::mutex gNamesLock;
std::vector<std::wstring> gNames{L""}; // DISPID 0 is no member
std::map<std::wstring, DISPID> gIds;

DISPID IdOfName(const std::wstring& name) {
    const std::wstring key = AsciiLowerStr(name);
    std::lock_guard<std::mutex> g(gNamesLock);
    auto it = gIds.find(key);
    if (it != gIds.end()) return it->second;
    const DISPID id = DISPID(gNames.size());
    gNames.push_back(name);
    gIds.emplace(key, id);
    return id;
}

std::wstring NameOfId(DISPID id) {
    std::lock_guard<std::mutex> g(gNamesLock);
    return id > 0 && std::size_t(id) < gNames.size() ? gNames[std::size_t(id)] : std::wstring();
}

class TServerDisp;

TAutoValue ArgOf(const VARIANT& v);

class TServerDisp final : public IDispatch {
public:
    explicit TServerDisp(PAutoObject obj) : obj_(std::move(obj)) { ++gObjects; }
    ~TServerDisp() { --gObjects; }
    PAutoObject Obj() const { return obj_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == gClass->ownIid) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long n = --refs_;
        if (n == 0) delete this;
        return ULONG(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        // Every name gets an id; a member the object lacks fails when it is invoked.
        for (UINT i = 0; i < count; ++i) ids[i] = i == 0 ? IdOfName(names[i]) : DISPID_UNKNOWN;
        return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                                     EXCEPINFO* ei, UINT*) override {
        const std::wstring name = NameOfId(id);
        if (name.empty()) return DISP_E_MEMBERNOTFOUND;
        if (result) ::VariantInit(result);
        std::uint32_t code = 0;
        std::wstring what;
        try {
            const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
            const UINT named = dp ? dp->cNamedArgs : 0, all = dp ? dp->cArgs : 0;
            // Positional arguments come last first, after the named put value.
            TAutoArgs args;
            for (UINT i = all; i-- > named;) args.push_back(ArgOf(dp->rgvarg[i]));
            if (put) {
                if (named != 1 || all < 1) return DISP_E_PARAMNOTOPTIONAL;
                const VARIANT& v = dp->rgvarg[0];
                if (v.vt == (VT_ARRAY | VT_VARIANT) || v.vt == (VT_ARRAY | VT_VARIANT | VT_BYREF)) {
                    PutBlock(name, v.vt & VT_BYREF ? *v.pparray : v.parray);
                } else {
                    obj_->Put(name, args, ArgOf(v));
                }
                return S_OK;
            }
            const TAutoValue r = (flags & DISPATCH_PROPERTYGET) ? obj_->Get(name, args) : obj_->Call(name, args);
            if (result) {
                if (r.object) {
                    result->vt = VT_DISPATCH;
                    result->pdispVal = new TServerDisp(r.object);
                } else {
                    AutoValueToVariant(r, *result);
                }
            }
            return S_OK;
        } catch (const EAutoError& e) {
            code = e.code;
            what = ExceptionText(e);
        } catch (const std::exception& e) {
            code = std::uint32_t(E_FAIL);
            what = ExceptionText(e);
        } catch (...) {
            // Nothing may cross the COM boundary: reported, and the caller gets a failure.
            ReportCaught(L"TServerDisp.Invoke");
            code = std::uint32_t(E_UNEXPECTED);
            what = L"unknown exception";
        }
        if (ei) {
            *ei = EXCEPINFO{};
            ei->scode = HRESULT(code);
            ei->bstrDescription = ::SysAllocString(what.c_str());
            ei->bstrSource = ::SysAllocString(gClass->source);
        }
        return DISP_E_EXCEPTION;
    }

private:
    void PutBlock(const std::wstring& name, SAFEARRAY* sa) {
        if (!sa || ::SafeArrayGetDim(sa) != 2) throw EAutoError(0x80070057u, "A block of values has two dimensions.");
        LONG r0 = 0, r1 = 0, c0 = 0, c1 = 0;
        ::SafeArrayGetLBound(sa, 1, &r0);
        ::SafeArrayGetUBound(sa, 1, &r1);
        ::SafeArrayGetLBound(sa, 2, &c0);
        ::SafeArrayGetUBound(sa, 2, &c1);
        const int rows = int(r1 - r0 + 1), cols = int(c1 - c0 + 1);
        VARIANT* data = nullptr;
        if (FAILED(::SafeArrayAccessData(sa, reinterpret_cast<void**>(&data))))
            throw EAutoError(0x80070057u, "The block cannot be read.");
        std::vector<TVariant> values(std::size_t(rows) * std::size_t(cols));
        // The leftmost dimension (rows) runs first in the data.
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
                values[std::size_t(r) * cols + c] = AutoValueOfVariant(data[std::size_t(c) * rows + r]).value;
        ::SafeArrayUnaccessData(sa);
        obj_->PutBlock(name, rows, cols, values);
    }

    PAutoObject obj_;
    std::atomic<long> refs_{1};
};

TAutoValue ArgOf(const VARIANT& in) {
    const VARIANT& v = in.vt == (VT_VARIANT | VT_BYREF) && in.pvarVal ? *in.pvarVal : in;
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) return TAutoValue::Missing();
    if (v.vt == VT_DISPATCH || v.vt == (VT_DISPATCH | VT_BYREF)) {
        IDispatch* d = v.vt & VT_BYREF ? *v.ppdispVal : v.pdispVal;
        IDispatch* own = nullptr;
        if (!d || FAILED(d->QueryInterface(gClass->ownIid, reinterpret_cast<void**>(&own))) || !own)
            throw EAutoError(0x80070057u, "The argument is no object of this program.");
        PAutoObject o = static_cast<TServerDisp*>(own)->Obj();
        own->Release();
        return TAutoValue(o);
    }
    return AutoValueOfVariant(v);
}

class TFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // static object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return GuardBoundary(
            E_OUTOFMEMORY, [] { return std::wstring(gClass->progId) + L" CreateInstance"; },
            [&] {
                // Text in the ANSI code page for the file names the objects open.
                InstallWin32Seams();
                auto* d = new TServerDisp(gClass->make());
                const HRESULT hr = d->QueryInterface(iid, out);
                d->Release();
                return hr;
            });
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? ++gLocks : --gLocks;
        return S_OK;
    }
};
TFactory gFactory;

std::wstring ClsidText() {
    wchar_t buf[64] = L"";
    ::StringFromGUID2(gClass->clsid, buf, 64);
    return buf;
}

bool SetKey(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG r = ::RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

} // namespace

void AutoServerAttach(HMODULE module, const TAutoServerClass* cls) {
    gModule = module;
    gClass = cls;
}

HRESULT AutoServerGetClassObject(REFCLSID cls, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!gClass || cls != gClass->clsid) return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(iid, out);
}

HRESULT AutoServerCanUnloadNow() { return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE; }

HRESULT AutoServerRegister() {
    if (!gClass) return E_UNEXPECTED;
    wchar_t path[MAX_PATH * 2] = L"";
    ::GetModuleFileNameW(gModule, path, MAX_PATH * 2);
    const std::wstring progId = gClass->progId, cls = ClsidText(), key = L"CLSID\\" + cls;
    const bool ok = SetKey(progId, nullptr, gClass->title) && SetKey(progId + L"\\CLSID", nullptr, cls) &&
                    SetKey(key, nullptr, progId) && SetKey(key + L"\\ProgID", nullptr, progId) &&
                    SetKey(key + L"\\InprocServer32", nullptr, path) &&
                    SetKey(key + L"\\InprocServer32", L"ThreadingModel", L"Both");
    return ok ? S_OK : E_ACCESSDENIED;
}

HRESULT AutoServerUnregister() {
    if (!gClass) return E_UNEXPECTED;
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + ClsidText()).c_str());
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, gClass->progId);
    return S_OK;
}

} // namespace qv
