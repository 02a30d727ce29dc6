// The script splitter: one forward pass, statement state reset at each statement end.
#include "db/sql/ScriptSplit.h"

#include "db/sql/SqlScan.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <string>

namespace qv {

namespace {

inline bool IsAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c >= 128;
}

bool EqWord(std::wstring_view w, std::wstring_view lowerWord) {
    if (w.size() != lowerWord.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
        if (AsciiLower(w[i]) != lowerWord[i]) return false;
    return true;
}

std::wstring_view Trim(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

class TSplitter {
public:
    TSplitter(std::wstring_view text, TDbType t, std::wstring_view delim) : s_(text), t_(t) {
        // Without a batch delimiter only the T-SQL kinds keep the text whole (they split only at
        // batch delimiter lines); every other kind ends statements at ";".
        const bool tsql = t == dbSqlServer || t == dbSybASE || t == dbSybASA;
        SetDelim(Trim(delim).empty() && !tsql ? std::wstring_view(L";") : Trim(delim));
        flags_ = SqlDialectFlags(t);
        pg_ = t == dbPostgre || t == dbRedshift || t == dbGreenplum;
        mysql_ = t == dbMySql;
        oracle_ = t == dbOracle && (delim_ == L";" || delim_ == L"/");
    }

    std::vector<TScriptStmt> Run() {
        if (delim_.empty()) {
            Emit(0, s_.size(), true);
            return std::move(out_);
        }
        const wchar_t* const base = s_.data();
        const wchar_t* const end = base + s_.size();
        size_t i = 0;
        const size_t n = s_.size();
        while (i < n) {
            const wchar_t c = s_[i];
            if (c == L'\n') {
                lineBlank_ = true;
                ++i;
                continue;
            }
            if (IsBlank(c)) {
                ++i;
                continue;
            }
            const bool atLineStart = lineBlank_;
            lineBlank_ = false;
            // Delimiters alone on their line: the word delimiter, and Oracle's "/".
            if (atLineStart && (lineDelim_ || oracle_)) {
                size_t after = 0;
                if ((lineDelim_ && MatchAloneOnLine(i, delim_, after)) ||
                    (oracle_ && MatchAloneOnLine(i, L"/", after))) {
                    EndStatement(i, after);
                    i = after;
                    continue;
                }
            }
            if (mysql_ && atLineStart && !hasCode_ && MatchWordAt(i, L"delimiter")) {
                i = DelimiterCommand(i);
                continue;
            }
            // Constructs that never split.
            const wchar_t* after = nullptr;
            if (IsOpener(c)) {
                TSqlSpan span = SqlSpanAt(base + i, end, i ? s_[i - 1] : 0, flags_ | extraFlags_, &after);
                if (span != ssNone) {
                    if (span != ssLineComment && span != ssBlockComment) hasCode_ = true;
                    i = size_t(after - base);
                    continue;
                }
            }
            hasCode_ = true;
            if (!lineDelim_ && MatchText(i, delim_) && SymbolDelimEnds()) {
                EndStatement(i, i + delim_.size());
                i += delim_.size();
                continue;
            }
            if (oracle_ && c == L';' && !plsql_) { // SQL*Plus ends a SQL statement at ";" whatever the delimiter
                EndStatement(i, i + 1);
                ++i;
                continue;
            }
            if (SqlIsWordStart(c) || IsAlnum(c)) {
                size_t j = i + 1;
                while (j < n && !SqlIsSepStd(s_[j]) && !(!lineDelim_ && MatchText(j, delim_))) ++j;
                Word(s_.substr(i, j - i));
                i = j;
                continue;
            }
            if (pg_) {
                if (c == L'(')
                    ++parenDepth_;
                else if (c == L')' && parenDepth_ > 0)
                    --parenDepth_;
            }
            ++i;
        }
        EndStatement(n, n);
        return std::move(out_);
    }

private:
    std::wstring_view s_;
    TDbType t_;
    std::wstring delim_;
    bool lineDelim_ = false; // the delimiter counts only alone on its line
    unsigned flags_ = 0, extraFlags_ = 0;
    bool pg_ = false, mysql_ = false, oracle_ = false;
    std::vector<TScriptStmt> out_;

    // Statement state.
    size_t start_ = 0;
    bool hasCode_ = false;  // something other than blanks and comments since start_
    bool lineBlank_ = true; // only blanks since the last line break
    size_t words_ = 0;
    wchar_t firstWords_[4] = {}; // PostgreSQL: first letters of create / or / replace / function
    int parenDepth_ = 0, beginDepth_ = 0;
    bool plsql_ = false;     // Oracle: a PL/SQL block, ended only by "/"
    bool oraCreate_ = false; // Oracle: CREATE [OR REPLACE] ... seen, kind word pending
    bool setScs_ = false;    // PostgreSQL: SET standard_conforming_strings, value pending
    int scsWords_ = 0;
    int scsNew_ = -1; // the value it sets: 0 off, 1 on

    // Line counting moves forwards only, so the whole script is counted once.
    size_t linePos_ = 0;
    int line_ = 0;
    int LineOf(size_t pos) {
        line_ += int(std::count(s_.begin() + std::ptrdiff_t(linePos_), s_.begin() + std::ptrdiff_t(pos), L'\n'));
        linePos_ = pos;
        return line_;
    }

    void SetDelim(std::wstring_view d) {
        delim_.assign(d);
        // "/" is also division: like a word it ends a statement only alone on its line.
        lineDelim_ = !delim_.empty() && (IsAlnum(delim_[0]) || delim_[0] == L'_' || delim_ == L"/");
    }

    static bool IsOpener(wchar_t c) {
        switch (c) {
            case L'-':
            case L'/':
            case L'#':
            case L'\'':
            case L'"':
            case L'`':
            case L'[':
            case L'$':
            case L'E':
            case L'e':
            case L'q':
            case L'Q':
                return true;
            default:
                return false;
        }
    }

    bool MatchText(size_t i, std::wstring_view d) const {
        if (d.empty() || s_.size() - i < d.size()) return false;
        for (size_t k = 0; k < d.size(); ++k)
            if (AsciiLower(s_[i + k]) != AsciiLower(d[k])) return false;
        return true;
    }
    bool MatchWordAt(size_t i, std::wstring_view lowerWord) const {
        return MatchText(i, lowerWord) && (i + lowerWord.size() >= s_.size() || SqlIsSepStd(s_[i + lowerWord.size()]));
    }
    // d at i with nothing but blanks after it on its line; after := the line's end.
    bool MatchAloneOnLine(size_t i, std::wstring_view d, size_t& after) const {
        if (!MatchText(i, d)) return false;
        size_t j = i + d.size();
        if (j < s_.size() && !IsBlank(s_[j])) return false;
        while (j < s_.size() && s_[j] != L'\n') {
            if (!IsBlank(s_[j])) return false;
            ++j;
        }
        after = j;
        return true;
    }

    bool SymbolDelimEnds() const {
        if (pg_ && delim_ == L";") return parenDepth_ == 0 && beginDepth_ == 0;
        if (oracle_) return !plsql_;
        return true;
    }

    // MySQL's client command: "DELIMITER x" sets x (up to the next blank) as the delimiter.
    size_t DelimiterCommand(size_t i) {
        size_t j = i + 9;
        while (j < s_.size() && (s_[j] == L' ' || s_[j] == L'\t')) ++j;
        size_t k = j;
        while (k < s_.size() && !IsBlank(s_[k])) ++k;
        if (k > j) SetDelim(s_.substr(j, k - j));
        while (k < s_.size() && s_[k] != L'\n') ++k;
        start_ = k;
        return k;
    }

    void Word(std::wstring_view w) {
        const size_t idx = words_++;
        if (pg_) PgWord(w, idx);
        if (oracle_ && !plsql_) OracleWord(w, idx);
    }

    void PgWord(std::wstring_view w, size_t idx) {
        if (idx < 4 && (EqWord(w, L"create") || EqWord(w, L"function") || EqWord(w, L"procedure") || EqWord(w, L"or") ||
                        EqWord(w, L"replace")))
            firstWords_[idx] = AsciiLower(w[0]);
        const wchar_t* f = firstWords_;
        const bool routine = f[0] == L'c' && (f[1] == L'f' || f[1] == L'p' ||
                                              (f[1] == L'o' && f[2] == L'r' && (f[3] == L'f' || f[3] == L'p')));
        if (routine && parenDepth_ == 0) {
            if (EqWord(w, L"begin"))
                ++beginDepth_;
            else if (EqWord(w, L"case")) {
                if (beginDepth_ >= 1) ++beginDepth_;
            } else if (EqWord(w, L"end")) {
                if (beginDepth_ > 0) --beginDepth_;
            }
        }
        // SET [SESSION | LOCAL] standard_conforming_strings { = | TO } { on | off }
        if (idx == 0)
            setScs_ = EqWord(w, L"set");
        else if (setScs_) {
            if (scsWords_ == 0 && (EqWord(w, L"session") || EqWord(w, L"local"))) return;
            if (scsWords_ == 0) {
                setScs_ = EqWord(w, L"standard_conforming_strings");
                scsWords_ = 1;
            } else if (EqWord(w, L"to")) {
            } else {
                if (EqWord(w, L"off") || EqWord(w, L"false"))
                    scsNew_ = 0;
                else if (EqWord(w, L"on") || EqWord(w, L"true"))
                    scsNew_ = 1;
                setScs_ = false;
            }
        }
    }

    void OracleWord(std::wstring_view w, size_t idx) {
        if (idx == 0) {
            if (EqWord(w, L"declare") || EqWord(w, L"begin")) plsql_ = true;
            oraCreate_ = EqWord(w, L"create");
            return;
        }
        if (!oraCreate_) return;
        static constexpr std::wstring_view kSkip[] = {L"or",         L"replace", L"editionable", L"noneditionable",
                                                      L"editioning", L"and",     L"resolve",     L"compile",
                                                      L"noforce",    L"force"};
        static constexpr std::wstring_view kBlock[] = {L"function", L"procedure", L"package", L"trigger",
                                                       L"type",     L"library",   L"java"};
        for (std::wstring_view b : kBlock)
            if (EqWord(w, b)) {
                plsql_ = true;
                oraCreate_ = false;
                return;
            }
        bool skip = false;
        for (std::wstring_view k : kSkip) skip = skip || EqWord(w, k);
        if (!skip) oraCreate_ = false;
    }

    void Emit(size_t b, size_t e, bool hasCode) {
        if (!hasCode) return;
        while (b < e && IsBlank(s_[b])) ++b;
        while (e > b && IsBlank(s_[e - 1])) --e;
        if (b == e) return;
        out_.push_back({b, e, LineOf(b)});
    }

    void EndStatement(size_t stmtEnd, size_t next) {
        Emit(start_, stmtEnd, hasCode_);
        if (scsNew_ >= 0) {
            extraFlags_ = scsNew_ == 0 ? unsigned(sdBackslashStrings) : 0u;
        }
        start_ = next;
        hasCode_ = false;
        words_ = 0;
        std::fill(std::begin(firstWords_), std::end(firstWords_), L'\0');
        parenDepth_ = beginDepth_ = 0;
        plsql_ = oraCreate_ = setScs_ = false;
        scsWords_ = 0;
        scsNew_ = -1;
        lineBlank_ = next >= s_.size() || s_[next] == L'\n' || lineBlank_;
    }
};

} // namespace

std::vector<TScriptStmt> SplitSqlScript(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim) {
    return TSplitter(script, dbType, batchDelim).Run();
}

} // namespace qv
