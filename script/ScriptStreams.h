// Byte streams as scripts and the extension layer use them: a memory stream, a read-only
// stream over bytes it neither copies nor frees (a window into a mapped file), a file stream
// and a string stream. Reads past the end return fewer bytes; nothing here throws except a
// file that cannot be opened (EScriptError "Cannot open file ...").
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/MyList.h"

namespace qv {

class TStream : public TObject {
public:
    enum TOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t size) = 0;
    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t p) { Seek(p, soBeginning); }
    // Copies count bytes (0: all from the start) from source; returns how many.
    int64_t CopyFrom(TStream& source, int64_t count);
    // The whole content.
    std::vector<uint8_t> Bytes();
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TOrigin origin) override;
    int64_t Size() const override { return int64_t(FData.size()); }
    void SetSize(int64_t size) override;
    void Clear() {
        FData.clear();
        FPos = 0;
    }
    const std::vector<uint8_t>& Data() const { return FData; }
    bool LoadFromFile(const std::wstring& name);
    bool SaveToFile(const std::wstring& name) const;

private:
    std::vector<uint8_t> FData;
    int64_t FPos = 0;
};

// Read-only over memory it does not own; writes and size changes do nothing.
class TReadMemStream : public TStream {
public:
    TReadMemStream(const void* data, int64_t size) : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TOrigin origin) override;
    int64_t Size() const override { return FSize; }
    void SetSize(int64_t) override {}
    const uint8_t* Memory() const { return FData; }

private:
    const uint8_t* FData;
    int64_t FSize;
    int64_t FPos = 0;
};

class TFileStream : public TStream {
public:
    enum : unsigned { fmCreate = 0xFF00, fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };
    TFileStream(const std::wstring& name, unsigned mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;

private:
    std::FILE* FFile = nullptr;
};

// A memory stream whose bytes are text (UTF-8) as DataString.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const std::wstring& text);
    std::wstring DataString();
};

} // namespace qv
