/*
 * Moves bytes for the stream classes: the memory streams copy from or to a buffer at FPos, while
 * the file stream passes its calls to the C library's FILE functions. CopyFrom and Bytes are built
 * only on the virtual Read, Write, Seek and Size, so they work for each kind of stream. A
 * TStringStream is filled as UTF-8 through the inherited Write and decoded again by DataString.
 * Reading and writing share one position, so a caller that has written and wants to read has to
 * seek back first.
 */
#include "script/ScriptStreams.h"

#include <cstring>

#include "foundation/MyFileIO.h"
#include "script/ScriptValue.h"

namespace qv {

// A zero count rewinds source and takes its whole size; any other count starts at the source's
// current position. This stream is written at its own position, which is not reset.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    uint8_t buf[65536];
    int64_t done = 0;
    while (done < count) {
        // Pieces are limited to the buffer: 150000 bytes go as 65536, 65536 and 18928. A source
        // that runs dry ends the loop early and the result is smaller than count.
        int64_t want = std::min<int64_t>(count - done, int64_t(sizeof buf));
        int64_t got = source.Read(buf, want);
        if (got <= 0) break;
        Write(buf, got);
        done += got;
    }
    return done;
}

std::vector<uint8_t> TStream::Bytes() {
    int64_t keep = Position();
    SetPosition(0);
    std::vector<uint8_t> r(std::size_t(std::max<int64_t>(0, Size())));
    int64_t got = r.empty() ? 0 : Read(r.data(), int64_t(r.size()));
    // A read that delivers less than Size announced shortens the result, so no padding zeros are
    // returned.
    r.resize(std::size_t(std::max<int64_t>(0, got)));
    SetPosition(keep);
    return r;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || FPos >= int64_t(FData.size())) return 0;
    int64_t n = std::min<int64_t>(count, int64_t(FData.size()) - FPos);
    std::memcpy(buffer, FData.data() + FPos, std::size_t(n));
    FPos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing inside the data overwrites it; only a write past the end grows it. After a seek
    // beyond the end the gap is filled with zeros: size 4, position 10 and 2 bytes written give
    // size 12 with bytes 4 to 9 zero.
    if (FPos + count > int64_t(FData.size())) FData.resize(std::size_t(FPos + count));
    std::memcpy(FData.data() + FPos, buffer, std::size_t(count));
    FPos += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TOrigin origin) {
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? FPos + offset : int64_t(FData.size()) + offset;
    if (p < 0) p = 0;
    FPos = p;
    return FPos;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) size = 0;
    FData.resize(std::size_t(size));
    if (FPos > size) FPos = size;
}

bool TMemoryStream::LoadFromFile(const std::wstring& name) {
    std::string bytes;
    // A failed load returns before FData is touched, so the old content and position stay.
    if (!LoadFileBytes(name, bytes)) return false;
    FData.assign(bytes.begin(), bytes.end());
    FPos = 0;
    return true;
}

bool TMemoryStream::SaveToFile(const std::wstring& name) const {
    return SaveFileBytes(name, std::string(FData.begin(), FData.end()));
}

int64_t TReadMemStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || FPos >= FSize) return 0;
    int64_t n = std::min<int64_t>(count, FSize - FPos);
    std::memcpy(buffer, FData + FPos, std::size_t(n));
    FPos += n;
    return n;
}

int64_t TReadMemStream::Seek(int64_t offset, TOrigin origin) {
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? FPos + offset : FSize + offset;
    if (p < 0) p = 0;
    FPos = p;
    return FPos;
}

TFileStream::TFileStream(const std::wstring& name, unsigned mode) {
    // fmCreate has to be tested first: its low two bits are 0 and would otherwise read as
    // fmOpenRead.
    const char* cm = (mode & 0xFF00) == fmCreate ? "w+b" : (mode & 3) == fmOpenRead ? "rb" : "r+b";
    FFile = OpenFileW(name, cm);
    if (!FFile) throw fs::EScriptError(L"Cannot open file \"" + name + L"\"", L"EFOpenError");
}

TFileStream::~TFileStream() {
    if (FFile) std::fclose(FFile);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return int64_t(std::fread(buffer, 1, std::size_t(count), FFile));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return int64_t(std::fwrite(buffer, 1, std::size_t(count), FFile));
}

int64_t TFileStream::Seek(int64_t offset, TOrigin origin) {
    std::fseek(FFile, long(offset), origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END);
    return int64_t(std::ftell(FFile));
}

int64_t TFileStream::Size() const {
    long keep = std::ftell(FFile);
    std::fseek(FFile, 0, SEEK_END);
    long size = std::ftell(FFile);
    std::fseek(FFile, keep, SEEK_SET);
    return size;
}

void TFileStream::SetSize(int64_t size) {
    // only growing is possible portably: zero bytes are written up to the size
    int64_t cur = Size();
    if (size <= cur) return;
    long keep = std::ftell(FFile);
    std::fseek(FFile, 0, SEEK_END);
    std::vector<uint8_t> zeros(std::size_t(size - cur), 0);
    std::fwrite(zeros.data(), 1, zeros.size(), FFile);
    std::fseek(FFile, keep, SEEK_SET);
}

TStringStream::TStringStream(const std::wstring& text) {
    std::string u = fs::ToUtf8(fs::ToU(text));
    Write(u.data(), int64_t(u.size()));
    // Writing left the position at the end; the rewind lets the first Read start at the text.
    SetPosition(0);
}

std::wstring TStringStream::DataString() {
    const std::vector<uint8_t>& d = Data();
    return fs::FromU(fs::Utf8ToU(std::string_view(reinterpret_cast<const char*>(d.data()), d.size())));
}

} // namespace qv
