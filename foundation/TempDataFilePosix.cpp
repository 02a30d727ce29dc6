// POSIX side of the temporary data file: mkstemp in $TMPDIR (or /tmp), pwrite at the end,
// pread by offset and one read-only mmap of the whole file.
#ifndef _WIN32
#include "foundation/TempDataFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/TextCodec.h"

namespace qv {

namespace {

class TPosixDataFile final : public ITempDataFile {
public:
    TPosixDataFile(int fd, std::string path8) : fd_(fd), path8_(std::move(path8)), path_(DecodeUtf8(path8_)) {}
    ~TPosixDataFile() override {
        Unmap();
        ::close(fd_);
        ::unlink(path8_.c_str());
    }
    TPosixDataFile(const TPosixDataFile&) = delete;
    TPosixDataFile& operator=(const TPosixDataFile&) = delete;

    const std::wstring& Path() const override { return path_; }
    bool Append(const void* data, size_t bytes) override {
        Unmap();
        const char* p = static_cast<const char*>(data);
        while (bytes > 0) {
            const ssize_t n = ::pwrite(fd_, p, bytes, off_t(size_));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            bytes -= size_t(n);
            size_ += n;
        }
        return true;
    }
    int64_t Size() const override { return size_; }
    bool ReadAt(int64_t offset, void* dest, size_t bytes) override {
        char* p = static_cast<char*>(dest);
        while (bytes > 0) {
            const ssize_t n = ::pread(fd_, p, bytes, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            bytes -= size_t(n);
            offset += n;
        }
        return true;
    }
    const uint8_t* Map() override {
        if (view_) return view_;
        if (size_ <= 0) return nullptr;
        void* v = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_SHARED, fd_, 0);
        if (v == MAP_FAILED) return nullptr;
        view_ = static_cast<const uint8_t*>(v);
        viewSize_ = size_t(size_);
        return view_;
    }
    void Release(int64_t offset, size_t bytes) override {
        if (!view_ || offset < 0 || size_t(offset) >= viewSize_) return;
        // Whole pages only; MADV_DONTNEED on a shared read-only file view drops the page
        // table entries, never the data (the page cache keeps it, the file holds it).
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        size_t from = (size_t(offset) + page - 1) / page * page;
        const size_t to = std::min(viewSize_, size_t(offset) + bytes) / page * page;
        if (to > from) ::madvise(const_cast<uint8_t*>(view_) + from, to - from, MADV_DONTNEED);
    }
    void Unmap() override {
        if (view_) ::munmap(const_cast<uint8_t*>(view_), viewSize_);
        view_ = nullptr;
        viewSize_ = 0;
    }

private:
    int fd_;
    std::string path8_;
    std::wstring path_;
    int64_t size_ = 0;
    const uint8_t* view_ = nullptr;
    size_t viewSize_ = 0;
};

} // namespace

std::unique_ptr<ITempDataFile> NewTempDataFile(const std::wstring& prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/" + EncodeUtf8(prefix) + "XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // created new, mode 0600: the user's alone
    if (fd < 0) return nullptr;
    return std::make_unique<TPosixDataFile>(fd, tmpl);
}

TTempDataFileFactory& TempDataFileFactory() {
    static TTempDataFileFactory factory = &NewTempDataFile;
    return factory;
}

} // namespace qv
#endif
