// The saved connection a command-language job names, connected for the job.
#pragma once
#include <memory>
#include <string>

#include "api/CmdLine.h"

namespace qv {

class ISavedConns;
class TDBManager;

// The first saved connection captioned name (ignoring case) connected into dbm, without
// logging its attempt: 0; 12 there is none; 13 it did not connect ("Connection <caption>
// failed." and the client's reason on the error output; dbm is then empty).
int ConnectByName(ISavedConns& saved, const std::wstring& name, std::unique_ptr<TDBManager>& dbm, const TCmdOutput& o);

} // namespace qv
