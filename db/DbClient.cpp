// The common binding of run-time loaded client libraries.
#include "db/DbClient.h"
#include "db/DbText.h"

#include <cstring>

namespace qv {

EDbError::EDbError(const TApiDispatch* _disp, std::wstring _errMsg, int _errCode)
    : message(std::move(_errMsg)), errCode(_errCode), disp(_disp), utf8_(EncodeUtf8(message)) {}

void EDbError::SetMessage(std::wstring m) {
    message = std::move(m);
    utf8_ = EncodeUtf8(message);
}

TDbClient::~TDbClient() {
    if (hDll) DbFreeLibrary(hDll);
    hDll = nullptr;
}

bool TDbClient::Init(const std::wstring& dllName, const TApiDispatch* arr, int arrLen, void* procs) {
    if (hDll) return true;
    void* lib = DbLoadLibrary(dllName);
    if (!lib) {
        const std::wstring why = DbLoadLibraryError(dllName);
        throw EDbError(arr, L"Can't find " + dllName + (why.empty() ? L"" : L": " + why), -11001);
    }
    for (int k = 1; k <= arrLen; ++k) {
        std::string name = EncodeUtf8(arr[k].name);
        void* p = DbGetProc(lib, name.c_str());
        if (!p) {
            DbFreeLibrary(lib);
            std::memset(procs, 0, sizeof(void*) * size_t(arrLen));
            throw EDbError(arr, L"Can't find " + std::wstring(arr[k].name) + L" in " + dllName, -11002);
        }
        std::memcpy(static_cast<char*>(procs) + sizeof(void*) * size_t(k - 1), &p, sizeof p);
    }
    dllFile = dllName;
    hDll = lib;
    return true;
}

void* TDbClient::Optional(const char* name) const { return hDll ? DbGetProc(hDll, name) : nullptr; }

} // namespace qv
