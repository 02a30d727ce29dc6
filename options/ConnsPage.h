// The options dialog's "DB Connections" page as plain operations: one stored connection a
// shown item, its rows, their captions by the connection's kinds, and its load and store.
// The password row never shows the stored password: a stored one shows as kPasswordMask, and
// only a typed text other than the mask replaces it.
#pragma once
#include <vector>

#include "ui/vcl/PropGrid.h"

namespace qv {

class TConnectPref;
struct TPageContent;

constexpr const wchar_t* kPasswordMask = L"********";

// The page's rows in order: DB Type, Connection Type, the client library, server, port,
// database, authentication, user, password, the two timeouts, platform, encryption.
std::vector<TPropRow> ConnsPageRows();
// The connection into the rows: the captions of the client library, server, authentication
// and encryption rows by the kinds (the encryption row hidden where the kind has none), the
// authentication row's list by the database kind.
void ConnsPageLoad(TPageContent& c, const TConnectPref& conn);
// The rows back into the connection: false when nothing changed. A timeout that is negative or
// no number keeps the stored one (a typo never turns into "no timeout").
bool ConnsPageStore(TPageContent& c, TConnectPref& conn);

} // namespace qv
