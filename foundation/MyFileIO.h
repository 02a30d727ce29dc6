// File access of the whole system: 8-bit text files line by line in the three modes it
// needs, whole files of lines or bytes, a whole file read as text by its byte-order mark,
// and a whole text written with a chosen file time (optionally deleted when the process
// ends: temporary scripts handed to other programs). Text files are in the ANSI code page
// unless a routine says otherwise. Failures come back as false or an empty result.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// Floating-point days since 30 December 1899, local time (as in SysSeams.h).
using TDateTime = double;

// An I/O error on a text file after it was opened.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file-open mode of reads: access in the low bits, sharing in bits 4-6 (the Win32
// share rules; ignored where the platform has none).
enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
};
// How OpenTextFile opens.
enum TTextOpenHow : int { tohRead = 0, tohCreate = 1, tohAppend = 2 };

// A text-file variable: 8-bit lines, written with CR LF, read up to CR, LF or CR LF.
class TTextFile {
public:
    TTextFile() = default;
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    bool IsOpen() const { return FFile != nullptr; }
    // The next line without its break; false at the end of the file.
    bool ReadLine(std::string& line);
    bool Eof();
    // Throw EInOutError when the bytes cannot be written (disk full, closed file).
    void Write(const std::string& bytes);
    void WriteLine(const std::string& bytes);
    // Flushes and closes; throws EInOutError when the flush fails. Nothing when not open.
    void Close();

private:
    friend bool OpenTextFile(TTextFile& f, const std::wstring& name, unsigned mode, int how);
    std::FILE* FFile = nullptr;
    std::wstring FName;
};

// how: tohRead, tohCreate (create or overwrite), tohAppend (must exist). mode is the
// file-open mode (sharing) for the open. False for an empty name or when it cannot open.
bool OpenTextFile(TTextFile& f, const std::wstring& name, unsigned mode, int how);
bool OpenTextRead(TTextFile& f, const std::wstring& name, unsigned mode = fmShareDenyNone);
bool OpenTextWrite(TTextFile& f, const std::wstring& name, unsigned mode = fmShareDenyNone);
bool OpenTextAppend(TTextFile& f, const std::wstring& name, unsigned mode = fmShareDenyNone);

// Appends every line (ANSI) to lines; elements already there stay.
bool LoadLines(const std::wstring& name, std::vector<std::wstring>& lines);
// Creates or overwrites the file with one line per element.
bool SaveLines(const std::wstring& name, const std::vector<std::wstring>& lines);
// Appends every line of source to target (created when missing), then one empty line.
bool AppendFileLines(const std::wstring& source, const std::wstring& target);
// The whole file as raw bytes (others may read while it is open).
bool LoadFileBytes(const std::wstring& name, std::string& bytes);
// The whole file as text: FF FE UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8, else ANSI.
// An odd byte left at the end of UTF-16 is ignored. False (text emptied) when unreadable.
bool LoadFileText(const std::wstring& name, std::wstring& text);
// For the system's own files (temporary scripts handed to other programs): clears a read-only
// attribute, replaces the file whole with the ANSI bytes of text (WriteUserFile), sets
// creation/access/write time to time when it is not 0; true when every byte was written. With
// deleteAtExit the file is deleted when the process ends. A file the user chose is written with
// WriteUserText (foundation/UserFile.h), which keeps its protection and every character.
bool SaveFileText(const std::wstring& name, const std::wstring& text, bool deleteAtExit = false, TDateTime time = 0);
// Replaces the file whole with bytes as they are (WriteUserFile: a read-only file is refused,
// a failure leaves the old file); true when all were written.
bool SaveFileBytes(const std::wstring& name, const std::string& bytes);
// Registers a file for DeleteFilesAtExit (a temporary file handed to another program).
void DeleteFileAtExit(const std::wstring& name);
// Deletes every file registered by SaveFileText, ignoring failures; runs at process end.
void DeleteFilesAtExit();

// Sets the times of an existing file from a local date-time. The portable one sets the
// last-access and last-write times; Windows installs one that sets the creation time too
// (InstallMyFileIOWin32, foundation/win/MyShellApi.h). nullptr restores the portable one.
using TSetFileTimesProc = bool (*)(const std::wstring& name, TDateTime localTime);
void SetFileTimesProc(TSetFileTimesProc proc);
bool SetFileTimesLocal(const std::wstring& name, TDateTime localTime);

// Opens a file by its wide name with a C mode ("rb", "wb", "ab"); nullptr when it cannot.
std::FILE* OpenFileW(const std::wstring& name, const char* cmode, unsigned shareMode = fmShareDenyNone);

} // namespace qv
