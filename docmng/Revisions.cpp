#include "docmng/Revisions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/FsPath.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::wstring NameOf(const fs::path& p) {
#ifdef _WIN32
    return p.filename().wstring();
#else
    return DecodeUtf8(p.filename().string());
#endif
}

std::wstring HexPrefix(uint32_t h, const std::wstring& fileName) {
    wchar_t hex[9];
    std::swprintf(hex, 9, L"%08X", h);
    std::wstring name = DocNamePart(fileName);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    std::wstring clean;
    for (wchar_t c : name)
        if (std::wstring_view(L"\"*/:<>?\\|").find(c) == std::wstring_view::npos) clean += c;
    return hex + std::wstring(L"0_") + clean + L"_";
}

bool StartsIdent(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && EqualIdentText(std::wstring_view(s).substr(0, prefix.size()), prefix);
}

bool EndsIdent(const std::wstring& s, const std::wstring& suffix) {
    return s.size() >= suffix.size() && EqualIdentText(std::wstring_view(s).substr(s.size() - suffix.size()), suffix);
}

bool ParseInt(const std::wstring& s, int64_t& v) {
    if (s.empty() || s.size() > 10) return false;
    v = 0;
    for (wchar_t c : s) {
        if (!IsAsciiDigit(c)) return false;
        v = v * 10 + (c - L'0');
    }
    return true;
}

std::wstring LocalTimeText(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm lt{};
#ifdef _WIN32
    localtime_s(&lt, &tt);
#else
    localtime_r(&tt, &lt);
#endif
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%04d-%02d-%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour,
                  lt.tm_min, lt.tm_sec);
    return buf;
}

bool EndsWithParen(const std::wstring& s) { return !s.empty() && s.back() == L')'; }

} // namespace

std::wstring DocNamePart(const std::wstring& path) {
    const size_t i = path.find_last_of(L"\\/");
    return i == std::wstring::npos ? path : path.substr(i + 1);
}

std::wstring DocExtension(const std::wstring& path) {
    const std::wstring name = DocNamePart(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool IsNewFile(const std::wstring& fileName) {
    const std::wstring name = DocNamePart(fileName);
    return !name.empty() && name[0] == L'~';
}

std::wstring RevisionPrefix(const std::wstring& fileName) {
    std::string bytes;
    for (char16_t u : WideToUtf16(fileName)) bytes += char(u & 0xFF), bytes += char(u >> 8);
    return HexPrefix(MurmurHash2(bytes), fileName);
}

std::wstring LegacyRevisionPrefix(const std::wstring& fileName) {
    return HexPrefix(MurmurHash2(AnsiEncode(fileName)), fileName);
}

std::wstring RevisionFileName(const std::wstring& prefix, const std::tm& t, uint32_t pid, int n,
                              const std::wstring& ext) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%04d%02d%02d_%02d%02d%02d_P%u_%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, pid, n);
    return prefix + buf + ext;
}

int RevisionNumberOf(const std::wstring& revFile) {
    std::wstring name = DocNamePart(revFile);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    const size_t us = name.rfind(L'_');
    int64_t v = 0;
    if (us == std::wstring::npos || !ParseInt(name.substr(us + 1), v) || v > 99999) return 0;
    return static_cast<int>(v);
}

int NextRevisionNumber(int n) { return n <= 0 || n >= 99999 ? 1 : n + 1; }

bool ReadRevisionFile(const std::wstring& fileName, std::wstring& text, int limit, bool* truncated) {
    text.clear();
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) return false;
    if (truncated) *truncated = bytes.size() > static_cast<size_t>(std::max(limit, 0));
    size_t start = 0;
    int kind = 0; // 0 ANSI, 1 UTF-16LE, 2 UTF-16BE, 3 UTF-8
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE)
        kind = 1, start = 2;
    else if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF)
        kind = 2, start = 2;
    else if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        kind = 3, start = 3;
    size_t end = bytes.size();
    if (limit > 0) end = std::min(end, start + static_cast<size_t>(limit));
    if (kind == 1 || kind == 2) {
        end = start + ((end - start) & ~size_t(1));
        std::u16string u;
        u.reserve((end - start) / 2);
        for (size_t i = start; i < end; i += 2)
            u += kind == 1 ? char16_t(b(i) | (b(i + 1) << 8)) : char16_t((b(i) << 8) | b(i + 1));
        text = Utf16ToWide(u.data(), u.size());
    } else if (kind == 3) {
        text = DecodeUtf8(bytes.substr(start, end - start));
    } else {
        text = AnsiDecode(bytes.substr(start, end - start));
    }
    return true;
}

bool WriteRevisionFile(const std::wstring& fileName, const std::wstring& text) {
    return WriteUserText(fileName, text, TFileCoding{1200, true}).empty();
}

std::vector<std::wstring> ListRevisionFiles(const std::wstring& folder, const std::wstring& prefix,
                                            const std::wstring& ext) {
    std::vector<std::wstring> out;
    std::error_code ec;
    for (fs::directory_iterator it(FsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::wstring name = NameOf(it->path());
        if (StartsIdent(name, prefix) && (ext.empty() || EndsIdent(name, ext))) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int64_t FileWriteTime(const std::wstring& fileName) {
    std::error_code ec;
    const auto t = fs::last_write_time(FsPath(fileName), ec);
    if (ec) return 0;
    // The file clock's own conversion: carried over by the two clocks' "now", read one after
    // the other, the time moved by the moment between the reads, so two files written in order
    // could read the other way round.
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
}

bool DocFileExists(const std::wstring& fileName) {
    std::error_code ec;
    return !fileName.empty() && fs::is_regular_file(FsPath(fileName), ec);
}

void RenameRevisions(const std::wstring& folder, const std::wstring& oldFile, const std::wstring& newFile) {
    const std::wstring newPrefix = RevisionPrefix(newFile), newExt = DocExtension(newFile);
    std::set<std::wstring> prefixes{RevisionPrefix(oldFile), LegacyRevisionPrefix(oldFile)};
    for (const std::wstring& prefix : prefixes)
        for (const std::wstring& name : ListRevisionFiles(folder, prefix, DocExtension(oldFile))) {
            std::wstring stem = name.substr(prefix.size());
            if (const std::wstring oldExt = DocExtension(oldFile); !oldExt.empty())
                stem.resize(stem.size() - oldExt.size());
            std::error_code ec;
            fs::rename(FsPath(folder + name), FsPath(folder + newPrefix + stem + newExt), ec);
        }
}

void DeleteRevisions(const std::wstring& folder, const std::wstring& docFile) {
    std::set<std::wstring> prefixes{RevisionPrefix(docFile), LegacyRevisionPrefix(docFile)};
    for (const std::wstring& prefix : prefixes)
        for (const std::wstring& name : ListRevisionFiles(folder, prefix, DocExtension(docFile))) {
            std::error_code ec;
            fs::remove(FsPath(folder + name), ec);
        }
}

void PurgeHistory(const std::wstring& folder, int days, int64_t now) {
    const int64_t limit = now - int64_t(days) * 86400;
    std::set<std::wstring> keep;
    std::vector<std::wstring> old;
    for (const std::wstring& name : ListRevisionFiles(folder, L"", L".sql")) {
        if (FileWriteTime(folder + name) <= limit)
            old.push_back(name);
        else
            keep.insert(name.substr(0, 8));
    }
    for (const std::wstring& name : old)
        if (!keep.count(name.substr(0, 8))) {
            std::error_code ec;
            fs::remove(FsPath(folder + name), ec);
        }
}

void TDocFileInfo::SetFileName(const std::wstring& aFileName) {
    fileName = aFileName;
    std::error_code ec;
    const fs::path p = FsPath(aFileName);
    if (!aFileName.empty() && fs::is_regular_file(p, ec)) {
        fileTime = FileWriteTime(aFileName);
        fileSize = static_cast<uint32_t>(fs::file_size(p, ec));
        status |= stExists;
    }
}

namespace {

// Newest first. File times count whole seconds, so revisions saved within one second are told
// apart by what their names say: one process's numbers grow, and names begin with the time.
bool NewerRevision(const TDocFileInfo& a, const TDocFileInfo& b) {
    if (a.fileTime != b.fileTime) return a.fileTime > b.fileTime;
    if (a.processID != 0 && a.processID == b.processID && a.revisionNum != b.revisionNum)
        return a.revisionNum > b.revisionNum;
    return DocNamePart(a.fileName) > DocNamePart(b.fileName);
}

} // namespace

void TDocFileInfo::FindRevisions(const std::wstring& folder) {
    const std::wstring ext = DocExtension(fileName);
    std::set<std::wstring> prefixes{RevisionPrefix(fileName), LegacyRevisionPrefix(fileName)};
    for (const std::wstring& prefix : prefixes)
        for (const std::wstring& name : ListRevisionFiles(folder, prefix, ext)) {
            auto rev = std::make_unique<TDocFileInfo>(folder + name);
            rev->parentDoc = this;
            const size_t us = name.rfind(L'_');
            size_t dot = name.rfind(L'.');
            if (dot == std::wstring::npos || dot < us) dot = name.size();
            const std::wstring part = name.substr(us + 1, dot - us - 1);
            std::wstring label;
            int64_t v = 0;
            if (part.size() > 5) {
                label = LocalTimeText(rev->fileTime);
            } else if (ParseInt(part, v)) {
                rev->revisionNum = static_cast<int>(v);
                const size_t prevUs = us > 0 ? name.rfind(L'_', us - 1) : std::wstring::npos;
                int64_t pid = 0;
                if (prevUs != std::wstring::npos && name[prevUs + 1] == L'P' &&
                    ParseInt(name.substr(prevUs + 2, us - prevUs - 2), pid))
                    rev->processID = static_cast<uint32_t>(pid);
                label = part;
            } else {
                label = part;
            }
            rev->dispName = L"Revision " + label;
            auto at = std::find_if(revisions.begin(), revisions.end(),
                                   [&](const auto& r) { return !NewerRevision(*r, *rev); });
            revisions.insert(at, std::move(rev));
        }
    for (size_t i = 0; i < revisions.size(); ++i) {
        TDocFileInfo& r = *revisions[i];
        if (r.revisionNum <= 0 || r.processID == 0 || EndsWithParen(r.dispName)) continue;
        for (size_t j = i + 1; j < revisions.size(); ++j) {
            TDocFileInfo& q = *revisions[j];
            if (q.revisionNum != r.revisionNum || q.processID == 0) continue;
            if (!EndsWithParen(r.dispName)) r.dispName += L" (" + std::to_wstring(r.processID) + L")";
            if (!EndsWithParen(q.dispName)) q.dispName += L" (" + std::to_wstring(q.processID) + L")";
        }
    }
}

int64_t TDocFileInfo::LatestRevision() const {
    int64_t t = 0;
    for (const auto& r : revisions) t = std::max(t, r->fileTime);
    return t;
}

void TDocFileInfo::LoadData() {
    if (fileData.empty() && DocFileExists(fileName)) ReadRevisionFile(fileName, fileData);
}

} // namespace qv

namespace qv {

std::vector<std::wstring> ScriptRevisionLines(const TDocFileInfo& doc) {
    std::vector<std::wstring> lines;
    if (doc.status & TDocFileInfo::stExists)
        lines.push_back(L"Saved File: " + DocNamePart(doc.fileName) + L"=" + doc.fileName);
    for (const auto& r : doc.revisions) lines.push_back(r->dispName + L"=" + r->fileName);
    return lines;
}

} // namespace qv
