// The logged-on Windows user, as the connection context compares a host's user with it.
#pragma once
#include "attach/ConnContext.h"

namespace qv {

// "DOMAIN\user" of the calling thread's user; known false when the system cannot say.
TWinUser LoggedOnWindowsUser();

} // namespace qv
