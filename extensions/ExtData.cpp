#include "extensions/ExtData.h"

#include <algorithm>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "script/ScriptValue.h"

namespace qv {

using fs::EScriptError;

namespace {

class TMemView : public IFileView {
public:
    explicit TMemView(std::string b) : FBytes(std::move(b)) {}
    const uint8_t* Data() const override { return reinterpret_cast<const uint8_t*>(FBytes.data()); }
    std::size_t Size() const override { return FBytes.size(); }

private:
    std::string FBytes;
};

TFileViewOpener& Opener() {
    static TFileViewOpener o;
    return o;
}

[[noreturn]] void BadFormat() { throw EScriptError(L"Invalid extensions data file format."); }

class TIn {
public:
    TIn(const uint8_t* p, std::size_t n) : FP(p), FN(n) {}
    uint8_t U8() {
        if (FPos >= FN) BadFormat();
        return FP[FPos++];
    }
    uint16_t U16() {
        uint16_t a = U8();
        return uint16_t(a | (uint16_t(U8()) << 8));
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(U8()) << (8 * k);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= uint64_t(U8()) << (8 * k);
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    // A count of items that each take at least minBytes.
    uint32_t Count(std::size_t minBytes) {
        int32_t n = I32();
        if (n < 0 || (minBytes && std::size_t(n) > (FN - FPos) / minBytes)) BadFormat();
        return uint32_t(n);
    }
    std::wstring Str() {
        uint16_t n = U16();
        if (std::size_t(n) * 2 > FN - FPos) BadFormat();
        fs::TUStr s;
        s.reserve(n);
        for (uint16_t i = 0; i < n; ++i) s.push_back(fs::TChar(U16()));
        return fs::FromU(s);
    }
    std::size_t Pos() const { return FPos; }

private:
    const uint8_t* FP;
    std::size_t FN;
    std::size_t FPos = 0;
};

class TOut {
public:
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int k = 0; k < 4; ++k) U8(uint8_t(v >> (8 * k)));
    }
    void U64At(std::size_t at, uint64_t v) {
        for (int k = 0; k < 8; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * k));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void Str(const std::wstring& w) {
        fs::TUStr s = fs::ToU(w);
        if (s.size() > 65535)
            throw EScriptError(L"A text is too long for the extensions data file: " + w.substr(0, 64) + L"...");
        U16(uint16_t(s.size()));
        for (fs::TChar c : s) U16(uint16_t(c));
    }
};

template <class T>
int32_t IndexIn(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return int32_t(i);
    return -1;
}

} // namespace

void SetFileViewOpener(TFileViewOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<IFileView> OpenFileView(const std::wstring& path) {
    if (Opener()) return Opener()(path);
    std::string bytes;
    if (!LoadFileBytes(path, bytes)) throw EScriptError(L"Cannot open file \"" + path + L"\"", L"EFOpenError");
    return std::make_unique<TMemView>(std::move(bytes));
}

std::unique_ptr<IFileView> ReadExtData(const std::wstring& path, std::vector<std::unique_ptr<TUnitInfo>>& units,
                                       std::vector<std::unique_ptr<TResourceInfo>>& resources) {
    std::unique_ptr<IFileView> view = OpenFileView(path);
    const uint8_t* base = view->Data();
    const std::size_t size = view->Size();
    TIn in(base, size);
    if (in.U16() != kExtDataSignature) BadFormat();
    uint16_t version = in.U16();
    if (version == 0 || version > kExtDataVersion) throw EScriptError(L"Invalid extensions data file version.");
    uint32_t n = in.Count(19); // the smallest record: a version 1 one with empty strings
    if (n == 0) return view;
    std::size_t firstUnit = units.size();
    std::vector<std::vector<int32_t>> used(n), res(n);
    for (uint32_t i = 0; i < n; ++i) {
        auto u = std::make_unique<TUnitInfo>();
        u->UnitType = TScriptUnitType(in.U8());
        u->DbType = in.U8();
        u->DlgType = TScriptDlgType(in.U8());
        u->DbVerNum = in.U32();
        u->DbVer = VerToStr(u->DbVerNum);
        u->FileName = in.Str();
        u->ObjType = in.Str();
        u->PrnObjType = in.Str();
        u->CmdName = in.Str();
        uint32_t uc = in.Count(4);
        for (uint32_t k = 0; k < uc; ++k) used[i].push_back(in.I32());
        if (version >= 2) {
            uint32_t rc = in.Count(4);
            for (uint32_t k = 0; k < rc; ++k) res[i].push_back(in.I32());
        }
        u->Used = std::make_unique<std::vector<TUnitInfo*>>();
        u->Resources = std::make_unique<std::vector<TResourceInfo*>>();
        units.push_back(std::move(u));
    }
    uint32_t r = 0;
    std::size_t firstRes = resources.size();
    if (version >= 2) {
        r = in.Count(2);
        for (uint32_t k = 0; k < r; ++k) {
            auto ri = std::make_unique<TResourceInfo>();
            ri->FileName = in.Str();
            resources.push_back(std::move(ri));
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        TUnitInfo& u = *units[firstUnit + i];
        for (int32_t k : used[i]) {
            if (k < 0 || uint32_t(k) >= n)
                throw EScriptError(L"List index out of bounds (" + std::to_wstring(k) + L")", L"EListError");
            u.Used->push_back(units[firstUnit + std::size_t(k)].get());
        }
        for (int32_t k : res[i]) {
            if (k < 0 || uint32_t(k) >= r)
                throw EScriptError(L"List index out of bounds (" + std::to_wstring(k) + L")", L"EListError");
            u.Resources->push_back(resources[firstRes + std::size_t(k)].get());
        }
    }
    std::size_t blobs = std::size_t(3) * n + r;
    if (blobs > (size - in.Pos()) / 8) BadFormat();
    std::vector<uint64_t> table(blobs + 1);
    for (std::size_t k = 0; k < blobs; ++k) table[k] = in.U64();
    table[blobs] = size;
    // every blob lies inside the file, after the table, in order
    uint64_t prev = in.Pos();
    for (uint64_t t : table) {
        if (t < prev || t > size) BadFormat();
        prev = t;
    }
    auto blob = [&](std::size_t k) -> std::unique_ptr<TStream> {
        uint64_t len = table[k + 1] - table[k];
        if (len == 0) return nullptr;
        return std::make_unique<TReadMemStream>(base + table[k], int64_t(len));
    };
    std::size_t k = 0;
    for (uint32_t i = 0; i < n; ++i, k += 3) {
        TUnitInfo& u = *units[firstUnit + i];
        u.CodeIL = blob(k);
        u.EventsIL = blob(k + 1);
        u.FormBin = blob(k + 2);
    }
    for (uint32_t j = 0; j < r; ++j, ++k) resources[firstRes + j]->Data = blob(k);
    return view;
}

std::vector<uint8_t> WriteExtData(const std::vector<std::unique_ptr<TUnitInfo>>& units,
                                  const std::vector<std::unique_ptr<TResourceInfo>>& resources) {
    TOut o;
    o.U16(kExtDataSignature);
    o.U16(kExtDataVersion);
    o.I32(int32_t(units.size()));
    for (const auto& u : units) {
        o.U8(u->UnitType);
        o.U8(u->DbType);
        o.U8(u->DlgType);
        o.U32(u->DbVerNum);
        o.Str(u->FileName);
        o.Str(u->ObjType);
        o.Str(u->PrnObjType);
        o.Str(u->CmdName);
        o.I32(u->Used ? int32_t(u->Used->size()) : 0);
        if (u->Used)
            for (TUnitInfo* x : *u->Used) o.I32(IndexIn(units, x));
        o.I32(u->Resources ? int32_t(u->Resources->size()) : 0);
        if (u->Resources)
            for (TResourceInfo* x : *u->Resources) o.I32(IndexIn(resources, x));
    }
    o.I32(int32_t(resources.size()));
    for (const auto& r : resources) o.Str(r->FileName);
    std::size_t tableAt = o.b.size();
    o.b.resize(o.b.size() + 24 * units.size() + 8 * resources.size());
    std::size_t entry = tableAt;
    auto put = [&](TStream* s) {
        o.U64At(entry, uint64_t(o.b.size()));
        entry += 8;
        if (!s) return;
        std::vector<uint8_t> bytes = s->Bytes();
        o.b.insert(o.b.end(), bytes.begin(), bytes.end());
    };
    for (const auto& u : units) {
        put(u->CodeIL.get());
        put(u->EventsIL.get());
        put(u->FormBin.get());
    }
    for (const auto& r : resources) put(r->Data.get());
    return o.b;
}

} // namespace qv
