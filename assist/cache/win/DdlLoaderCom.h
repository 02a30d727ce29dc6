// The COM contract of SQL Server's DDL helper library ("Quorvane.DDL.dll"): one class whose
// object answers IDDLLoader. The library is used without registration: it is loaded from its
// path and asked for the class through its DllGetClassObject export.
#pragma once
#include <windows.h>
#include <oaidl.h>

namespace qv {

// {0BFD9093-0C15-4C42-AAB4-49E23C0283BA}
constexpr CLSID kClsidDdlLoader = {0x0bfd9093, 0x0c15, 0x4c42, {0xaa, 0xb4, 0x49, 0xe2, 0x3c, 0x02, 0x83, 0xba}};
// {0BFD3814-F5E7-428B-85C6-C979A13F2D35}
constexpr IID kIidDdlLoader = {0x0bfd3814, 0xf5e7, 0x428b, {0x85, 0xc6, 0xc9, 0x79, 0xa1, 0x3f, 0x2d, 0x35}};

// The automation interface and three operations after it, in this order. Strings in are the
// caller's; strings out are the callee's allocations, freed by the caller.
struct IDDLLoader : public IDispatch {
    // connected: VARIANT_TRUE when the server accepted the login.
    virtual HRESULT STDMETHODCALLTYPE Connect(BSTR server, BSTR user, BSTR pswd, VARIANT_BOOL* connected) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDDL(BSTR database, BSTR schema, BSTR kind, BSTR name, BSTR* ddl) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* text) = 0;
};

} // namespace qv
