// Writing the completion manager's part of the connection-info string.
#include "assist/cache/ManagerConnInfo.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

// Two upper-case digits a byte, so the bytes 0A FF give "0AFF". The loop variable is unsigned
// because a negative char would index outside digits.
std::wstring HexBytes(const std::string& b) {
    static const wchar_t* const digits = L"0123456789ABCDEF";
    std::wstring r;
    for (unsigned char c : b) {
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

} // namespace

void WriteManagerConnInfo(TConnInfo& out, const TConnInfoState& st, bool dispOnly, const std::wstring& dbn) {
    // Both kinds are written as their enum numbers, so renumbering either enum changes the text
    // that readers of the string get.
    out.Add(L"dbtype", std::to_wstring(int(st.dbType)));
    out.Add(L"dctype", std::to_wstring(int(st.dcType)));
    out.Add(L"connected", st.connected ? L"1" : L"0");
    out.Add(L"name", st.name);
    if (dbn == L"-") return;
    if (st.pref) {
        const TConnectPref& c = *st.pref;
        if (dispOnly) {
            out.Add(L"hilicolour", std::to_wstring(c.hiliColor));
        } else {
            out.Add(L"userpsw", EncodePwd64(c.userPswd));
            out.Add(L"srvport", c.srvPort);
            out.Add(L"dll", c.dll);
            out.Add(L"timeout1", std::to_wstring(c.FtimeOut1));
            out.Add(L"timeout2", std::to_wstring(c.FtimeOut2));
            out.Add(L"custvals", c.custVals);
            out.Add(L"authtype", std::to_wstring(int(c.authType)));
            out.Add(L"encrypt", c.encrypt ? L"1" : L"0");
            out.Add(L"color", std::to_wstring(c.hiliColor));
        }
    }
    if (dispOnly) out.Add(L"server_sb", st.serverSb);
    // The host's connection string goes out only in the full form and only when no record has
    // supplied the fields above.
    if (!dispOnly && !st.pref && st.viaHostAdoNet) out.Add(L"connstr", HexBytes(st.hostAdoConnStr));
    out.Add(L"server", st.srvName);
    // For st.dbName "hr", a dbn of "" or "noDb" writes "hr", while "sales" writes "sales". The "-"
    // form has already returned.
    out.Add(L"database", (!dbn.empty() && dbn != L"noDb") ? dbn : st.dbName);
    out.Add(L"username", st.userName);
    if (dispOnly && st.connected) out.Add(L"sessionid", st.sessionId);
}

} // namespace qv
