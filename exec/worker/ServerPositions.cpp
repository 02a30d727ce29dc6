// Server messages to editor positions: servers report lines relative to the text they were
// sent (a statement, or a check wrapper around it), sometimes a column, often only the
// offending word in quotes. The mapping walks the statement forwards once per statement, so
// the messages of one statement are taken in line order.
#include "exec/worker/ScriptRun.h"

#include "db/DbText.h"
#include "db/DbUnit.h"
#include "db/sql/SqlScan.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <cwchar>
#include <string_view>

namespace qv {

namespace {

// What a PostgreSQL client of the .NET kind appends to every server message.
constexpr std::wstring_view kPgTail = L";\nError while executing the query";

// "line N" (the server's 1-based line of the sent text) becomes the editor's 1-based line. Not
// for PostgreSQL: its "line N" counts in a routine's body ("PL/pgSQL function f() line 6") or
// is the user's own RAISE text, and only the position is the editor's.
void RenumberLineRefs(std::wstring& text, int sentLine, int editorLine) {
    if (sentLine == editorLine) return;
    const std::wstring from = L"line " + IntToW(sentLine), to = L"line " + IntToW(editorLine);
    for (size_t p = text.find(from); p != std::wstring::npos; p = text.find(from, p + to.size())) {
        const size_t after = p + from.size();
        if (after < text.size() && IsAsciiDigit(text[after])) continue; // "line 12" is not "line 1"
        if (p > 0 && !SqlIsSepStd(text[p - 1])) continue;
        text.replace(p, from.size(), to);
    }
}

// The quoted texts of a message: between single or double quotes, not empty; an unclosed
// quote ends the list.
std::vector<std::wstring> QuotedTexts(const std::wstring& msg) {
    std::vector<std::wstring> out;
    for (size_t i = 0; i < msg.size(); ++i) {
        const wchar_t q = msg[i];
        if (q != L'\'' && q != L'"') continue;
        const size_t close = msg.find(q, i + 1);
        if (close == std::wstring::npos) break;
        if (close > i + 1) out.push_back(msg.substr(i + 1, close - i - 1));
        i = close;
    }
    return out;
}

// MariaDB and MySQL end a parse error with "... near '<the rest of the statement>' at line N",
// N the 1-based line of the sent text where that rest begins. The line, and the rest's text on
// its first line (the server cuts it at 80 characters), or false for other messages.
bool MySqlNearAtLine(const std::wstring& msg, int& line, std::wstring& nearText) {
    const size_t at = msg.rfind(L"' at line ");
    const size_t near = msg.find(L"near '");
    if (at == std::wstring::npos || near == std::wstring::npos || near + 6 > at) return false;
    size_t p = at + 10;
    int n = 0;
    while (p < msg.size() && IsAsciiDigit(msg[p]) && n < 1000000) n = n * 10 + (msg[p++] - L'0');
    if (n <= 0) return false;
    line = n - 1;
    nearText = msg.substr(near + 6, at - near - 6);
    nearText = nearText.substr(0, nearText.find_first_of(L"\r\n"));
    if (nearText.size() > 3 && nearText.compare(nearText.size() - 3, 3, L"...") == 0)
        nearText.resize(nearText.size() - 3);
    return true;
}

// SQLite names the unknown object after a colon: "no such column: x", "no such table: main.t".
std::wstring SqliteUnknownName(const std::wstring& msg) {
    static const wchar_t* const heads[] = {L"no such column: ", L"no such table: ", L"no such function: "};
    for (const wchar_t* h : heads) {
        const size_t p = msg.find(h);
        if (p == std::wstring::npos) continue;
        size_t b = p + std::wcslen(h), e = b;
        while (e < msg.size() && !SqlIsSepStd(msg[e]) && msg[e] != L'(') ++e;
        if (e > b) return msg.substr(b, e - b);
    }
    return {};
}

} // namespace

// The statement [begin, end) of the run's buffer, walked line by line.
struct TPositionMap {
    TSyntaxCheckRec& r;
    std::wstring_view s; // the whole buffer
    size_t begin, end;

    // The start of the statement's line `line` (0-based within it), walking on from where the
    // last walk stopped; end when the statement has fewer lines.
    size_t LineStart(int line) {
        if (line < r.walkLine_ || r.lastStmtPos < begin || r.lastStmtPos > end) {
            r.lastStmtPos = begin; // out of order: walk again from the statement's start
            r.walkLine_ = 0;
        }
        size_t p = r.lastStmtPos;
        while (r.walkLine_ < line && p < end) {
            if (s[p++] == L'\n') ++r.walkLine_;
        }
        if (r.walkLine_ < line) return end;
        r.lastStmtPos = p;
        return p;
    }

    bool SepAt(size_t p) const { return p >= end || SqlIsSepStd(s[p]); }

    // The first occurrence of word from line `line` on, outside comments: preceded by a
    // separator, followed by one unless word begins with a digit. col/line out. Where comments
    // end, and that a literal or quoted name holds none, is the scanner core's reading of the
    // kind's SQL (flags); a literal is searched too: the server may quote a value it holds.
    bool FindWord(const std::wstring& word, int line, int& outCol, int& outLine, bool tsql, unsigned flags) {
        size_t p = LineStart(line);
        size_t lineStart = p;
        size_t quotedTo = p; // inside a literal or quoted name up to here: no comment starts
        int ln = line;
        while (p < end) {
            const wchar_t c = s[p];
            if (c == L'\n') {
                if (tsql && ln - line >= 10) return false;
                ++ln;
                lineStart = ++p;
                continue;
            }
            if (p >= quotedTo) {
                const wchar_t* after = nullptr;
                const TSqlSpan span = SqlSpanAt(s.data() + p, s.data() + end, p > begin ? s[p - 1] : 0, flags, &after);
                if (span == ssLineComment || span == ssBlockComment) {
                    for (const size_t stop = size_t(after - s.data()); p < stop; ++p)
                        if (s[p] == L'\n') {
                            ++ln;
                            lineStart = p + 1;
                        }
                    continue;
                }
                if (span != ssNone) quotedTo = size_t(after - s.data());
            }
            if ((p == begin || SqlIsSepStd(s[p - 1])) && end - p >= word.size() &&
                EqualIdentText(s.substr(p, word.size()), word) && (IsAsciiDigit(word[0]) || SepAt(p + word.size()))) {
                outCol = int(p - lineStart);
                outLine = ln;
                return true;
            }
            ++p;
        }
        return false;
    }

    // The first place on the statement's line `line` where text begins (ignoring case; text
    // is the server's own excerpt of the statement, so comments are not skipped): its column.
    bool FindOnLine(const std::wstring& text, int line, int& outCol) {
        if (text.empty()) return false;
        const size_t ls = LineStart(line);
        size_t le = ls;
        while (le < end && s[le] != L'\n') ++le;
        for (size_t p = ls; p + text.size() <= le; ++p) {
            if (p > begin && !SqlIsSepStd(s[p - 1]) && !SqlIsSepStd(text[0])) continue;
            if (EqualIdentText(s.substr(p, text.size()), text)) {
                outCol = int(p - ls);
                return true;
            }
        }
        return false;
    }

    // The first word of the statement's line `line`: its column and length; false when the line
    // is blank.
    bool FirstWord(int line, int& col, int& len) {
        size_t p = LineStart(line);
        const size_t lineStart = p;
        while (p < end && s[p] != L'\n' && IsBlank(s[p])) ++p;
        if (p >= end || s[p] == L'\n') return false;
        col = int(p - lineStart);
        len = WordLen(p);
        return true;
    }
    // From p to the end of the word there, at least 1.
    int WordLen(size_t p) const {
        size_t q = p;
        while (q < end && !SqlIsSepStd(s[q])) ++q;
        return std::max(1, int(q - p));
    }
    // The column of the statement's start within its line.
    int StartColumn() const {
        size_t p = begin;
        while (p > 0 && s[p - 1] != L'\n') --p;
        return int(begin - p);
    }
};

bool TSyntaxCheckRec::ProcessErrors(int first, TExecMsgArr& arr, int headerLines) {
    const bool oci = dbm.dcType == dcOci, tsql = dbm.isTSql();
    const size_t b = size_t(std::clamp(curPos, 0, int(Buf().size())));
    const size_t e = size_t(std::clamp(stmtEnd, int(b), int(Buf().size())));
    TPositionMap map{*this, Buf(), b, e};
    bool anyError = false;
    for (size_t i = size_t(std::max(0, first)); i < arr.size(); ++i) {
        TExecMessage& m = arr[i];
        // The server's excerpt where the error begins (MariaDB), looked for on its line first.
        std::wstring nearText;
        if (dbm.dbType == dbMySql && m.errLine <= 0) {
            int line = 0;
            if (MySqlNearAtLine(m.errMsg, line, nearText)) m.errLine = line;
        }
        if (dbm.isPG())
            for (size_t p = m.errMsg.find(kPgTail); p != std::wstring::npos; p = m.errMsg.find(kPgTail, p))
                m.errMsg.erase(p, kPgTail.size());
        // Line numbers in the text are the server's, of the sent text (1-based); curLine is the
        // editor's 0-based line of the statement, so the user reads errLine + curLine + 1.
        const bool hasLine = m.errLine > 0 || headerLines > 0;
        if (hasLine) {
            const int sent = m.errLine;
            if (headerLines > 0 && m.errLine > 0) m.errLine = std::max(0, m.errLine - headerLines);
            if (m.errType == 0 && curLine != 0 && !dbm.isPG())
                RenumberLineRefs(m.errMsg, sent + 1, m.errLine + curLine + 1);
        }
        // A line the statement does not have is its first line (before locating the column, so
        // the mark lands on that line's text).
        if (m.errLine < 0 || m.errLine >= stmtLines) m.errLine = 0;
        if (m.errLen == 0) {
            bool found = false;
            // A column the server gave (a position in the sent text) is kept: the word there.
            const bool serverCol = oci || m.errPos > 0;
            if (!nearText.empty()) {
                int col = 0;
                if (map.FindOnLine(nearText, m.errLine, col)) {
                    m.errPos = col;
                    m.errLen = map.WordLen(map.LineStart(m.errLine) + size_t(col));
                    found = true;
                }
            }
            std::vector<std::wstring> words;
            if (!found && !serverCol) {
                if (dbm.dbType == dbSqlite)
                    if (std::wstring n = SqliteUnknownName(m.errMsg); !n.empty()) words.push_back(n);
                for (std::wstring& q : QuotedTexts(m.errMsg)) words.push_back(std::move(q));
            }
            if (!found && !serverCol)
                for (const std::wstring& q : words) {
                    int col = 0, line = 0;
                    if (!map.FindWord(q, m.errLine, col, line, tsql, SqlDialectFlags(dbm.dbType))) continue;
                    m.errPos = col;
                    m.errLine = line;
                    const size_t lb = q.find_first_of(L"\r\n");
                    m.errLen = int(lb == std::wstring::npos ? q.size() : lb);
                    found = true;
                    break;
                }
            if (!found && !serverCol) {
                int col = 0, len = 1;
                m.errLen = 1;
                if (map.FirstWord(m.errLine, col, len)) {
                    m.errPos = col;
                    m.errLen = len;
                }
            } else if (!found) { // the server gave the column (OCI, a position): mark the word there
                const size_t ls = map.LineStart(m.errLine);
                const size_t p = ls + size_t(std::max(0, m.errPos));
                m.errLen = p < e ? map.WordLen(p) : 1;
            }
        }
        if (m.errLine >= stmtLines) m.errLine = 0;
        if (!hasLine && m.errType == 0 && curLine != 0 && !dbm.isPG())
            RenumberLineRefs(m.errMsg, m.errLine + 1, m.errLine + curLine + 1);
        // Columns of the statement's first line count from the statement's start.
        if (m.errLine == 0) {
            m.errPos += map.StartColumn();
            if (curLine == firstLine) m.errPos += pos0;
        }
        m.errLine += curLine;
        if (m.errType == 0) anyError = true;
    }
    return anyError;
}

} // namespace qv
