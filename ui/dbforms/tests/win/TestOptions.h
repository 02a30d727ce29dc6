// The options side of the dialog tests, in its own file: the options model's colour constants
// and the forms layer's cannot meet in one file.
#pragma once
#include "ui/dbforms/ConnectModel.h"

#include <string>

namespace qv {

struct TTestOptions;
// An options root on file (saved once, so the file exists).
TTestOptions* NewTestOptions(const std::wstring& file);
void FreeTestOptions(TTestOptions* o);
// A saved connection of the root.
TConnectPref* AddTestConn(TTestOptions* o, const TConnRecord& r);
int TestConnCount(TTestOptions* o);
// The connections stored in the file now (a fresh load).
std::vector<TConnRecord> StoredConns(const std::wstring& file);

} // namespace qv
