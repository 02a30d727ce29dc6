// The one way a file the user owns is written: exports and scripts, texts and documents saved
// from a Save dialog, formatted files, the settings and lists kept beside them, and the files
// handed to other programs. Every such write keeps these promises:
//   - the bytes go to a temporary file of this write's own beside the target ("<name>.<tag>.qvtmp",
//     created new, never shared with another writer of any process), are flushed to the disk,
//     and the temporary file then replaces the target in one step: a reader sees the old file or
//     the new one, never half of either;
//   - a read-only target (or a folder) is refused; its protection is never lifted;
//   - text that its chosen code page cannot hold is refused before anything is written: never a
//     '?' or a best-fit letter in place of a character;
//   - whatever fails, and a write abandoned (a cancelled or failed export), leaves the earlier
//     file as it was and removes the temporary file.
// Errors come back as one sentence for the user that names the file and the cause (empty:
// written). Nothing here throws. A new target gets the platform's default permissions; an
// existing one keeps its own (POSIX mode bits).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

// How a text becomes a file's bytes. codePage: 0 the system's ANSI code page, 1200 UTF-16
// little-endian, 1201 UTF-16 big-endian, 65001 UTF-8, any other that code page. mark: a Unicode
// file starts with its byte-order mark (ignored for 8-bit code pages).
struct TFileCoding {
    int codePage = 65001;
    bool mark = true;
};
// UTF-8 with its byte-order mark: every character kept, and every reader of ours takes it as UTF-8.
inline constexpr TFileCoding kUtf8File{65001, true};

// The file's bytes of text in coding (text as it stands: line breaks are not changed). Empty when
// every character fits; else the reason, and bytes is left empty.
std::wstring EncodeFileText(const std::wstring& text, TFileCoding coding, std::string& bytes);
// True when the code page is one of the Unicode ones (1200, 1201, 65001), which hold any text.
bool IsUnicodeCodePage(int codePage) noexcept;

// Replaces (or creates) fileName with bytes. Empty on success, else what failed.
std::wstring WriteUserFile(const std::wstring& fileName, std::string_view bytes);
// The same with text encoded in coding; a text the code page cannot hold is refused.
std::wstring WriteUserText(const std::wstring& fileName, const std::wstring& text, TFileCoding coding = kUtf8File);

// A file written in pieces (an export, a script): Open makes the temporary file, File is its
// stream (opened "w+b": the writer may read back and cut), Commit puts it over the target, and
// Abandon, or the destructor without Commit, removes it and leaves the target as it was.
class TUserFileWriter {
public:
    TUserFileWriter() = default;
    ~TUserFileWriter() { Abandon(); }
    TUserFileWriter(const TUserFileWriter&) = delete;
    TUserFileWriter& operator=(const TUserFileWriter&) = delete;

    // Empty when the temporary file is open; else why not (a read-only target is refused here,
    // before any row is written). An open file of this writer is abandoned first.
    std::wstring Open(const std::wstring& fileName);
    std::FILE* File() const noexcept { return file_; }
    bool IsOpen() const noexcept { return file_ != nullptr; }
    const std::wstring& FileName() const noexcept { return target_; }
    // Flushes, closes and replaces the target. Empty on success; else what failed, the target
    // untouched and the temporary file removed. Nothing to commit (not open): an error too.
    std::wstring Commit();
    // Closes and removes the temporary file; nothing when not open.
    void Abandon() noexcept;

private:
    std::FILE* file_ = nullptr;
    std::wstring target_, temp_;
};

// A new empty file of its own in the temporary folder, "<prefix><tag><ext>" (ext with its dot),
// for files handed to other programs: created exclusively, so no other run or process shares
// it. Empty when none could be made (error then says why).
std::wstring NewTempFile(const std::wstring& prefix, const std::wstring& ext, std::wstring& error);

} // namespace qv
