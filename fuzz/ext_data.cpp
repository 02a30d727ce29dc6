// The extensions data file: any bytes are read or refused with a script error, never read
// outside the file; what was read writes a file that reads back to the same bytes.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "extensions/ExtData.h"
#include "fuzz/FuzzInput.h"
#include "script/ScriptValue.h"

namespace qv {

namespace {

// The fuzzer's bytes, copied to a block of exactly their size so a read past them is seen.
class TBytesView : public IFileView {
public:
    TBytesView(const uint8_t* p, size_t n) : FData(new uint8_t[n ? n : 1]), FSize(n) {
        if (n) std::memcpy(FData.get(), p, n);
    }
    const uint8_t* Data() const override { return FData.get(); }
    std::size_t Size() const override { return FSize; }

private:
    std::unique_ptr<uint8_t[]> FData;
    std::size_t FSize;
};

const uint8_t* gData = nullptr;
size_t gSize = 0;

bool Read(std::vector<std::unique_ptr<TUnitInfo>>& units, std::vector<std::unique_ptr<TResourceInfo>>& res,
          std::unique_ptr<IFileView>& view) {
    try {
        view = ReadExtData(L"qvDbMgmt.sep", units, res);
        return true;
    } catch (const fs::EScriptError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opener = (SetFileViewOpener([](const std::wstring&) -> std::unique_ptr<IFileView> {
                                    return std::make_unique<TBytesView>(gData, gSize);
                                }),
                                true);
    (void)opener;
    gData = data;
    gSize = size;
    std::vector<std::unique_ptr<TUnitInfo>> units;
    std::vector<std::unique_ptr<TResourceInfo>> res;
    std::unique_ptr<IFileView> view;
    if (!Read(units, res, view)) return 0;
    for (const auto& u : units)
        for (TStream* s : {u->CodeIL.get(), u->EventsIL.get(), u->FormBin.get()})
            if (s) s->Bytes();
    for (const auto& r : res)
        if (r->Data) r->Data->Bytes();
    const std::vector<uint8_t> once = WriteExtData(units, res);
    gData = once.data();
    gSize = once.size();
    std::vector<std::unique_ptr<TUnitInfo>> units2;
    std::vector<std::unique_ptr<TResourceInfo>> res2;
    std::unique_ptr<IFileView> view2;
    if (!Read(units2, res2, view2)) std::abort(); // what was written must read
    if (units2.size() != units.size() || res2.size() != res.size()) std::abort();
    if (WriteExtData(units2, res2) != once) std::abort();
    return 0;
}

} // namespace qv
