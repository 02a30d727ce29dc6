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

} // namespace

void TSessionQuoting::Word(std::wstring_view w, size_t idx) {
    if (pg_) {
        if (idx == 0) {
            setScs_ = EqWord(w, L"set") || EqWord(w, L"reset");
            scsWords_ = EqWord(w, L"reset") ? -1 : 0;
            if (EqWord(w, L"begin") || EqWord(w, L"start")) txnWord_ = 1;
            if (EqWord(w, L"commit") || EqWord(w, L"end")) txnWord_ = 2;
            if (EqWord(w, L"rollback") || EqWord(w, L"abort")) txnWord_ = 3;
            return;
        }
        if (idx == 1 && txnWord_ == 3 && (EqWord(w, L"to") || EqWord(w, L"prepared"))) txnWord_ = 0;
        if (idx == 1 && txnWord_ == 2 && EqWord(w, L"prepared")) txnWord_ = 0;
        if (!setScs_) return;
        if (scsWords_ == -1) { // RESET
            if (EqWord(w, L"standard_conforming_strings") || EqWord(w, L"all")) scsNew_ = 1;
            setScs_ = false;
        } else if (scsWords_ == 0 && (EqWord(w, L"session") || EqWord(w, L"local"))) {
            scsLocal_ = EqWord(w, L"local");
        } else if (scsWords_ == 0) {
            setScs_ = EqWord(w, L"standard_conforming_strings");
            scsWords_ = 1;
        } else if (!EqWord(w, L"to")) {
            ScsValue(w);
        }
        return;
    }
    if (!mysql_) return;
    if (idx == 0) {
        modeWords_ = EqWord(w, L"set") ? 1 : 0;
        ats_ = 0;
        return;
    }
    size_t ats = ats_; // @@sql_mode, @@session.sql_mode, @var: the "@"s before the word or in it
    ats_ = 0;
    while (!w.empty() && w[0] == L'@') w.remove_prefix(1), ++ats;
    if (w.empty()) { // "@@x" comes as the words "@" and "@x"
        ats_ = ats;
        return;
    }
    if (const size_t dot = w.find(L'.'); ats == 2 && dot != std::wstring_view::npos) { // @@session.sql_mode
        const std::wstring_view scope = w.substr(0, dot);
        if (!EqWord(scope, L"session") && !EqWord(scope, L"local")) return;
        w.remove_prefix(dot + 1);
    }
    if (modeWords_ == 0) return;
    if (modeWords_ == 1) { // an assignment's target
        if (ats == 1) {
            modeWords_ = 4;
            modeVar_.clear();
            for (wchar_t c : w) modeVar_ += AsciiLower(c);
            return;
        }
        if (EqWord(w, L"session") || EqWord(w, L"local")) return;
        modeWords_ = EqWord(w, L"sql_mode") ? 2 : 5;
        return;
    }
    if (modeWords_ == 4) { // a user variable's value: @@sql_mode keeps the mode for later
        if (ats == 2 && (EqWord(w, L"session") || EqWord(w, L"local"))) return;
        varKeepsMode_ = EqWord(w, L"sql_mode") && words_ == 0;
        ++words_;
        return;
    }
    if (modeWords_ >= 2 && modeWords_ <= 3) {
        if (modeWords_ == 2 && ats == 1) { // SET sql_mode = @saved
            modeFromVar_.clear();
            for (wchar_t c : w) modeFromVar_ += AsciiLower(c);
            modeVarSet_ = true;
        }
        if (EqWord(w, L"concat") || EqWord(w, L"concat_ws") || EqWord(w, L"sql_mode")) modeAdds_ = true;
        if (EqWord(w, L"default")) modeSet_ = true;
        if (modeWords_ == 2) modeSet_ = true;
        modeWords_ = 3;
    }
}

void TSessionQuoting::Punct(wchar_t c) {
    if (!mysql_ || modeWords_ == 0) return;
    if (c == L'@') {
        ++ats_;
        return;
    }
    ats_ = 0;
    if (c == L'(') ++modeParen_;
    if (c == L')' && modeParen_ > 0) --modeParen_;
    if (c == L',' && modeParen_ == 0) {
        Assignment();
        modeWords_ = 1;
    }
}

// The end of one assignment of a MySQL SET: its effect on the mode the statement leaves.
void TSessionQuoting::Assignment() {
    if (modeWords_ == 4 && varKeepsMode_) vars_[modeVar_] = stmtClear_;
    if (modeWords_ == 4 && !varKeepsMode_) vars_.erase(modeVar_);
    if (modeVarSet_) {
        const auto v = vars_.find(modeFromVar_);
        stmtClear_ = v == vars_.end() ? 0u : v->second;
    } else if (modeSet_) {
        if (!modeAdds_) stmtClear_ = 0;
        if (modeAnsi_) stmtClear_ |= sdDoubleQuoteStrings;
        if (modeNoBackslash_) stmtClear_ |= sdBackslashStrings;
    }
    modeAdds_ = modeAnsi_ = modeNoBackslash_ = modeSet_ = modeVarSet_ = varKeepsMode_ = false;
    words_ = 0;
}

// The value of a SET standard_conforming_strings, as a word, number or string.
void TSessionQuoting::ScsValue(std::wstring_view v) {
    static constexpr std::wstring_view kOn[] = {L"on", L"true", L"yes", L"1", L"default"};
    static constexpr std::wstring_view kOff[] = {L"off", L"false", L"no", L"0"};
    for (std::wstring_view k : kOn)
        if (EqWord(v, k)) scsNew_ = 1;
    for (std::wstring_view k : kOff)
        if (EqWord(v, k)) scsNew_ = 0;
    setScs_ = false;
}

void TSessionQuoting::StringValue(std::wstring_view v) {
    if (pg_ && setScs_ && scsWords_ == 1) ScsValue(Trim(v));
    if (mysql_ && modeWords_ >= 2 && modeWords_ <= 3) ModeValue(v);
    if (mysql_ && modeWords_ == 4) varKeepsMode_ = false, ++words_;
}

void TSessionQuoting::ModeValue(std::wstring_view v) {
    modeSet_ = true;
    modeWords_ = 3;
    size_t i = 0;
    while (i <= v.size()) {
        size_t j = v.find(L',', i);
        if (j == std::wstring_view::npos) j = v.size();
        std::wstring_view m = Trim(v.substr(i, j - i));
        if (EqWord(m, L"ansi_quotes") || EqWord(m, L"ansi")) modeAnsi_ = true;
        if (EqWord(m, L"no_backslash_escapes")) modeNoBackslash_ = true;
        i = j + 1;
    }
}

void TSessionQuoting::End() {
    if (pg_) {
        if (txnWord_ == 1 && !inTxn_) {
            inTxn_ = true;
            txnOff_ = sessOff_;
        }
        if (scsNew_ >= 0) {
            const bool off = scsNew_ == 0;
            if (scsLocal_) {
                if (inTxn_) localOff_ = off, localSet_ = true; // outside a transaction it does nothing
            } else if (inTxn_) {
                txnOff_ = off;
            } else {
                sessOff_ = off;
            }
        }
        if (txnWord_ == 2 || txnWord_ == 3) {
            if (txnWord_ == 2 && inTxn_) sessOff_ = txnOff_;
            inTxn_ = localSet_ = false;
        }
        const bool off = localSet_ ? localOff_ : inTxn_ ? txnOff_ : sessOff_;
        extra_ = off ? unsigned(sdBackslashStrings) : 0u;
    }
    if (mysql_) {
        if (modeWords_ != 0) Assignment();
        clear_ = stmtClear_;
        modeParen_ = 0;
        ats_ = 0;
    }
    setScs_ = scsLocal_ = false;
    scsWords_ = 0;
    scsNew_ = -1;
    txnWord_ = 0;
    modeWords_ = 0;
    modeAdds_ = modeAnsi_ = modeNoBackslash_ = modeSet_ = false;
}

namespace {

class TSplitter {
public:
    TSplitter(std::wstring_view text, TDbType t, std::wstring_view delim, unsigned serverVersion)
        : s_(text), t_(t), serverVersion_(serverVersion) {
        tsql_ = t == dbSqlServer || t == dbSybASE || t == dbSybASA;
        pg_ = t == dbPostgre || t == dbRedshift || t == dbGreenplum;
        mysql_ = t == dbMySql;
        db2_ = t == dbDB2;
        sqlite_ = t == dbSqlite;
        procedural_ = pg_ || t == dbOracle;
        flags_ = SqlDialectFlags(t);
        // Without a batch delimiter only the T-SQL kinds keep the text whole (they split only at
        // batch delimiter lines); every other kind ends statements at ";".
        origDelim_ = Trim(delim).empty() && !tsql_ ? std::wstring(L";") : std::wstring(Trim(delim));
    }

    TScriptSplit Run() {
        for (;;) {
            Reset(origDelim_);
            if (delim_.empty()) {
                Emit(0, s_.size(), true);
                break;
            }
            if (!Pass()) break;
            fellBack_ = fellBack_ || endFallback_;
            origDelim_ = L";"; // the batch delimiter never came: ";" ends the statements
        }
        TScriptSplit r;
        r.stmts = std::move(out_);
        r.comments = std::move(comments_);
        r.delim = delim_;
        r.fellBack = fellBack_;
        r.tailBegin = tailBegin_;
        r.tailDelim = tailDelim_;
        r.settled = delimMet_ || directive_ || delim_ == L";" || tsql_ || procedural_;
        return r;
    }

private:
    void Reset(const std::wstring& delim) {
        SetDelim(delim);
        db2Plsql_ = false;
        ApplyRules();
        out_.clear();
        comments_.clear();
        quoting_ = TSessionQuoting(t_);
        start_ = 0;
        lineBlank_ = true;
        linePos_ = 0;
        line_ = 0;
        delimMet_ = directive_ = beginSeen_ = false;
        ClearStatement();
    }

    // One pass; true when the scan must start again with ";".
    bool Pass() {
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
                int repeat = 1;
                if ((lineDelim_ && MatchAloneOnLine(i, delim_, after, tsql_ ? &repeat : nullptr)) ||
                    (oracle_ && MatchAloneOnLine(i, L"/", after, nullptr))) {
                    delimMet_ = true;
                    EndStatement(i, after, false, repeat);
                    i = after;
                    continue;
                }
            }
            if (mysql_ && atLineStart && (!hasCode_ || MustRestart()) && MatchWordAt(i, L"delimiter")) {
                if (RestartForDirective()) return true;
                i = DelimiterCommand(i + 9);
                continue;
            }
            // The MySQL client drops a line that starts with "--" before a statement, whatever follows
            // the dashes ("---- note"), where the server would read "---" as no comment.
            if (mysql_ && atLineStart && !hasCode_ && MatchText(i, L"--")) {
                size_t e = i;
                while (e < n && s_[e] != L'\n') ++e;
                comments_.push_back({i, e, LineOf(i)});
                i = start_ = e;
                continue;
            }
            if (db2_ && atLineStart && !hasCode_ && MatchText(i, L"--#set") && MatchWordAt(i + 7, L"terminator") &&
                IsBlank(s_[i + 6])) {
                if (RestartForDirective()) return true;
                i = DelimiterCommand(i + 17);
                continue;
            }
            // DB2's client switch between its own rules and the PL/SQL ones ("SET SQLCOMPAT PLSQL",
            // "SET SQLCOMPAT DB2"): a client command, never sent to the server.
            size_t compatEnd = 0;
            bool compatPlsql = false;
            if (db2_ && atLineStart && (!hasCode_ || MustRestart()) && SqlCompatAt(i, compatPlsql, compatEnd)) {
                if (MustRestart()) return true;
                db2Plsql_ = compatPlsql;
                ApplyRules();
                i = start_ = compatEnd;
                continue;
            }
            // Constructs that never split.
            const wchar_t* after = nullptr;
            if (IsOpener(c)) {
                TSqlSpan span = SqlSpanAt(base + i, end, i ? s_[i - 1] : 0, Flags(), &after);
                // U&'...' never takes backslash escapes, whatever standard_conforming_strings says.
                if (span == ssStringLit && pg_ && SqlIsUnicodeQuote(base + i, base))
                    after = SqlSkipString(base + i, end, false);
                if (span != ssNone) {
                    // MySQL's executable comments ("/*!40101 SET NAMES utf8mb4 */") are code, as
                    // the client sends them; one newer than the server stays a comment.
                    unsigned ver = 0;
                    if (span == ssBlockComment && mysql_ && SqlIsExecutableComment(base + i, end, &ver) &&
                        (serverVersion_ == 0 || ver <= serverVersion_))
                        span = ssNone;
                    if (span == ssNone) {
                        hasCode_ = true;
                        ExecutableCode(i, size_t(after - base));
                    } else if (span != ssLineComment && span != ssBlockComment) {
                        hasCode_ = true;
                        if (span == ssStringLit) StringValue(i, size_t(after - base));
                    } else
                        comments_.push_back({i, size_t(after - base), LineOf(i)});
                    i = size_t(after - base);
                    continue;
                }
            }
            const bool codeBefore = hasCode_;
            hasCode_ = true;
            if (c == L';' && pkgEnd_) { // the ";" after a package's last END is part of it
                EndStatement(i + 1, i + 1, true);
                ++i;
                continue;
            }
            if (!lineDelim_ && MatchText(i, delim_) && SymbolDelimEnds()) {
                hasCode_ = codeBefore; // a piece of only comments before it is no statement
                delimMet_ = true;
                EndStatement(i, i + delim_.size(), delim_ == L";");
                i += delim_.size();
                if (copyResume_) { // past the data lines of a COPY ... FROM STDIN
                    i = start_ = copyResume_;
                    copyResume_ = 0;
                    lineBlank_ = true;
                }
                continue;
            }
            if (oracle_ && c == L';' && !plsql_) { // SQL*Plus ends a SQL statement at ";" whatever the delimiter
                EndStatement(i, i + 1, true);
                ++i;
                continue;
            }
            if (SqlIsWordStart(c) || IsAlnum(c)) {
                size_t j = i + 1;
                while (j < n && SqlWordGoesOn(s_[j], Flags()) && !(!lineDelim_ && MatchText(j, delim_))) ++j;
                Word(s_.substr(i, j - i), i);
                i = j;
                continue;
            }
            if (pg_) {
                if (c == L'(')
                    ++parenDepth_;
                else if (c == L')' && parenDepth_ > 0)
                    --parenDepth_;
            }
            if (mysql_) quoting_.Punct(c);
            ++i;
        }
        tailBegin_ = start_;
        tailDelim_ = delim_;
        EndStatement(n, n);
        // A batch delimiter that never came, where nothing else could end a statement.
        return endFallback_ = !tsql_ && !procedural_ && delim_ != L";" && !delimMet_ && !directive_ && !beginSeen_ &&
                              !(db2_ && delim_ == L"@");
    }

    // The code of an executable comment [b, e) ("/*!40101 SET sql_mode = 'ANSI_QUOTES' */"), read
    // as the statement's own: its words and literals, so a mode it sets holds after it.
    void ExecutableCode(size_t b, size_t e) {
        size_t i = b + 2;
        if (i < e && s_[i] == L'M') ++i;
        ++i; // "!"
        while (i < e && s_[i] >= L'0' && s_[i] <= L'9') ++i;
        if (e >= i + 2 && s_[e - 2] == L'*' && s_[e - 1] == L'/') e -= 2;
        const wchar_t* const base = s_.data();
        while (i < e) {
            const wchar_t c = s_[i];
            if (IsBlank(c)) {
                ++i;
                continue;
            }
            const wchar_t* after = nullptr;
            if (IsOpener(c)) {
                const TSqlSpan span = SqlSpanAt(base + i, base + e, s_[i - 1], Flags(), &after);
                if (span != ssNone) {
                    if (span == ssStringLit) StringValue(i, size_t(after - base));
                    i = size_t(after - base);
                    continue;
                }
            }
            if (SqlIsWordStart(c) || IsAlnum(c)) {
                size_t j = i + 1;
                while (j < e && SqlWordGoesOn(s_[j], Flags())) ++j;
                Word(s_.substr(i, j - i), i);
                i = j;
                continue;
            }
            quoting_.Punct(c);
            ++i;
        }
    }

    // A directive met while the batch delimiter the caller set has not been met: start again
    // with ";", taking the directive when the new pass meets it.
    bool RestartForDirective() {
        directive_ = true;
        return MustRestart();
    }
    bool MustRestart() const { return !delimMet_ && delim_ == origDelim_ && delim_ != L";"; }

    // Oracle's rules (PL/SQL blocks ended by "/" alone on a line, SQL statements by ";") hold for
    // Oracle and for DB2 in its PL/SQL mode.
    void ApplyRules() {
        oracle_ = (t_ == dbOracle || db2Plsql_) && (delim_ == L";" || delim_ == L"/");
        procedural_ = pg_ || t_ == dbOracle || db2Plsql_;
    }

    // "SET SQLCOMPAT word" at i, ended by the delimiter, ";" or the line's end: plsql := the word
    // is PLSQL; after := just past it.
    bool SqlCompatAt(size_t i, bool& plsql, size_t& after) const {
        if (!MatchWordAt(i, L"set")) return false;
        size_t j = i + 3;
        while (j < s_.size() && (s_[j] == L' ' || s_[j] == L'\t')) ++j;
        if (!MatchWordAt(j, L"sqlcompat")) return false;
        j += 9;
        while (j < s_.size() && (s_[j] == L' ' || s_[j] == L'\t')) ++j;
        size_t k = j;
        while (k < s_.size() && IsAlnum(s_[k])) ++k;
        if (k == j) return false;
        plsql = EqWord(s_.substr(j, k - j), L"plsql");
        while (k < s_.size() && (s_[k] == L' ' || s_[k] == L'\t')) ++k;
        if (MatchText(k, delim_))
            k += delim_.size();
        else if (k < s_.size() && s_[k] == L';')
            ++k;
        else if (k < s_.size() && s_[k] != L'\r' && s_[k] != L'\n')
            return false;
        after = k;
        return true;
    }

    std::wstring_view s_;
    TDbType t_;
    unsigned serverVersion_ = 0;
    std::wstring delim_;
    bool lineDelim_ = false; // the delimiter counts only alone on its line
    unsigned flags_ = 0;
    TSessionQuoting quoting_{dbOracle};
    unsigned Flags() const { return quoting_.Flags(flags_); }
    bool pg_ = false, mysql_ = false, oracle_ = false, tsql_ = false, db2_ = false, sqlite_ = false,
         procedural_ = false;
    bool db2Plsql_ = false; // DB2 after SET SQLCOMPAT PLSQL
    std::wstring origDelim_;
    size_t tailBegin_ = 0;
    bool endFallback_ = false, fellBack_ = false;
    std::wstring tailDelim_;
    std::vector<TScriptStmt> out_;
    std::vector<TScriptComment> comments_;
    bool delimMet_ = false, directive_ = false, beginSeen_ = false;

    // Statement state.
    size_t start_ = 0;
    bool hasCode_ = false;  // something other than blanks and comments since start_
    bool lineBlank_ = true; // only blanks since the last line break
    size_t words_ = 0;
    wchar_t firstWords_[4] = {}; // PostgreSQL: first letters of create / or / replace / function
    int parenDepth_ = 0, beginDepth_ = 0;
    bool plsql_ = false;     // Oracle: a PL/SQL block, ended only by "/"
    bool oraCreate_ = false; // Oracle: CREATE [OR REPLACE] ... seen, kind word pending
    TStmtKind kind_ = skOther;
    bool firstSet_ = false;
    size_t routinePos_ = 0;
    int createWords_ = 0; // words after CREATE / ALTER while the object kind is pending; -1 done
    bool pkg_ = false;    // Oracle: a PACKAGE [BODY] statement
    int pkgDepth_ = 0;    // its BEGIN / CASE ... END nesting
    bool pkgRoutine_ = false, pkgRoutineIs_ = false; // a routine head pending its BEGIN
    bool pkgEnd_ = false;                            // its last END met: the next ";" ends it
    bool afterEnd_ = false;                          // the word before was END
    int copyWords_ = 0;                              // PostgreSQL: 1 COPY, 2 its FROM, 3 FROM STDIN
    size_t copyResume_ = 0; // where the text goes on after the data lines of the COPY just ended
    // Line counting moves forwards only, so the whole script is counted once.
    size_t linePos_ = 0;
    int line_ = 0;
    int LineOf(size_t pos) {
        if (pos >= linePos_)
            line_ += int(std::count(s_.begin() + std::ptrdiff_t(linePos_), s_.begin() + std::ptrdiff_t(pos), L'\n'));
        else // a statement's start after the comments inside it
            line_ -= int(std::count(s_.begin() + std::ptrdiff_t(pos), s_.begin() + std::ptrdiff_t(linePos_), L'\n'));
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
    // d at i with nothing but blanks after it on its line; after := the line's end. With
    // repeat, one word may follow: its number (1 when it is none) is the repeat count.
    bool MatchAloneOnLine(size_t i, std::wstring_view d, size_t& after, int* repeat) const {
        if (!MatchText(i, d)) return false;
        size_t j = i + d.size();
        if (j < s_.size() && !IsBlank(s_[j])) return false;
        while (j < s_.size() && s_[j] != L'\n' && IsBlank(s_[j])) ++j;
        if (j < s_.size() && s_[j] != L'\n') {
            if (!repeat) return false;
            size_t k = j;
            long long v = 0;
            bool digits = true;
            while (k < s_.size() && !IsBlank(s_[k])) {
                digits = digits && s_[k] >= L'0' && s_[k] <= L'9';
                if (digits && v < 1000000) v = v * 10 + (s_[k] - L'0');
                ++k;
            }
            while (k < s_.size() && s_[k] != L'\n') {
                if (!IsBlank(s_[k])) return false;
                ++k;
            }
            *repeat = digits && v > 0 ? int(v) : 1;
            j = k;
        }
        after = j;
        return true;
    }

    bool SymbolDelimEnds() const {
        if (pg_ && delim_ == L";") return parenDepth_ == 0 && beginDepth_ == 0;
        if (sqlite_ && delim_ == L";") return beginDepth_ == 0;
        if (oracle_) return !plsql_;
        return true;
    }

    // A client directive ("DELIMITER x", DB2's "--#SET TERMINATOR x"; j just after its word)
    // sets x (up to the next blank) as the delimiter.
    size_t DelimiterCommand(size_t j) {
        while (j < s_.size() && (s_[j] == L' ' || s_[j] == L'\t')) ++j;
        size_t k = j;
        while (k < s_.size() && !IsBlank(s_[k])) ++k;
        if (k > j) SetDelim(s_.substr(j, k - j));
        while (k < s_.size() && s_[k] != L'\n') ++k;
        start_ = k;
        return k;
    }

    void Word(std::wstring_view w, size_t at) {
        const size_t idx = words_++;
        if (EqWord(w, L"begin")) beginSeen_ = true;
        KindWord(w, idx, at);
        if (pg_) PgWord(w, idx);
        quoting_.Word(w, idx);
        if (sqlite_ && kind_ == skTrigger) TriggerWord(w);
        if (oracle_ && pkg_) PackageWord(w);
        if (oracle_ && !plsql_) OracleWord(w, idx);
    }

    // The statement's kind from its first words:
    //   first word                   kind
    //   select, explain, with        skSelect (skSelectInto when INTO follows)
    //   insert update delete merge   the same
    //   declare, begin               skDeclare, skBegin
    //   exec, execute, call          skExec
    //   grant, deny, revoke          skGrant
    //   use; set schema              skUse
    //   create, alter                the object's kind when one of procedure, function, package
    //                                [body], type, trigger follows (after OR REPLACE and the
    //                                like), else skCreate
    void KindWord(std::wstring_view w, size_t idx, size_t at) {
        if (idx == 0) {
            struct Row {
                const wchar_t* word;
                TStmtKind kind;
            };
            static const Row rows[] = {
                {L"select", skSelect}, {L"explain", skSelect}, {L"with", skSelect},  {L"insert", skInsert},
                {L"update", skUpdate}, {L"delete", skDelete},  {L"merge", skMerge},  {L"declare", skDeclare},
                {L"begin", skBegin},   {L"exec", skExec},      {L"execute", skExec}, {L"call", skExec},
                {L"grant", skGrant},   {L"deny", skGrant},     {L"revoke", skGrant}, {L"use", skUse},
                {L"create", skCreate}, {L"alter", skCreate},
            };
            kind_ = skOther;
            firstSet_ = EqWord(w, L"set");
            for (const Row& r : rows)
                if (EqWord(w, r.word)) kind_ = r.kind;
            if (t_ == dbTeradata && EqWord(w, L"replace")) kind_ = skCreate; // REPLACE PROCEDURE ...
            createWords_ = kind_ == skCreate ? 0 : -1;
            return;
        }
        if (idx == 1 && firstSet_ && EqWord(w, L"schema")) kind_ = skUse;
        if (kind_ == skSelect && EqWord(w, L"into")) kind_ = skSelectInto;
        if (kind_ == skSelect && EqWord(w, L"from")) kind_ = skSelect, createWords_ = -1;
        if (createWords_ < 0) return;
        struct Row {
            const wchar_t* word;
            TStmtKind kind;
        };
        static const Row objects[] = {{L"procedure", skProcedure},
                                      {L"function", skFunction},
                                      {L"package", skPackage},
                                      {L"type", skType},
                                      {L"trigger", skTrigger}};
        if (kind_ == skPackage) {
            if (EqWord(w, L"body")) kind_ = skBody;
            createWords_ = -1;
            return;
        }
        for (const Row& r : objects)
            if (EqWord(w, r.word)) {
                kind_ = r.kind;
                if (kind_ == skProcedure || kind_ == skFunction) routinePos_ = at;
                if (kind_ != skPackage) createWords_ = -1;
                if (kind_ == skPackage && oracle_) pkg_ = true;
                return;
            }
        static const wchar_t* const skip[] = {L"or",         L"replace", L"editionable", L"noneditionable",
                                              L"editioning", L"and",     L"resolve",     L"compile",
                                              L"noforce",    L"force",   L"definer",     L"temp",
                                              L"temporary",  L"global",  L"constraint",  L"aggregate"};
        for (const wchar_t* k : skip)
            if (EqWord(w, k)) return;
        if (++createWords_ > 3) createWords_ = -1;
    }

    // SQLite: a trigger's body runs from BEGIN to its END, its statements ended by ";" (CASE ...
    // END inside them nests).
    void TriggerWord(std::wstring_view w) {
        if (EqWord(w, L"begin") || (beginDepth_ > 0 && EqWord(w, L"case")))
            ++beginDepth_;
        else if (EqWord(w, L"end") && beginDepth_ > 0)
            --beginDepth_;
    }

    // Oracle packages: BEGIN and CASE open, END closes (END IF, END LOOP close nothing); a
    // routine's BEGIN follows its IS or AS; the BEGIN of the package's own initialisation is no
    // block, and an END at the top level is the package's last.
    void PackageWord(std::wstring_view w) {
        const bool wasEnd = afterEnd_;
        afterEnd_ = false;
        if (wasEnd && (EqWord(w, L"if") || EqWord(w, L"loop") || EqWord(w, L"while") || EqWord(w, L"repeat"))) {
            if (pkgEnd_)
                pkgEnd_ = false;
            else
                ++pkgDepth_;
            return;
        }
        if (wasEnd && EqWord(w, L"case")) return;
        if (EqWord(w, L"procedure") || EqWord(w, L"function")) {
            if (pkgDepth_ == 0) pkgRoutine_ = true, pkgRoutineIs_ = false;
        } else if (EqWord(w, L"is") || EqWord(w, L"as")) {
            if (pkgRoutine_) pkgRoutineIs_ = true;
        } else if (EqWord(w, L"begin")) {
            if (pkgDepth_ > 0 || pkgRoutineIs_) ++pkgDepth_;
            pkgRoutine_ = pkgRoutineIs_ = false;
        } else if (EqWord(w, L"case")) {
            if (pkgDepth_ > 0) ++pkgDepth_;
        } else if (EqWord(w, L"end")) {
            afterEnd_ = true;
            if (pkgDepth_ > 0)
                --pkgDepth_;
            else
                pkgEnd_ = true;
        }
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
        if (idx == 0)
            copyWords_ = EqWord(w, L"copy") ? 1 : 0;
        else if (copyWords_ == 1 && EqWord(w, L"from"))
            copyWords_ = 2;
        else if (copyWords_ == 2)
            copyWords_ = EqWord(w, L"stdin") || EqWord(w, L"stdout") ? 3 : 1; // the server reads STDOUT as STDIN
    }

    // A string literal [b, e) of the statement: a SET's value.
    void StringValue(size_t b, size_t e) {
        if (e >= b + 2) quoting_.StringValue(s_.substr(b + 1, e - b - 2));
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

    void EndStatement(size_t stmtEnd, size_t next, bool atSemicolon = false, int repeat = 1) {
        const size_t before = out_.size();
        Emit(start_, stmtEnd, hasCode_);
        if (out_.size() > before) {
            TScriptStmt& st = out_.back();
            st.repeat = repeat;
            st.kind = kind_;
            st.routinePos = routinePos_;
            st.atSemicolon = atSemicolon;
            st.flags = Flags();
            if (copyWords_ == 3) CopyData(st, next);
        }
        quoting_.End();
        start_ = next;
        ClearStatement();
        lineBlank_ = next >= s_.size() || s_[next] == L'\n' || lineBlank_;
    }

    // The data of a COPY ... FROM STDIN: from the line after the statement's end to the line
    // holding only "\." (psql's end of data), or to the end of the text.
    void CopyData(TScriptStmt& st, size_t next) {
        size_t b = next;
        while (b < s_.size() && s_[b] != L'\n') ++b;
        if (b < s_.size()) ++b;
        size_t lineStart = b, e = s_.size(), resume = s_.size();
        while (lineStart < s_.size()) {
            size_t lineEnd = lineStart;
            while (lineEnd < s_.size() && s_[lineEnd] != L'\n') ++lineEnd;
            size_t k = lineEnd;
            if (k > lineStart && s_[k - 1] == L'\r') --k;
            if (k - lineStart == 2 && s_[lineStart] == L'\\' && s_[lineStart + 1] == L'.') {
                e = lineStart;
                resume = lineEnd;
                break;
            }
            lineStart = lineEnd + 1;
        }
        if (resume == s_.size() && Trim(s_.substr(b)).empty()) return; // no data lines: the user is asked
        st.hasData = true;
        st.dataBegin = b;
        st.dataEnd = std::max(b, e);
        copyResume_ = std::max(resume, next);
    }

    void ClearStatement() {
        hasCode_ = false;
        kind_ = skOther;
        routinePos_ = 0;
        createWords_ = -1;
        pkg_ = pkgRoutine_ = pkgRoutineIs_ = pkgEnd_ = afterEnd_ = false;
        pkgDepth_ = 0;
        words_ = 0;
        std::fill(std::begin(firstWords_), std::end(firstWords_), L'\0');
        parenDepth_ = beginDepth_ = 0;
        plsql_ = oraCreate_ = false;
        copyWords_ = 0;
    }
};

} // namespace

std::vector<TScriptStmt> SplitSqlScript(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim,
                                        unsigned serverVersion) {
    return TSplitter(script, dbType, batchDelim, serverVersion).Run().stmts;
}

TScriptSplit SplitSqlScriptFull(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim,
                                unsigned serverVersion) {
    return TSplitter(script, dbType, batchDelim, serverVersion).Run();
}

} // namespace qv
