#include "attach/win/LogonUser.h"

#include "foundation/win/MySysUtilsWin.h"

namespace qv {

TWinUser LoggedOnWindowsUser() {
    TWinUser r;
    r.name = GetDomainUserName();
    r.known = !r.name.empty();
    return r;
}

} // namespace qv
