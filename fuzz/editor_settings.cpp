// The tabbed editor's settings file: any bytes read without a fault; what was read is written
// as a file that reads to the same keys, and the memo's, the print set-up's and the lists'
// values read from it store and read back the same.
#include <cstdlib>

#include "editors/EditorSettings.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    TEditorSettings s;
    s.Parse(in.RestBytes());
    const std::string text = s.Text();
    TEditorSettings again;
    again.Parse(text);
    if (again.Text() != text) std::abort();

    const TMemoSettings memo = LoadMemoSettings(s);
    TPrintSetup print;
    LoadPrintSetup(s, print);
    const std::vector<std::wstring> mru = s.GetList(L"MRU"), finds = s.GetTexts(L"SyntFindDialog.EncHistory");
    TEditorSettings stored;
    StoreMemoSettings(memo, stored);
    StorePrintSetup(print, stored);
    stored.SetList(L"MRU", mru);
    stored.SetTexts(L"SyntFindDialog.EncHistory", finds);
    TEditorSettings back;
    back.Parse(stored.Text());
    if (!(LoadMemoSettings(back) == memo)) std::abort();
    TPrintSetup printBack;
    LoadPrintSetup(back, printBack);
    if (!(printBack == print)) std::abort();
    if (back.GetList(L"MRU") != mru || back.GetTexts(L"SyntFindDialog.EncHistory") != finds) std::abort();
    return 0;
}

} // namespace qv
