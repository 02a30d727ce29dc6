#include "attach/TargetServices.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

const wchar_t* const DefaultSearchUrl = L"https://www.google.com/search?q=%MSG%&lr=lang_%LANG%";

namespace {

constexpr size_t npos = std::wstring::npos;

// 0-based position of the first occurrence of sub, ignoring ASCII case.
size_t FindText(const std::wstring& s, const std::wstring& sub, size_t from = 0) {
    size_t p = PosAsciiText(sub, s, from + 1);
    return p == 0 ? npos : p - 1;
}

// The text after marker up to the first stop character after it; false when either is missing.
bool PartAfter(const std::wstring& s, const std::wstring& marker, wchar_t stop, std::wstring& part) {
    size_t m = FindText(s, marker);
    if (m == npos) return false;
    size_t b = m + marker.size();
    size_t e = s.find(stop, b);
    if (e == npos) return false;
    part = s.substr(b, e - b);
    return true;
}

// The word that starts at marker (up to a blank, comma, colon or the end).
bool WordAt(const std::wstring& s, const std::wstring& marker, std::wstring& word) {
    size_t m = FindText(s, marker);
    if (m == npos) return false;
    size_t e = m;
    while (e < s.size() && s[e] != L' ' && s[e] != L',' && s[e] != L':' && s[e] != L'\r' && s[e] != L'\n') ++e;
    word = s.substr(m, e - m);
    return true;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

} // namespace

std::wstring WebSearchText(const std::wstring& msg, TDbType dbType, const std::wstring& assistCaption) {
    std::wstring part;
    switch (dbType) {
        case dbOracle: {
            size_t m = FindText(msg, L"ORA-");
            if (m == npos) return msg;
            size_t e = m + 4;
            while (e < msg.size() && msg[e] >= L'0' && msg[e] <= L'9') ++e;
            if (e == m + 4) return msg;
            return msg.substr(m, e - m);
        }
        case dbSqlServer: {
            size_t m = FindText(msg, L"Msg");
            if (m == npos) return msg;
            size_t st = FindText(msg, L"State", m);
            if (st == npos) return msg;
            size_t c = msg.find(L',', st);
            if (c == npos) return msg;
            return Quoted(msg.substr(m, c - m)) + L" " + Quoted(L"SQL Server");
        }
        case dbMySql:
        case dbSybASE:
        case dbAccess: {
            if (!PartAfter(msg, L"Code ", L',', part)) return msg;
            std::wstring head = dbType == dbMySql    ? L"MySQL "
                                : dbType == dbSybASE ? L"Sybase "
                                                     : Quoted(L"Microsoft Access") + L" ";
            return head + L"error " + Quoted(part);
        }
        case dbDB2: {
            std::wstring sql, state;
            if (!WordAt(msg, L"SQLSTATE", state)) return msg;
            // "SQL" also starts "SQLSTATE": the code is the first SQL word that is not the state.
            size_t m = FindText(msg, L"SQL");
            while (m != npos && FindText(msg, L"SQLSTATE", m) == m) m = FindText(msg, L"SQL", m + 8);
            if (m == npos) return msg;
            size_t e = m;
            while (e < msg.size() && msg[e] != L' ' && msg[e] != L',' && msg[e] != L':' && msg[e] != L'\r' &&
                   msg[e] != L'\n')
                ++e;
            sql = msg.substr(m, e - m);
            std::wstring r = L"DB2";
            if (FindText(assistCaption, L"iSeries") != npos) r += L" iSeries";
            return r + L" " + Quoted(sql) + L" " + Quoted(state);
        }
        case dbSybASA: {
            if (!PartAfter(msg, L"Code ", L',', part)) return msg;
            std::wstring r = L"error " + Quoted(part);
            std::wstring state;
            size_t s = FindText(msg, L"State ");
            if (s != npos) {
                size_t c = msg.find(L',', s);
                if (c != npos) r += L" " + msg.substr(s, c - s);
            }
            return r + L" " + Quoted(L"Adaptive Server Anywhere");
        }
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            if (!PartAfter(msg, L"State ", L',', part)) return msg;
            return L"error " + Quoted(part) + L" PostgreSQL";
        case dbSqlite:
            if (!PartAfter(msg, L"State: ", L':', part)) return msg;
            return L"error " + part + L" SQLite";
        default:
            return msg;
    }
}

std::wstring WebSearchUrl(const std::wstring& urlTemplate, const std::wstring& text, const std::wstring& lang) {
    std::wstring url = urlTemplate.empty() ? DefaultSearchUrl : urlTemplate;
    const std::wstring msgEnc = PercentEncode(text), langEnc = PercentEncode(lang);
    std::wstring out;
    for (size_t i = 0; i < url.size();) {
        if (url.compare(i, 5, L"%MSG%") == 0) {
            out += msgEnc;
            i += 5;
        } else if (url.compare(i, 6, L"%LANG%") == 0) {
            out += langEnc;
            i += 6;
        } else {
            out += url[i++];
        }
    }
    return out;
}

std::wstring ConnTextForCommandLine(const std::wstring& connInfo) {
    std::wstring out;
    size_t b = 0;
    while (b < connInfo.size()) {
        // A pair ends at the first ";" outside double quotes.
        size_t e = b;
        bool quoted = false;
        while (e < connInfo.size() && (quoted || connInfo[e] != L';')) {
            if (connInfo[e] == L'"') quoted = !quoted;
            ++e;
        }
        const std::wstring pair = connInfo.substr(b, e - b);
        const size_t eq = pair.find(L'=');
        const std::wstring key = eq == std::wstring::npos ? pair : pair.substr(0, eq);
        if (!pair.empty() && !EqualAsciiText(key, L"userpsw") && !EqualAsciiText(key, L"connstr") &&
            !EqualAsciiText(key, L"custvals")) {
            if (!out.empty()) out += L';';
            out += pair;
        }
        b = e + 1;
    }
    return out;
}

std::wstring EditorOpenParams(const std::wstring& connInfo, const std::wstring& file) {
    const std::wstring text = ConnTextForCommandLine(connInfo);
    std::wstring params;
    if (!text.empty() && text.find(L'"') == std::wstring::npos) params = L"-c:\"" + text + L"\" ";
    return params + L"\"" + file + L"\"";
}

} // namespace qv
