// The repository's file and folder made private to the user: a protected access list with one
// entry, full control for the current user, so no inherited grant to other users stays.
#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "aids/coderepo/CodeRepo.h"
#include "foundation/LogUnit.h"

namespace qv {

bool RestrictToUser(const std::wstring& path, bool isDir) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD len = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &len);
    std::vector<BYTE> buf(len ? len : 1);
    const bool ok = ::GetTokenInformation(token, TokenUser, buf.data(), len, &len) != 0;
    ::CloseHandle(token);
    if (!ok) return false;
    PSID user = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    EXPLICIT_ACCESSW ea{};
    ea.grfAccessPermissions = GENERIC_ALL;
    ea.grfAccessMode = SET_ACCESS;
    ea.grfInheritance = isDir ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.TrusteeType = TRUSTEE_IS_USER;
    ea.Trustee.ptstrName = static_cast<LPWSTR>(user);
    PACL acl = nullptr;
    if (::SetEntriesInAclW(1, &ea, nullptr, &acl) != ERROR_SUCCESS) return false;
    const DWORD rc = ::SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, acl, nullptr);
    ::LocalFree(acl);
    if (rc != ERROR_SUCCESS)
        LogWrite(L"CodeRepo: the access list of " + path + L" was not set, error " + std::to_wstring(rc));
    return rc == ERROR_SUCCESS;
}

} // namespace qv
