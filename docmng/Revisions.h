// The revision files of tracked documents: one snapshot of a tab's text each, kept in the user's
// history folder and shared by every host process of the user. A revision of the document F is
// named RevisionPrefix(F) + "yyyyMMdd_HHmmss" (local time of writing) + "_P" + the writing
// process id + "_" + its number (1 to 99999) + the extension of F; its text is UTF-16
// little-endian with a byte-order mark. The prefix hashes F's UTF-16 code units, so two paths that
// differ in any character (letter case included) have prefixes of their own; files named by the
// older prefix, which hashed F's ANSI bytes, are still found (LegacyRevisionPrefix) when that
// prefix is a different one, and so are names that end in the time of day without "_P".
//
// Folders end with their separator; paths are taken as they stand ("\" or "/" before the name).
// A process writes only files that carry its own id, and deletes only what it wrote itself.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The name part after the last "\" or "/".
std::wstring DocNamePart(const std::wstring& path);
// The extension of the name part with its dot; empty when none.
std::wstring DocExtension(const std::wstring& path);
// A never-saved document: its name part begins with "~".
bool IsNewFile(const std::wstring& fileName);

// 8 upper-case hex digits of MurmurHash2 over F's UTF-16LE bytes, "0_", the name part of F
// without extension and without the characters "*/:<>?\| , then "_".
std::wstring RevisionPrefix(const std::wstring& fileName);
// The same over F's ANSI bytes: the name older revisions were written under.
std::wstring LegacyRevisionPrefix(const std::wstring& fileName);
// prefix + "yyyyMMdd_HHmmss_P<pid>_<n>" + ext.
std::wstring RevisionFileName(const std::wstring& prefix, const std::tm& local, uint32_t pid, int n,
                              const std::wstring& ext);
// The revision number of a revision file's name (the digits after the last "_"); 0 when none.
int RevisionNumberOf(const std::wstring& revFile);
// The number the next revision takes after n: 1 after 99999 (and after 0).
int NextRevisionNumber(int n);

// The text of any text file: FF FE UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8, else ANSI. With
// limit > 0 at most that many bytes after the mark are read (an odd last byte of UTF-16 is
// dropped); truncated, when asked, tells whether the file's whole size exceeds limit. False when
// the file cannot be read.
bool ReadRevisionFile(const std::wstring& fileName, std::wstring& text, int limit = 0, bool* truncated = nullptr);
// Writes text as UTF-16LE with its mark through the one user-file writer (a temporary file
// beside it, then renamed). False on any failure; nothing half-written stays.
bool WriteRevisionFile(const std::wstring& fileName, const std::wstring& text);

// The files of folder whose names start with prefix (ignoring case) and end with ext (any when
// ext is empty), names only.
std::vector<std::wstring> ListRevisionFiles(const std::wstring& folder, const std::wstring& prefix,
                                            const std::wstring& ext);
// Seconds since the epoch of a file's last write; 0 when it does not exist.
int64_t FileWriteTime(const std::wstring& fileName);
bool DocFileExists(const std::wstring& fileName); // a file, not a folder

// Renames every revision of oldFile to the prefix and extension of newFile.
void RenameRevisions(const std::wstring& folder, const std::wstring& oldFile, const std::wstring& newFile);
// Deletes every revision of docFile.
void DeleteRevisions(const std::wstring& folder, const std::wstring& docFile);
// Deletes the ".sql" revision files older than days, except those of a document (the first 8
// characters of the name) that still has a newer one. now: seconds since the epoch.
void PurgeHistory(const std::wstring& folder, int days, int64_t now);

// One document file, or one revision file of a document, as the document lists show it.
struct TDocFileInfo {
    enum : uint8_t { stExists = 1, stNew = 2, stSaved = 4, stOpened = 8, stLocked = 16 };
    std::wstring dispName;
    std::wstring fileName;
    int64_t fileTime = 0;  // seconds since the epoch; 0 when the file does not exist
    uint32_t fileSize = 0; // low 32 bits; the Save Documents list keeps the text length here
    uint8_t status = 0;
    std::vector<std::unique_ptr<TDocFileInfo>> revisions; // newest first
    int selectId = 0; // -1 nothing, 0 the file itself, n the text of revisions[n - 1]
    std::wstring fileData;
    TDocFileInfo* parentDoc = nullptr;
    int revisionNum = 0;
    uint32_t processID = 0;
    std::vector<std::wstring> connInfo;

    explicit TDocFileInfo(const std::wstring& aFileName) { SetFileName(aFileName); }
    void SetFileName(const std::wstring& aFileName);
    // The revisions of fileName in folder (also those under the older prefix), newest first,
    // labelled "Revision <n>" with " (<pid>)" where two processes wrote the same number, or
    // "Revision <date time>" for the older names.
    void FindRevisions(const std::wstring& folder);
    int64_t LatestRevision() const;
    void LoadData();
};

} // namespace qv

namespace qv {

// What "Compare Script Revisions" offers to pick on both sides, as "caption=file" lines: the
// saved file first ("Saved File: " and its name part) when it exists, then the revisions, newest
// first. Empty when the document has neither: it has no history.
std::vector<std::wstring> ScriptRevisionLines(const TDocFileInfo& doc);

} // namespace qv
