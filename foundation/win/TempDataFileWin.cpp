// Win32 side of the temporary data file: GetTempFileName, then the file opened anew for
// reading and writing, not shared; a read-only file mapping of the whole file and one view.
#include <windows.h>

#include <algorithm>

#include "foundation/TempDataFile.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

namespace {

class TWinDataFile final : public ITempDataFile {
public:
    TWinDataFile(HANDLE h, std::wstring path) : h_(h), path_(std::move(path)) {}
    ~TWinDataFile() override {
        Unmap();
        ::CloseHandle(h_);
        ::DeleteFileW(path_.c_str());
    }
    TWinDataFile(const TWinDataFile&) = delete;
    TWinDataFile& operator=(const TWinDataFile&) = delete;

    const std::wstring& Path() const override { return path_; }
    bool Append(const void* data, size_t bytes) override {
        Unmap();
        const char* p = static_cast<const char*>(data);
        while (bytes > 0) {
            const DWORD chunk = bytes > 0x40000000 ? 0x40000000 : DWORD(bytes);
            OVERLAPPED ov{};
            ov.Offset = DWORD(uint64_t(size_) & 0xFFFFFFFF);
            ov.OffsetHigh = DWORD(uint64_t(size_) >> 32);
            DWORD done = 0;
            if (!::WriteFile(h_, p, chunk, &done, &ov) || done == 0) return false;
            p += done;
            bytes -= done;
            size_ += done;
        }
        return true;
    }
    int64_t Size() const override { return size_; }
    bool ReadAt(int64_t offset, void* dest, size_t bytes) override {
        char* p = static_cast<char*>(dest);
        while (bytes > 0) {
            const DWORD chunk = bytes > 0x40000000 ? 0x40000000 : DWORD(bytes);
            OVERLAPPED ov{};
            ov.Offset = DWORD(uint64_t(offset) & 0xFFFFFFFF);
            ov.OffsetHigh = DWORD(uint64_t(offset) >> 32);
            DWORD done = 0;
            if (!::ReadFile(h_, p, chunk, &done, &ov) || done == 0) return false;
            p += done;
            bytes -= done;
            offset += done;
        }
        return true;
    }
    const uint8_t* Map() override {
        if (view_) return view_;
        if (size_ <= 0) return nullptr;
        map_ = ::CreateFileMappingW(h_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!map_) return nullptr;
        view_ = static_cast<const uint8_t*>(::MapViewOfFile(map_, FILE_MAP_READ, 0, 0, 0));
        if (!view_) {
            ::CloseHandle(map_);
            map_ = nullptr;
        }
        return view_;
    }
    void Release(int64_t offset, size_t bytes) override {
        if (!view_ || offset < 0 || offset >= size_) return;
        // VirtualUnlock on pages that are not locked takes them out of the working set; the
        // view stays, and a later touch reads them in again. Its failure for that reason
        // (ERROR_NOT_LOCKED) is the expected answer.
        const size_t n = size_t(std::min<int64_t>(int64_t(bytes), size_ - offset));
        ::VirtualUnlock(const_cast<uint8_t*>(view_) + offset, n);
    }
    void Unmap() override {
        if (view_) ::UnmapViewOfFile(view_);
        if (map_) ::CloseHandle(map_);
        view_ = nullptr;
        map_ = nullptr;
    }

private:
    HANDLE h_;
    std::wstring path_;
    int64_t size_ = 0;
    HANDLE map_ = nullptr;
    const uint8_t* view_ = nullptr;
};

} // namespace

std::unique_ptr<ITempDataFile> NewTempDataFile(const std::wstring& prefix) {
    const std::wstring path = GetTempFile(prefix);
    if (path.empty()) return nullptr;
    // GetTempFileName made the file; it is opened anew, truncated and held exclusively.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ::DeleteFileW(path.c_str());
        return nullptr;
    }
    return std::make_unique<TWinDataFile>(h, path);
}

TTempDataFileFactory& TempDataFileFactory() {
    static TTempDataFileFactory factory = &NewTempDataFile;
    return factory;
}

} // namespace qv
