// A temporary data file that a result set moves its rows to once it grows large: created anew
// under the temporary folder, written only at its end, read by offset, and mapped read-only
// as a whole when the system allows. The file is deleted when the object goes. Implemented
// with POSIX calls in TempDataFilePosix.cpp and with Win32 in win/TempDataFileWin.cpp; tests
// replace the factory (TempDataFileFactory, defined beside each implementation) to make
// creation, writes or mapping fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class ITempDataFile {
public:
    virtual ~ITempDataFile() = default; // unmaps, closes and deletes the file
    virtual const std::wstring& Path() const = 0;
    // Appends bytes at the end of the file; false when not all of them were written (the file
    // size then tells what stands).
    virtual bool Append(const void* data, size_t bytes) = 0;
    virtual int64_t Size() const = 0;
    // Reads bytes at offset; false when fewer than that many could be read.
    virtual bool ReadAt(int64_t offset, void* dest, size_t bytes) = 0;
    // A read-only view of the whole file (valid until Unmap or the next Append); nullptr when
    // it cannot be mapped (also for an empty file).
    virtual const uint8_t* Map() = 0;
    virtual void Unmap() = 0;
    // Tells the system that the view's pages in [offset, offset + bytes) are not needed now:
    // they leave the process's resident set, the view stays valid and reads them again from
    // the file when touched. Nothing without a view.
    virtual void Release(int64_t offset, size_t bytes) = 0;
};

// A new temporary file named with the prefix (Windows: GetTempFileName's first three
// characters), opened for reading and writing, not shared, created empty; null on failure.
std::unique_ptr<ITempDataFile> NewTempDataFile(const std::wstring& prefix);

using TTempDataFileFactory = std::unique_ptr<ITempDataFile> (*)(const std::wstring& prefix);
// The factory every store uses; NewTempDataFile unless a test put another in place.
TTempDataFileFactory& TempDataFileFactory();

} // namespace qv
