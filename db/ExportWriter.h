// The text sink of every export and script: a file or an in-memory stream that encodes text
// into one code page, starts Unicode files with a byte-order mark, can roll back what was
// written since a remembered point and gives the written text back. Callers that want a string
// write into a memory writer (code page 1200) and read GetText.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/UserFile.h"

namespace qv {

// The operations in their fixed order. Code pages: 0 the system ANSI code page, 1200 UTF-16
// little-endian, 1201 UTF-16 big-endian, 65001 UTF-8, any other that Windows code page.
class IExportWriter {
public:
    virtual ~IExportWriter() = default;
    // Unicode writer: converted from the system code page and written as WriteWideStr;
    // otherwise the bytes unchanged.
    virtual void WriteStr(const std::string& s) = 0;
    // Unicode writer: the bytes taken as system-code-page text (WriteStr); otherwise unchanged.
    virtual void WriteBuf(const void* data, size_t bytes) = 0;
    // 1200 the units as they are, 1201 each unit swapped (s is not changed), 65001 UTF-8,
    // others converted to the code page. A character the code page cannot hold throws
    // EExportFileError (nothing of s written): an export never puts '?' in place of data.
    virtual void WriteWideStr(const std::wstring& s) = 0;
    virtual void WriteWideBuf(const char16_t* units, size_t count) = 0;
    virtual void WriteWideBuf(const wchar_t* units, size_t count) = 0;
    // CR LF count times; nothing for count <= 0.
    virtual void NewLine(int count) = 0;
    // Remembers the stream size; RestoreSize cuts the stream back to it (the mark stays).
    virtual void SaveSize() = 0;
    virtual void RestoreSize() = 0;
    // Drops the current stream (a file not committed leaves its earlier file as it was); a
    // non-empty name starts a new version of that file (beside it, WriteUserFile's way) and
    // writes the code page's mark, an empty one gives a memory stream without a mark. Throws
    // EExportFileError when the file cannot be made (a read-only one is refused); the writer
    // then has no stream and every write throws too.
    virtual void Open(const std::wstring& fileName) = 0;
    // Puts the written file in place of the earlier one; throws EExportFileError (the earlier
    // file kept) when it cannot. Nothing for a memory stream. A file writer dropped without
    // Commit, a failed or cancelled export, leaves the earlier file as it was.
    virtual void Commit() = 0;
    virtual bool IsUnicode() = 0; // 1200, 1201 or 65001
    // What was written after the mark, as system-code-page text / as UTF-16. Writing may go on.
    virtual std::string GetAnsiText() = 0;
    virtual std::wstring GetText() = 0;
};
using PExportWriter = std::shared_ptr<IExportWriter>;

class EExportFileError : public std::exception {
public:
    explicit EExportFileError(std::string msg) : msg_(std::move(msg)) {}
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    std::string msg_;
};

// The writer: straight into its stream, no buffering of its own. Reached through
// IExportWriter; shared-owned (MakeExportWriter), the stream dropped (not committed) when the
// last owner goes.
class TExportWriter final : public IExportWriter {
public:
    // Opens fileName (empty: memory); throws EExportFileError when the file cannot be created.
    TExportWriter(const std::wstring& fileName, int cp);
    ~TExportWriter() override;
    TExportWriter(const TExportWriter&) = delete;
    TExportWriter& operator=(const TExportWriter&) = delete;

    void WriteStr(const std::string& s) override;
    void WriteBuf(const void* data, size_t bytes) override;
    void WriteWideStr(const std::wstring& s) override;
    void WriteWideBuf(const char16_t* units, size_t count) override;
    void WriteWideBuf(const wchar_t* units, size_t count) override;
    void NewLine(int count) override;
    void SaveSize() override;
    void RestoreSize() override;
    void Open(const std::wstring& fileName) override;
    void Commit() override;
    bool IsUnicode() override;
    std::string GetAnsiText() override;
    std::wstring GetText() override;

    int CodePage() const noexcept { return cp; }
    int MarkSize() const noexcept { return sgn; } // bytes of the mark at the file start: 0, 2, 3

private:
    void Raw(const void* data, size_t bytes); // into the stream as it is
    int64_t StreamSize() const;
    std::string Body(); // the bytes after the mark

    int cp = 0;
    TUserFileWriter out_;       // the file's new version while it is written
    std::FILE* file_ = nullptr; // its stream, or null
    std::string mem_;           // the memory stream when there is no file
    bool hasStream_ = false;
    uint8_t sgn = 0;
    int64_t FSaveSize = 0;
};

// A writer over a file (fileName not empty) or memory (empty) in code page cp; throws
// EExportFileError when the file cannot be created.
PExportWriter MakeExportWriter(const std::wstring& fileName, int cp);

} // namespace qv
