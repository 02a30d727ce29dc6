// Password masking over connection strings, command lines, JSON and SQL.
#include "foundation/PwdMask.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

bool KeyAt(const std::wstring& s, size_t i, std::wstring_view key) {
    return i + key.size() <= s.size() && EqualAsciiText(std::wstring_view(s).substr(i, key.size()), key);
}

size_t SkipBlanks(const std::wstring& s, size_t j) {
    while (j < s.size() && IsSpaceOrTab(s[j])) ++j;
    return j;
}

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// Every masked value becomes this, whatever its length, so a masked text tells nothing of the
// password's length either.
constexpr std::wstring_view kMask = L"********";

// Masks the value that starts at i; returns the position after it. A value in braces (ODBC:
// "}}" stands for "}") or quotes (a doubled quote stands for one; in single quotes a backslash
// takes the next character, as MySQL reads it) is masked to its closing mark; otherwise to ';'
// or a control character (toLineEnd: a command-language line, to a control character only), and
// for a switch or a SQL word also to a blank.
size_t MaskValueAt(std::wstring& s, size_t i, bool endsAtBlank, bool toLineEnd = false) {
    const size_t n = s.size();
    if (i >= n) return i;
    // N'x' and E'x' are SQL literals too.
    if (i + 1 < n && s[i + 1] == L'\'' && (s[i] == L'N' || s[i] == L'n' || s[i] == L'E' || s[i] == L'e')) ++i;
    const wchar_t open = s[i];
    size_t from = i, to = n; // the value's characters, without its braces or quotes
    bool closed = false;
    if (open == L'{' || IsQuote(open)) {
        const wchar_t close = open == L'{' ? L'}' : open;
        from = i + 1;
        size_t j = from;
        while (j < n) {
            if (open == L'\'' && s[j] == L'\\' && j + 1 < n) {
                j += 2;
                continue;
            }
            if (s[j] == close) {
                if (j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            ++j;
        }
        to = j;
    } else {
        size_t j = i;
        while (j < n && (toLineEnd || s[j] != L';') && static_cast<unsigned>(s[j]) >= 32 &&
               !(endsAtBlank && IsSpaceOrTab(s[j])))
            ++j;
        to = j;
    }
    if (to == from) return closed ? to + 1 : to; // nothing to hide
    s.replace(from, to - from, kMask);
    return from + kMask.size() + (closed ? 1 : 0);
}

// After "IDENTIFIED": the start of the value of "BY x" or "WITH plugin BY x", else npos.
size_t IdentifiedValue(const std::wstring& s, size_t j) {
    j = SkipBlanks(s, j);
    if (KeyAt(s, j, L"WITH") && j + 4 < s.size() && IsSpaceOrTab(s[j + 4])) {
        j = SkipBlanks(s, j + 4);
        while (j < s.size() && (IsIdentChar(s[j]) || IsQuote(s[j]) || s[j] == L'`')) ++j;
        j = SkipBlanks(s, j);
    }
    if (!KeyAt(s, j, L"BY") || j + 2 >= s.size() || !IsSpaceOrTab(s[j + 2])) return std::wstring::npos;
    return SkipBlanks(s, j + 2);
}

} // namespace

std::wstring MaskPasswords(const std::wstring& text) {
    std::wstring out(text);
    size_t i = 0;
    while (i < out.size()) {
        if (KeyAt(out, i, L"IDENTIFIED") && (i == 0 || !IsIdentChar(out[i - 1]))) {
            const size_t v = IdentifiedValue(out, i + 10);
            if (v != std::wstring::npos && v < out.size()) {
                i = MaskValueAt(out, v, true);
                continue;
            }
            i += 10;
            continue;
        }
        size_t keyLen = 0;
        bool lineKey = false;
        if (KeyAt(out, i, L"PASSWORD"))
            keyLen = 8;
        else if (KeyAt(out, i, L"PWD"))
            keyLen = 3;
        else if (KeyAt(out, i, L"PSWD")) // userPswd=, the options' own field
            keyLen = 4;
        else if (KeyAt(out, i, L"PSW")) // smtppsw=, a job file's mail password: the rest of its line
            keyLen = 3, lineKey = true;
        if (!keyLen) {
            ++i;
            continue;
        }
        size_t j = i + keyLen;
        // A quoted key of JSON or a script ("password": "x") takes ':' as well.
        const bool quotedKey = j < out.size() && IsQuote(out[j]) && i > 0 && out[i - 1] == out[j];
        if (quotedKey) ++j;
        const bool isSwitch = i > 0 && (out[i - 1] == L'/' || out[i - 1] == L'-');
        const bool wordStart = i == 0 || !IsIdentChar(out[i - 1]);
        j = SkipBlanks(out, j);
        size_t v = std::wstring::npos;
        bool endsAtBlank = isSwitch;
        if (j < out.size() && (out[j] == L'=' || ((isSwitch || quotedKey) && out[j] == L':'))) {
            v = SkipBlanks(out, j + 1);
        } else if (wordStart && keyLen == 8 && j < out.size()) {
            // SQL: PASSWORD 'x', PASSWORD N'x' (after a blank), PASSWORD('x'), PASSWORD ('x').
            size_t q = j;
            if (out[q] == L'(')
                q = SkipBlanks(out, q + 1);
            else if (j == i + keyLen)
                q = out.size();
            if (q + 1 < out.size() && out[q + 1] == L'\'' &&
                (out[q] == L'N' || out[q] == L'n' || out[q] == L'E' || out[q] == L'e'))
                ++q;
            if (q < out.size() && IsQuote(out[q])) v = q;
        }
        if (v != std::wstring::npos) {
            const size_t end = MaskValueAt(out, v, endsAtBlank, lineKey);
            i = end > i + keyLen ? end : i + keyLen;
        } else {
            i += keyLen;
        }
    }
    return out;
}

std::wstring ConnStrWithoutPassword(const std::wstring& s) {
    std::wstring out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = i;
        size_t k = i;
        while (k < s.size() && s[k] != L'=' && s[k] != L';') ++k;
        const std::wstring key = TrimStr(s.substr(i, k - i));
        i = k;
        if (i < s.size() && s[i] == L'=') {
            ++i;
            // A quoted or braced value may hold ';' ("\'" and "}}" stay inside it).
            if (i < s.size() && (s[i] == L'\'' || s[i] == L'{')) {
                const wchar_t open = s[i], close = open == L'{' ? L'}' : L'\'';
                for (++i; i < s.size(); ++i) {
                    if (open == L'\'' && s[i] == L'\\' && i + 1 < s.size()) {
                        ++i;
                        continue;
                    }
                    if (s[i] == close) {
                        if (open == L'{' && i + 1 < s.size() && s[i + 1] == L'}') {
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                }
            }
            while (i < s.size() && s[i] != L';') ++i;
        }
        const std::wstring entry = s.substr(start, i - start);
        if (i < s.size()) ++i; // the ';'
        if (EqualAsciiText(key, L"PWD") || EqualAsciiText(key, L"PASSWORD") || TrimStr(entry).empty()) continue;
        out += (out.empty() ? L"" : L";") + entry;
    }
    return out;
}

} // namespace qv
