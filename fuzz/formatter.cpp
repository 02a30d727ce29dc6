// The formatter and the script splitter over any text and kind: neither fails, the splitter's
// statements lie inside the text in order, the formatter changes only blanks and the case of
// letters (nothing of the text is lost or added), and a second run over its own text changes
// nothing.
#include <cstdlib>

#include "db/sql/ScriptSplit.h"
#include "foundation/TextRules.h"
#include "fuzz/FuzzInput.h"
#include "refactor/FormatRules.h"
#include "refactor/SqlFormatter.h"

namespace qv {

namespace {

// The text without its blanks, its letters upper-cased.
std::wstring Ink(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s)
        if (!IsBlank(c)) r += TextUpper(c);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    const TDbType db = TDbType((choice & 0x7F) % kDbTypeCount);
    const TScriptSplit split = SplitSqlScriptFull(text, db, choice & 1 ? L"GO" : L"");
    size_t last = 0;
    for (const TScriptStmt& s : split.stmts) {
        if (s.begin > s.end || s.end > text.size() || s.begin < last) std::abort();
        if (s.hasData && (s.dataBegin > s.dataEnd || s.dataEnd > text.size())) std::abort();
        last = s.end;
    }
    static std::unique_ptr<TFormatRules> rules[kDbTypeCount];
    if (!rules[db]) rules[db] = std::make_unique<TFormatRules>(FactoryRuleTexts(db), nullptr);
    TFormatOptions o;
    o.dbType = db;
    o.maxLineLen = choice & 2 ? 40 : 80;
    TFormatRun run;
    run.plBody = choice & 4;
    const std::wstring once = FormatSqlText(text, *rules[db], o, nullptr, run);
    if (Ink(once) != Ink(text)) std::abort();
    if (FormatSqlText(once, *rules[db], o, nullptr, run) != once) std::abort();
    return 0;
}

} // namespace qv
