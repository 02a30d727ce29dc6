// The spreadsheet stand-in registered for the workbook tests: the test command registers it in
// the test prefix; a test that finds "Excel.Application" not served by this build's server in
// this process's registry view registers the built server itself, so the tests do not hang on
// when or where that registration happened. The ProgID is shared by the 64-bit and 32-bit views
// while the class's InprocServer32 is not, so the check reads the class key as this process
// sees it: a 32-bit test beside a registered 64-bit server still registers its own.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

namespace qv {

inline void EnsureSheetStandInRegistered() {
#ifdef QV_SHEET_DLL
    std::string unix = QV_SHEET_DLL;
    std::wstring path = L"Z:";
    for (char c : unix) path += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    CLSID clsid;
    if (SUCCEEDED(::CLSIDFromProgID(L"Excel.Application", &clsid))) {
        wchar_t guid[64] = {};
        ::StringFromGUID2(clsid, guid, 64);
        std::wstring key = std::wstring(L"CLSID\\") + guid + L"\\InprocServer32";
        wchar_t served[MAX_PATH * 2] = {};
        DWORD size = sizeof(served);
        if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, served, &size) ==
                ERROR_SUCCESS &&
            ::lstrcmpiW(served, path.c_str()) == 0)
            return;
    }
    if (HMODULE m = ::LoadLibraryW(path.c_str())) {
        using TReg = HRESULT(STDAPICALLTYPE*)();
        if (auto reg = reinterpret_cast<TReg>(reinterpret_cast<void*>(::GetProcAddress(m, "DllRegisterServer")))) reg();
    }
#endif
}

} // namespace qv
