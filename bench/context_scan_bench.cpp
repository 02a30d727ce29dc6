// Tokens per second of the adapter's forward and backward token scanners, of the SQL token
// cursor, and of the comment test over a generated 10 MB script.
// Usage: bench_context_scan [megabytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "db/sql/dbUtils.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A script of declarations, queries, comments and strings; lines of about lineLen characters.
std::wstring Script(size_t chars, size_t lineLen) {
    // The fragments are joined in this fixed order, over and over, so the same arguments give the
    // same text on each run and the timings can be compared.
    static const wchar_t* parts[] = {L"DECLARE @v",
                                     L" int; ",
                                     L"SELECT a.col1, b.[col 2], 'it''s', 1.5e+3 ",
                                     L"FROM dbo.orders a ",
                                     L"JOIN customers b ON a.id = b.id ",
                                     L"/* block comment */ ",
                                     L"WHERE a.x >= @v AND b.y <> 'z' ",
                                     L"-- trailing note",
                                     L"UPDATE t SET c = c || 'x' ",
                                     L"GROUP BY a.col1 ORDER BY 1; "};
    std::wstring s;
    // The loop stops at the first size that reaches chars, so the text overshoots by at most one
    // fragment, a number and a line break. The extra 256 characters cover that without a
    // reallocation.
    s.reserve(chars + 256);
    // n numbers the declarations, giving @v0, @v1 and so on, so that each DECLARE adds a new
    // variable name to the scope.
    size_t lineStart = 0, n = 0, i = 0;
    while (s.size() < chars) {
        const wchar_t* p = parts[i++ % (sizeof parts / sizeof *parts)];
        // i has already moved on in the line above, so continue goes to the next fragment and
        // cannot loop on this one.
        if (p[0] == L'-' && lineLen > 200) continue; // long lines carry no line comments
        if (p[0] == L'D')
            s += p, s += std::to_wstring(n++);
        else
            s += p;
        // A line comment runs to the end of its line, so the break has to follow it at once, or
        // the next fragments would become comment text. Other lines are measured after the append
        // and may run past lineLen by part of a fragment.
        if (s.size() - lineStart >= lineLen || p[0] == L'-') {
            s += L"\r\n";
            lineStart = s.size();
        }
    }
    return s;
}

void Report(const char* what, long long tokens, double secs, size_t chars) {
    // Both rates divide by the same time; chars * 2 turns UTF-16 units into bytes.
    std::printf("%-34s %10lld tokens %8.3f s %12.0f tokens/s %8.1f MB/s\n", what, tokens, secs, tokens / secs,
                chars * 2 / 1e6 / secs);
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    double mb = argc > 1 ? std::atof(argv[1]) : 10.0;
    // With the default of 10 this gives 5,000,000 characters.
    size_t chars = size_t(mb * 1e6 / 2); // UTF-16 code units: 2 bytes each
    std::printf("script: %.1f MB (%zu characters)\n", mb, chars);

    {
        std::wstring text = Script(chars, 80);
        TMemEditCtrl ec(text, 0);
        ec.hideComm = true;
        ec.IsSepar = IsSeparSql;
        TEditToken t;
        long long n = 0;
        auto a = Clock::now();
        t.pos = TEditPos{0, 0, 0, 0};
        while (ec.GetTokenR(t, 1)) {
            ++n;
            // A token with a width is left at its end. An empty one would keep the position where
            // it is and the loop would not end, so it moves on by one: a start and end of 10 give
            // 11.
            int next = t.pos.sPos < t.pos.ePos ? t.pos.ePos : t.pos.sPos + 1;
            t.pos.sPos = t.pos.ePos = next;
        }
        auto b = Clock::now();
        Report("adapter GetTokenR (forward)", n, Seconds(a, b), text.size());

        n = 0;
        ec.ResetLine();
        int end = int(text.size());
        // The backward scan starts with an empty range at the end of the text, its line number
        // given for both ends.
        t.pos = TEditPos{end, ec.GetLineNum(end), end, ec.GetLineNum(end)};
        a = Clock::now();
        for (;;) {
            // The search begins one character left of the last token's start. A result to the
            // right of place means that no progress was made, and it ends the loop just as a
            // failed call does.
            int place = t.pos.sPos - 1;
            t.pos.sPos = place;
            if (!ec.GetTokenL(t, 1) || t.pos.sPos > place) break;
            ++n;
        }
        b = Clock::now();
        Report("adapter GetTokenL (backward)", n, Seconds(a, b), text.size());

        n = 0;
        TToken k;
        k.Init(text.c_str(), dbSqlServer);
        a = Clock::now();
        while (k.Next() != ttEof) ++n;
        b = Clock::now();
        Report("TToken.Next (forward)", n, Seconds(a, b), text.size());

        n = 0;
        // The cursor used for the forward run is put on the terminating null with no token length,
        // so that Prev starts from the end. The start of the text is passed on each call as the
        // limit.
        k.p = text.c_str() + text.size();
        k.len = 0;
        a = Clock::now();
        while (k.Prev(text.c_str()) != ttEof) ++n;
        b = Clock::now();
        Report("TToken.Prev (backward)", n, Seconds(a, b), text.size());
    }

    {
        // The comment test scans at most 10000 lines: 10 MB in long lines, caret at the end.
        std::wstring text = Script(chars, chars / 9000 + 1);
        // Lines have at least chars / 9000 + 1 characters, 556 for 5,000,000, which keeps the text
        // below 9000 lines and so within the scan's limit.
        auto* mem = new TMemEditCtrl(text, int(text.size()));
        TEditManager em(mem);
        em.dbType = dbSqlServer;
        long long n = 0;
        TEditToken t;
        // The position -1 lies before the first character, so the counting walk takes in the whole
        // text. It runs before the clock is started, and its n serves as the token count for the
        // three IsComment reports below.
        t.pos = TEditPos{-1, 0, -1, 0};
        while (em.GetKwR(t, kwNone, false, false) != kwNone) ++n; // the tokens the scan visits
        TMyStringList vars;
        bool grant = false;
        auto a = Clock::now();
        int r = em.IsComment(nullptr, grant, vars, 0);
        auto b = Clock::now();
        std::printf("(%d lines, result %d, %d declarations in scope)\n", em.ec->GetLineCount(), r, vars.count());
        Report("IsComment mode 0 (caret at end)", n, Seconds(a, b), text.size());
        {
            // The same test without the kept state: what keeping it costs the first walk.
            TEditManager cold(new TMemEditCtrl(text, int(text.size())));
            cold.dbType = dbSqlServer;
            // This must be set before the first IsComment call, because that call is the one being
            // compared.
            cold.keepScanState = false;
            TMyStringList v2;
            bool g2 = false;
            a = Clock::now();
            cold.IsComment(nullptr, g2, v2, 0);
            b = Clock::now();
            Report("IsComment mode 0, no kept state", n, Seconds(a, b), text.size());
        }
        // em has already answered the mode 0 test on this text, so this is a second call on the
        // same manager. It gets a list of its own and leaves vars as it was.
        TMyStringList unused;
        a = Clock::now();
        em.IsComment(nullptr, grant, unused, 1);
        b = Clock::now();
        Report("IsComment mode 1 (whole text)", n, Seconds(a, b), text.size());
    }
    return 0;
}
