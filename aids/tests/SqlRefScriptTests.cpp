// The servers' own test scripts, from the Debian source packages that the dependency build
// fetches (build/deps/src): the statement at a keyword is found in most real statements. A
// missing source tree fails the test, as a missing server would.

#include "aids/SqlRefMatch.h"
#include "aids/SqlRefRule.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace qv {
namespace {

namespace fs = std::filesystem;
const fs::path kRoot = (fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "..").lexically_normal();

fs::path FindDir(const fs::path& under, const std::string& prefix, const fs::path& rest) {
    std::error_code ec;
    for (const auto& pkg : fs::directory_iterator(under, ec)) {
        if (pkg.path().filename().string().rfind(prefix, 0) != 0 || !pkg.is_directory()) continue;
        for (const auto& ver : fs::directory_iterator(pkg.path(), ec))
            if (ver.is_directory() && fs::is_directory(ver.path() / rest)) return ver.path() / rest;
    }
    return {};
}

std::vector<fs::path> Files(const fs::path& dir, const std::string& ext, size_t max) {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ext) out.push_back(f.path());
    std::sort(out.begin(), out.end());
    if (out.size() > max) out.resize(max);
    return out;
}

// Statements of a script: text up to a ";" that ends a line, comment lines left out.
std::vector<std::wstring> Statements(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wstring cur;
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find(L'\n', i);
        if (e == std::wstring::npos) e = text.size();
        std::wstring line = text.substr(i, e - i);
        i = e + 1;
        const size_t first = line.find_first_not_of(L" \t\r");
        if (first == std::wstring::npos || line.compare(first, 2, L"--") == 0 || line[first] == L'#' ||
            line[first] == L'\\')
            continue;
        cur += line + L"\n";
        const size_t last = line.find_last_not_of(L" \t\r");
        if (line[last] == L';') {
            out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

// The SQL inside the execsql { ... } blocks of a Tcl test script.
std::vector<std::wstring> TclStatements(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t at = 0;
    while ((at = text.find(L"execsql {", at)) != std::wstring::npos) {
        const size_t e = text.find(L'}', at);
        if (e == std::wstring::npos) break;
        for (std::wstring& s : Statements(text.substr(at + 9, e - at - 9) + L";\n")) out.push_back(s);
        at = e;
    }
    return out;
}

struct TScriptRun {
    int tried = 0, found = 0;
};

// The caret goes after the statement's second word that the grammar knows as a keyword.
TScriptRun Run(TRules& rules, const std::vector<std::wstring>& stmts, size_t max) {
    static const wchar_t* const starts[] = {L"select", L"insert", L"update", L"delete", L"create", L"alter",
                                            L"drop",   L"grant",  L"revoke", L"begin",  L"commit", L"with"};
    TScriptRun r;
    for (const std::wstring& s : stmts) {
        if (size_t(r.tried) >= max) break;
        const size_t b = s.find_first_not_of(L" \t\r\n");
        bool ok = false;
        for (const wchar_t* w : starts) ok = ok || StartsAsciiText(s.substr(b), w);
        if (!ok || s.size() > 4000) continue;
        // Second keyword: scan words after the first.
        int caret = -1, words = 0;
        for (size_t i = b; i < s.size() && caret < 0;) {
            if (!iswalpha(s[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && (iswalnum(s[j]) || s[j] == L'_')) ++j;
            const std::wstring w = AsciiUpperStr(s.substr(i, j - i));
            const TRNode* n = rules.list[1].FindNode(w);
            if (n && n->code == rcKeyword && (i == 0 || s[i - 1] != L'.') && (j >= s.size() || s[j] != L'.') &&
                ++words == 2)
                caret = int(j);
            i = j;
        }
        if (caret < 0) continue;
        TMemEditCtrl ec(s, caret);
        TEditRefReader rd(ec, &rules);
        ++r.tried;
        r.found += !FindCaretRules(rd).statements.empty();
    }
    return r;
}

TRules& Dialect(const char* name) {
    static std::map<std::string, std::unique_ptr<TRules>> cache;
    auto& r = cache[name];
    if (!r) r = TRules::CreateFromBNF(0, L"t", (kRoot / "data" / "sqlref" / name).wstring());
    return *r;
}

void Check(const char* dialect, const std::vector<std::wstring>& stmts, double atLeast) {
    const TScriptRun r = Run(Dialect(dialect), stmts, 600);
    ASSERT_GE(r.tried, 100) << dialect << ": too few statements read";
    const double rate = double(r.found) / r.tried;
    ::testing::Test::RecordProperty(std::string(dialect) + "_rate", std::to_string(rate));
    EXPECT_GE(rate, atLeast) << dialect << ": " << r.found << " of " << r.tried;
    std::printf("%s: statement found at the caret in %d of %d script statements\n", dialect, r.found, r.tried);
}

// Where scripts/deps.sh keeps its sources: QV_DEPS_ROOT when the libraries are built outside the tree.
const fs::path kSrc = [] {
    const char* root = std::getenv("QV_DEPS_ROOT");
    return (root && *root ? fs::path(root) : kRoot / "build" / "deps") / "src";
}();

TEST(SqlRefScripts, TheStatementAtAKeywordInTheServersOwnTests) {
    struct Case {
        const char* dialect;
        const char* package; // source package folder under build/deps/src
        const char* scripts; // folder of the test scripts in its tree
        const char* ext;
        size_t files;
        bool tcl; // SQL inside execsql { } blocks
    } cases[] = {
        {"postgresql", "postgresql", "src/test/regress/sql", ".sql", 40, false},
        {"mariadb", "mariadb", "mysql-test/main", ".test", 60, false},
        {"sqlite", "sqlite3", "test", ".test", 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect);
        const fs::path dir = FindDir(kSrc, c.package, c.scripts);
        ASSERT_FALSE(dir.empty()) << "no " << c.package << " source tree under " << kSrc;
        std::vector<std::wstring> stmts;
        for (const fs::path& f : Files(dir, c.ext, c.files))
            for (std::wstring& st : c.tcl ? TclStatements(ReadFileUtf8(f)) : Statements(ReadFileUtf8(f)))
                stmts.push_back(std::move(st));
        Check(c.dialect, stmts, 0.6);
    }
}

} // namespace
} // namespace qv
