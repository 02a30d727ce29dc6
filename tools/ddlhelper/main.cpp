// The DDL helper library's class, answering from the environment instead of a server:
//   QV_STANDIN_SERVER  the only server name a connection is made to (empty: any);
//   QV_STANDIN_USER    the user expected (empty: any); QV_STANDIN_PSWD the password expected;
//   QV_STANDIN_MISSING an object name that is not found.
// Before a connection, GetDDL fails with "Not connected".
#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "assist/cache/win/DdlLoaderCom.h"

namespace {

std::atomic<long> gObjects{0};

std::wstring Env(const wchar_t* name) {
    wchar_t buf[512];
    const DWORD n = ::GetEnvironmentVariableW(name, buf, 512);
    return n && n < 512 ? std::wstring(buf, n) : std::wstring();
}

std::wstring Str(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }

std::wstring Bracketed(const std::wstring& s) {
    std::wstring r = L"[";
    for (wchar_t c : s) {
        r += c;
        if (c == L']') r += L']';
    }
    return r + L"]";
}

class TLoader : public qv::IDDLLoader {
public:
    TLoader() { ++gObjects; }
    ~TLoader() { --gObjects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qv::kIidDdlLoader) {
            *out = static_cast<qv::IDDLLoader*>(this);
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
    // The automation side has no type library: the engine calls the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE Connect(BSTR server, BSTR user, BSTR pswd, VARIANT_BOOL* connected) override {
        if (!connected) return E_POINTER;
        const std::wstring srv = Str(server), want = Env(L"QV_STANDIN_SERVER"), wantUser = Env(L"QV_STANDIN_USER");
        connected_ = false;
        if (srv.empty() || (!want.empty() && srv != want)) {
            error_ = L"A network-related error occurred while establishing a connection to '" + srv + L"'.";
        } else if ((!wantUser.empty() && Str(user) != wantUser) || Str(pswd) != Env(L"QV_STANDIN_PSWD")) {
            error_ = L"Login failed for user '" + Str(user) + L"'.";
        } else {
            connected_ = true;
            error_.clear();
        }
        *connected = connected_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDDL(BSTR database, BSTR schema, BSTR kind, BSTR name, BSTR* ddl) override {
        if (!ddl) return E_POINTER;
        *ddl = nullptr;
        const std::wstring k = Str(kind), n = Str(name), full = Bracketed(Str(schema)) + L"." + Bracketed(n);
        std::wstring text;
        if (!connected_) {
            error_ = L"Not connected";
        } else if (n.empty() || n == Env(L"QV_STANDIN_MISSING")) {
            error_ = L"The object '" + n + L"' was not found in database '" + Str(database) + L"'.";
        } else if (k == L"table") {
            text = L"SET ANSI_NULLS ON\r\nCREATE TABLE " + full +
                   L"(\r\n\t[id] [int] NOT NULL,\r\n\t[name] [nvarchar](40) NULL\r\n) ON [PRIMARY]";
        } else if (k == L"view") {
            text = L"CREATE VIEW " + full + L" AS SELECT 1 AS [one]";
        } else if (k == L"procedure") {
            text = L"CREATE PROCEDURE " + full + L" AS\r\nBEGIN\r\n\tSELECT 1\r\nEND";
        } else if (k == L"function") {
            text = L"CREATE FUNCTION " + full + L"() RETURNS [int] AS\r\nBEGIN\r\n\tRETURN 1\r\nEND";
        } else if (k == L"synonym") {
            text = L"CREATE SYNONYM " + full + L" FOR [dbo].[target]";
        } else if (k == L"datatype") {
            text = L"CREATE TYPE " + full + L" FROM [nvarchar](20) NULL";
        } else if (k == L"tabletype") {
            text = L"CREATE TYPE " + full + L" AS TABLE(\r\n\t[id] [int] NOT NULL\r\n)";
        } else {
            error_ = L"Scripting of object kind '" + k + L"' is not supported.";
        }
        if (!text.empty()) {
            error_.clear();
            *ddl = ::SysAllocStringLen(text.data(), UINT(text.size()));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLastError(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = ::SysAllocStringLen(error_.data(), UINT(error_.size()));
        return S_OK;
    }

private:
    std::atomic<long> refs_{1};
    bool connected_ = false;
    std::wstring error_;
};

class TFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* o = new TLoader();
        const HRESULT hr = o->QueryInterface(riid, out);
        o->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TFactory gFactory;

} // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != qv::kClsidDdlLoader) return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }
