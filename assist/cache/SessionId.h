// The server's number for a completion manager's session, as the connection information and
// the session kill name it.
#pragma once
#include <string>

namespace qv {

class TAssistManager;

// am.sessID read again with the connection's session query, unless another holder has the
// connection now; the one read before stands then, but only while it is of this connection.
const std::wstring& RefreshSessID(TAssistManager& am);
// The id read for the connection as it is now: empty when none was, or when the connection was
// closed, made again or joined since (the number may be another user's session by then).
const std::wstring& CurrentSessID(TAssistManager& am);

} // namespace qv
