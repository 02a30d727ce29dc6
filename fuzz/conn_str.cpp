// Connection strings: splitting arbitrary text, a string built from pairs splits back into
// the same pairs, and masking leaves no password value in the text.
#include <cstdlib>
#include <string>
#include <vector>

#include "db/DbUnit.h"
#include "db/OdbcDBM.h"
#include "foundation/PwdMask.h"
#include "foundation/MySysUtils.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {
bool PlainKey(const std::wstring& k) {
    if (k.empty()) return false;
    for (wchar_t ch : k)
        if (!((ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_'))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const bool units16 = choice & 0x80;
    if (choice % 3 == 0) {
        const std::wstring s = TFuzzInput::Text(in.RestBytes(), units16);
        (void)ConnStrSplit(s);
        std::wstring user, pswd;
        GetConnStrLogin(s, user, pswd);
        (void)ConnStrValue(s, L"PWD");
        (void)MaskPasswords(s);
        return 0;
    }
    if (choice % 3 == 1) {
        // Pairs: key, value, key, value ... each ended by a byte 0.
        std::vector<TConnPair> pairs;
        std::wstring built;
        const bool pg = choice & 4;
        while (!in.Empty()) {
            std::wstring k = TFuzzInput::Text(in.Part(), false);
            std::wstring v = TFuzzInput::Text(in.Part(), units16);
            if (!PlainKey(k) || v.empty()) continue;
            pairs.push_back({k, v, true});
            built += k + L"=" + (pg ? PgQuoteValue(v) : OdbcQuoteValue(v)) + L";";
        }
        std::vector<TConnPair> back = ConnStrSplit(built);
        size_t i = 0;
        for (const auto& b : back) {
            if (b.key.empty() && !b.hasValue) continue;
            if (i >= pairs.size() || b.key != pairs[i].key || b.value != pairs[i].value) std::abort();
            ++i;
        }
        if (i != pairs.size()) std::abort();
        return 0;
    }
    TDbConnInfo c;
    c.dbType = dbSqlServer;
    c.srvName = TFuzzInput::Text(in.Part(), false);
    c.dbName = TFuzzInput::Text(in.Part(), false);
    c.userName = TFuzzInput::Text(in.Part(), false);
    c.userPswd = TFuzzInput::Text(in.RestBytes(), units16);
    // Control characters end a value in a log line and cannot be typed into a login: a built
    // string is checked for printable fields.
    for (const std::wstring* f : {&c.srvName, &c.dbName, &c.userName, &c.userPswd})
        for (wchar_t ch : *f)
            if (ch < 32) return 0;
    // A server, database or user name that itself holds a password key ("/pwd:'", "PWD=") reads
    // as a password of its own to the text masking, which cannot tell it from the login's.
    for (const std::wstring* f : {&c.srvName, &c.dbName, &c.userName})
        for (const wchar_t* key : {L"PWD", L"PASSWORD", L"IDENTIFIED"})
            if (PosText(*f, key) > 0) return 0;
    const std::wstring s = TOdbcDBM::BuildOdbcConnStr(c);
    if (ConnStrValue(s, L"PWD") != c.userPswd || ConnStrValue(s, L"UID") != c.userName) std::abort();
    std::wstring user, pswd;
    GetConnStrLogin(s, user, pswd);
    if (pswd != c.userPswd) std::abort();
    // No password value survives masking, unless its characters stand in the masked text of
    // the same string with another password anyway (separators, braces, the key, the mask),
    // plain or braced.
    TDbConnInfo other = c, braced = c;
    other.userPswd = L"x";
    braced.userPswd = L"x;"; // a value the string must brace: the mask keeps the braces
    const std::wstring rest =
        MaskPasswords(TOdbcDBM::BuildOdbcConnStr(other)) + MaskPasswords(TOdbcDBM::BuildOdbcConnStr(braced)) + L"{}";
    const std::wstring& pw = c.userPswd;
    if (!pw.empty() && rest.find(pw) == std::wstring::npos && MaskPasswords(s).find(pw) != std::wstring::npos)
        std::abort();
    return 0;
}

} // namespace qv
