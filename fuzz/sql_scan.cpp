// The SQL scanners over arbitrary text: the token cursor forwards to the end and back to the
// start, the editor's token reads left and right of a caret, and the comment test in every
// mode, for every database kind.
#include <cstdlib>

#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "db/sql/dbUtils.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const TDbType db = TDbType(in.Byte() % kDbTypeCount);
    const uint16_t at = uint16_t(in.Byte() | (in.Byte() << 8));
    std::wstring text = TFuzzInput::Text(in.RestBytes(), choice & 0x80);
    const size_t n = text.size();
    text.push_back(0);

    // Forwards: every token lies inside the text and the cursor always moves.
    TToken t;
    t.Init(text.c_str(), db);
    size_t steps = 0;
    while (t.Next() != ttEof) {
        if (t.p < text.c_str() || t.pEnd() > text.c_str() + n) std::abort();
        if (++steps > n + 1) std::abort();
        (void)t.Text();
    }
    // Backwards from the end to the start.
    steps = 0;
    while (t.Prev(text.c_str()) != ttEof) {
        if (t.p < text.c_str() || t.pEnd() > text.c_str() + n) std::abort();
        if (++steps > n + 1) std::abort();
    }
    const wchar_t* p = text.c_str();
    TToken tok;
    while (GetToken(p, tok, GetDelimChar(db), (choice & 2) != 0, (choice & 4) != 0) != ttEof)
        if (p > text.c_str() + n) std::abort();

    text.pop_back();
    const int caret = n ? int(at % (n + 1)) : 0;
    try {
        TMemEditCtrl ec(text, caret);
        TEditToken et;
        et.pos = TEditPos{caret, ec.GetLineNum(caret), caret, ec.GetLineNum(caret)};
        (void)((choice & 8) ? ec.GetTokenL(et, choice & 16 ? '"' : 0) : ec.GetTokenR(et, choice & 16 ? '"' : 0));

        TEditManager em(new TMemEditCtrl(text, caret));
        em.dbType = db;
        TMyStringList vars;
        bool isGrant = false;
        const int mode = (choice >> 5) & 3;
        TEditPos pos = static_cast<TMemEditCtrl*>(em.ec)->GetCurSel();
        em.IsComment(mode == 0 || mode == 1 ? nullptr : &pos, isGrant, vars, mode);
    } catch (const std::exception&) {}
    return 0;
}

} // namespace qv
