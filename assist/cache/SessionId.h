// The server's number for a completion manager's session, as the connection information and
// the session kill name it.
#pragma once
#include <string>

namespace qv {

class TAssistManager;

// am.sessID read again with the connection's session query, unless another holder has the
// connection now; the last one found stands when it cannot be read.
const std::wstring& RefreshSessID(TAssistManager& am);

} // namespace qv
