// The spreadsheet stand-in registered for the workbook tests: the test command registers it in
// the test prefix; a test that finds no "Excel.Application" registers the built server itself,
// so the tests do not hang on when or where that registration happened.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

namespace qv {

inline void EnsureSheetStandInRegistered() {
#ifdef QV_SHEET_DLL
    CLSID clsid;
    if (SUCCEEDED(::CLSIDFromProgID(L"Excel.Application", &clsid))) return;
    std::string unix = QV_SHEET_DLL;
    std::wstring path = L"Z:";
    for (char c : unix) path += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    if (HMODULE m = ::LoadLibraryW(path.c_str())) {
        using TReg = HRESULT(STDAPICALLTYPE*)();
        if (auto reg = reinterpret_cast<TReg>(reinterpret_cast<void*>(::GetProcAddress(m, "DllRegisterServer")))) reg();
    }
#endif
}

} // namespace qv
