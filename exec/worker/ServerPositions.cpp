// Server messages to editor positions: servers report lines relative to the text they were
// sent (a statement, or a check wrapper around it), sometimes a column, often only the
// offending word in quotes. The mapping walks the statement forwards once per statement, so
// the messages of one statement are taken in line order.
#include "exec/worker/ScriptRun.h"

#include "db/DbText.h"
#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <string_view>

namespace qv {

namespace {

// What a PostgreSQL client of the .NET kind appends to every server message.
constexpr std::wstring_view kPgTail = L";\nError while executing the query";

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// "line N" (the server's 1-based line of the sent text) becomes the editor's 1-based line.
void RenumberLineRefs(std::wstring& text, int sentLine, int editorLine) {
    if (sentLine == editorLine) return;
    const std::wstring from = L"line " + IntToW(sentLine), to = L"line " + IntToW(editorLine);
    for (size_t p = text.find(from); p != std::wstring::npos; p = text.find(from, p + to.size())) {
        const size_t after = p + from.size();
        if (after < text.size() && IsDigit(text[after])) continue; // "line 12" is not "line 1"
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
    // separator, followed by one unless word begins with a digit. col/line out.
    bool FindWord(const std::wstring& word, int line, int& outCol, int& outLine, bool tsql) {
        size_t p = LineStart(line);
        size_t lineStart = p;
        int ln = line;
        while (p < end) {
            const wchar_t c = s[p];
            if (c == L'\n') {
                if (tsql && ln - line >= 10) return false;
                ++ln;
                lineStart = ++p;
                continue;
            }
            if (c == L'-' && p + 1 < end && s[p + 1] == L'-') {
                while (p < end && s[p] != L'\n') ++p;
                continue;
            }
            if (c == L'/' && p + 1 < end && s[p + 1] == L'*') {
                p += 2;
                while (p + 1 < end && !(s[p] == L'*' && s[p + 1] == L'/')) {
                    if (s[p] == L'\n') {
                        ++ln;
                        lineStart = p + 1;
                    }
                    ++p;
                }
                p = std::min(end, p + 2);
                continue;
            }
            if ((p == begin || SqlIsSepStd(s[p - 1])) && end - p >= word.size() &&
                EqualIdentText(s.substr(p, word.size()), word) && (IsDigit(word[0]) || SepAt(p + word.size()))) {
                outCol = int(p - lineStart);
                outLine = ln;
                return true;
            }
            ++p;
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
    const size_t b = size_t(std::clamp(curPos, 0, int(buf.size())));
    const size_t e = size_t(std::clamp(stmtEnd, int(b), int(buf.size())));
    TPositionMap map{*this, buf, b, e};
    bool anyError = false;
    for (size_t i = size_t(std::max(0, first)); i < arr.size(); ++i) {
        TExecMessage& m = arr[i];
        if (dbm.isPG())
            for (size_t p = m.errMsg.find(kPgTail); p != std::wstring::npos; p = m.errMsg.find(kPgTail, p))
                m.errMsg.erase(p, kPgTail.size());
        // Line numbers in the text are the server's, of the sent text (1-based); curLine is the
        // editor's 0-based line of the statement, so the user reads errLine + curLine + 1.
        const bool hasLine = m.errLine > 0 || headerLines > 0;
        if (hasLine) {
            const int sent = m.errLine;
            if (headerLines > 0 && m.errLine > 0) m.errLine = std::max(0, m.errLine - headerLines);
            if (m.errType == 0 && curLine != 0) RenumberLineRefs(m.errMsg, sent + 1, m.errLine + curLine + 1);
        }
        // A line the statement does not have is its first line (before locating the column, so
        // the mark lands on that line's text).
        if (m.errLine < 0 || m.errLine >= stmtLines) m.errLine = 0;
        if (m.errLen == 0) {
            bool found = false;
            if (!oci)
                for (const std::wstring& q : QuotedTexts(m.errMsg)) {
                    int col = 0, line = 0;
                    if (!map.FindWord(q, m.errLine, col, line, tsql)) continue;
                    m.errPos = col;
                    m.errLine = line;
                    const size_t lb = q.find_first_of(L"\r\n");
                    m.errLen = int(lb == std::wstring::npos ? q.size() : lb);
                    found = true;
                    break;
                }
            if (!found && !oci) {
                int col = 0, len = 1;
                m.errLen = 1;
                if (map.FirstWord(m.errLine, col, len)) {
                    m.errPos = col;
                    m.errLen = len;
                }
            } else if (!found) { // the OCI client gives the column: mark the word there
                const size_t ls = map.LineStart(m.errLine);
                const size_t p = ls + size_t(std::max(0, m.errPos));
                m.errLen = p < e ? map.WordLen(p) : 1;
            }
        }
        if (m.errLine >= stmtLines) m.errLine = 0;
        if (!hasLine && m.errType == 0 && curLine != 0) RenumberLineRefs(m.errMsg, m.errLine + 1, m.errLine + curLine + 1);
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
