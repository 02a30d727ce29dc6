/*
 * Picks one stored connection at construction and then reads and writes five of its fields as
 * texts. Set checks the timeout before it touches anything, writes the fields that differ and
 * raises modified, which nothing here lowers again. A new field has to be added to Label, Get, Set
 * and TakeFields alike, in the order of TField.
 */
#include "options/ConnSettings.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

// Seconds, as the login's time-out field takes them: digits only, six at most.
bool TimeoutText(const std::wstring& s, int32_t& value) {
    // The length limit keeps the number at 999999 or less, well inside int32_t; "", "-1" and "1.5"
    // are refused.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    value = DigitsToInt(s.c_str(), 6, 0);
    return true;
}

} // namespace

const wchar_t* TConnSettings::Label(TField f) {
    switch (f) {
        case cfServer:
            return L"Server";
        case cfPort:
            return L"Port";
        case cfDatabase:
            return L"Database";
        case cfUser:
            return L"User Name";
        case cfTimeout:
            return L"Connection Timeout";
        case cfCount:
            break;
    }
    return L"";
}

TConnSettings::TConnSettings(TPrefsRoot& prefs, const std::wstring& caption) {
    if (!prefs.conns || prefs.conns->Count() == 0) return;
    conn_ = prefs.conns->Conn(0);
    for (int i = 0; i < prefs.conns->Count(); ++i)
        if (EqualText(prefs.conns->Conn(i)->Caption(), caption)) {
            conn_ = prefs.conns->Conn(i);
            break;
        }
}

std::wstring TConnSettings::Get(TField f) const {
    if (!conn_) return {};
    switch (f) {
        case cfServer:
            return conn_->srvName;
        case cfPort:
            return conn_->srvPort;
        case cfDatabase:
            return conn_->dbName;
        case cfUser:
            return conn_->userName;
        case cfTimeout:
            return std::to_wstring(conn_->TimeOut1());
        case cfCount:
            break;
    }
    return {};
}

// A missing connection or a wrong number of texts also gives an empty result, with nothing written
// and bad left as it was.
std::wstring TConnSettings::Set(const std::vector<std::wstring>& texts, TField& bad) {
    if (!conn_ || texts.size() != size_t(cfCount)) return {};
    int32_t timeout = 0;
    if (!TimeoutText(texts[cfTimeout], timeout)) {
        bad = cfTimeout;
        return L"The connection timeout must be a whole number of seconds (0 or more).";
    }
    // Indexed by TField, so the order must stay that of cfServer to cfUser.
    std::wstring* const fields[] = {&conn_->srvName, &conn_->srvPort, &conn_->dbName, &conn_->userName};
    for (int f = cfServer; f <= cfUser; ++f)
        if (*fields[f] != texts[size_t(f)]) {
            *fields[f] = texts[size_t(f)];
            modified = true;
        }
    // Compared as numbers, so "030" for a stored 30 is no change.
    if (timeout != conn_->TimeOut1()) {
        conn_->SetTimeOut1(timeout);
        modified = true;
    }
    return {};
}

void TConnSettings::TakeFields(TConnectPref& to, const TConnectPref& from) {
    to.srvName = from.srvName;
    to.srvPort = from.srvPort;
    to.dbName = from.dbName;
    to.userName = from.userName;
    to.SetTimeOut1(from.TimeOut1());
}

} // namespace qv
