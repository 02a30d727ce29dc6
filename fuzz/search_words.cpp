// The code repository's search words: the keys the light bulb collects from the text before the
// caret and the pane's match expression, run against a real full-text repository (through our
// engine library, under the sanitizers): Auto mode never makes an expression the engine refuses.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/SQLiteTable3.h"
#include "aids/coderepo/SearchWords.h"
#include "foundation/TextCodec.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {
TSQLiteDatabase* Repo() {
    static std::unique_ptr<TSQLiteDatabase> db = [] {
        if (LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)) != 0) std::abort();
        const auto file =
            std::filesystem::temp_directory_path() / ("qv_fuzz_repo_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file);
        auto d = std::make_unique<TSQLiteDatabase>(file.string());
        d->ExecSQL(kCodeRepoCreateSql);
        d->ExecSQL(
            "INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES('a', '20260101 000000', "
            "'select a OR b NEAR c from orders_detail where x = 1')");
        return d;
    }();
    return db.get();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    std::vector<std::wstring> lines;
    size_t b = 0;
    for (size_t e; (e = text.find(L'\n', b)) != std::wstring::npos && lines.size() < 64; b = e + 1)
        lines.push_back(text.substr(b, e - b));
    lines.push_back(text.substr(b));
    TBulbKeyOptions opt;
    opt.split = choice & 1;
    const TBulbKeys k = CollectKeys(lines, int(lines.back().size()), wchar_t(choice), choice & 2, opt,
                                    [](const std::wstring& w) { return w.size() > 1; });
    const std::wstring match = MakeMatchText(text, true);
    try {
        for (const std::wstring* m : {&match, &k.keys})
            if (!m->empty())
                (void)Repo()->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?",
                                            {EncodeUtf8(*m)});
    } catch (const ESQLiteException& e) {
        std::abort(); // Auto mode's expression and the bulb's keys always parse
    }
    return 0;
}

} // namespace qv
