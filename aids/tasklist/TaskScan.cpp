// The folder side of a scan pass and the settings it reads.
#include "aids/tasklist/TaskScan.h"

#include <algorithm>

#include "aids/tasklist/TaskFiles.h"
#include "foundation/Errors.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
// Reads the scan settings and walks the configured folders, parsing the files whose index line is
// absent or carries another time. ReadScanSettings comes first: it fills the known lists with the
// paths the store holds. The walk takes out each path it finds still valid, so after a complete
// pass the rest is stale and RemoveStaleElements deletes it from the store. The ordering here
// serves both the known lists and the folder listing, so insertion and binary search must keep
// using the same one.
bool Less(const std::wstring& a, const std::wstring& b) { return CompareIdentText(a, b) < 0; }

// A whole decimal integer (an optional minus sign, digits), else false.
bool IntValue(const std::wstring& t, int& v) {
    if (t.empty()) return false;
    size_t i = t[0] == L'-' ? 1 : 0;
    if (i == t.size()) return false;
    long long n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        n = n * 10 + (t[i] - L'0');
        // Tested after each digit, so n cannot overflow however long the text is. "2147483648" is
        // refused with or without a minus sign, and v then keeps its earlier value.
        if (n > 0x7FFFFFFF) return false;
    }
    v = int(t[0] == L'-' ? -n : n);
    return true;
}
} // namespace

void TKnownPaths::Add(const std::wstring& path) {
    auto it = std::lower_bound(list_.begin(), list_.end(), path, Less);
    // Inserting at the lower bound keeps the list sorted for the binary searches; a path differing
    // only in case is not added again.
    if (it == list_.end() || CompareIdentText(*it, path) != 0) list_.insert(it, path);
}

// Confirming means removing, so a second call for the same path, or one for a path the store never
// held, changes nothing.
void TKnownPaths::Confirm(const std::wstring& path) {
    auto it = std::lower_bound(list_.begin(), list_.end(), path, Less);
    if (it != list_.end() && CompareIdentText(*it, path) == 0) list_.erase(it);
}

bool TKnownPaths::Has(const std::wstring& path) const {
    return std::binary_search(list_.begin(), list_.end(), path, Less);
}

void ReadScanSettings(TScanSettings& s, const std::wstring& dir) {
    TTaskStore store(TTaskStore::tmRead, dir);
    // Settings are read in order until one is malformed; the known paths are read regardless.
    [&] {
        const pugi::xml_node settings = store.Root().child("settings");
        if (const pugi::xml_node f = settings.child("files")) {
            if (pugi::xml_attribute a = f.attribute("subfolders")) {
                const std::wstring v = XmlText(a.value());
                if (v != L"0" && v != L"1") return;
                s.subfolders = v == L"1";
            }
            if (pugi::xml_attribute a = f.attribute("delay"))
                if (!IntValue(XmlText(a.value()), s.fileDelay)) return;
            std::wstring filter = AttrText(f, "filter");
            if (!filter.empty()) {
                // Both separators are accepted: "*.sql;*.txt" reaches the masks as "*.sql,*.txt".
                std::replace(filter.begin(), filter.end(), L';', L',');
                s.masks = std::make_unique<TMyMasks>(filter);
            }
            for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling()) {
                const std::wstring folder = XmlText(c.child_value());
                // The files of a folder left out here are not confirmed through it, so a complete
                // pass can drop their index lines and store elements.
                if (!folder.empty() && TaskDirExists(folder)) s.folders.push_back(folder);
            }
        }
        if (const pugi::xml_node o = settings.child("objects")) {
            // Once the objects element exists, a missing attribute or any value but "0" means
            // true; the default of the structure holds only without that element.
            s.sysObjects = !(o.attribute("sysobjects") && AttrText(o, "sysobjects") == L"0");
            if (pugi::xml_attribute a = o.attribute("delay"))
                if (!IntValue(XmlText(a.value()), s.objDelay)) return;
            for (pugi::xml_node c = o.first_child(); c; c = c.next_sibling())
                s.entries.push_back({XmlText(c.child_value()), false});
        }
    }();
    for (pugi::xml_node c = store.Root().child("files").first_child(); c; c = c.next_sibling())
        s.knownFiles.Add(AttrText(c, "path"));
    for (pugi::xml_node c = store.Root().child("objects").first_child(); c; c = c.next_sibling())
        s.knownObjects.Add(AttrText(c, "path"));
}

void RemoveStaleElements(const char* section, const TKnownPaths& known, const std::wstring& dir) {
    // With nothing stale the store is not even opened.
    if (known.Empty()) return;
    TTaskStore store(TTaskStore::tmRead, dir);
    GuardBoundary([&] { return std::wstring(L"RemoveStaleElements"); },
                  [&] {
                      pugi::xml_node s = store.Root().child(section);
                      bool removed = false;
                      for (pugi::xml_node c = s.last_child(); c;) {
                          // Fetched before the removal, which invalidates c.
                          pugi::xml_node prev = c.previous_sibling();
                          if (known.Has(AttrText(c, "path"))) {
                              s.remove_child(c);
                              removed = true;
                          }
                          c = prev;
                      }
                      if (removed) store.Save();
                  });
}

bool TTaskFilePass::Run() {
    idx_.ClearSeen();
    bool aborted = false;
    for (const std::wstring& folder : s_.folders) {
        if (Stopped()) {
            aborted = true;
            break;
        }
        try {
            ScanFolder(folder);
        } catch (const EAbort&) {
            // A stop arrives as EAbort and must be caught ahead of the general handler, which
            // would report it as a failure and go on to the next folder.
            aborted = true;
            break;
        } catch (...) {
            ReportCaught(L"ScanFolder(" + folder + L")");
            aborted = true;
        }
    }
    // Catches a stop that came after the last check inside the loop, before anything is deleted.
    if (!aborted && Stopped()) aborted = true;
    // After an aborted pass, an unseen line or unconfirmed path may just not have been reached, so
    // nothing may be deleted.
    if (!aborted) {
        if (idx_.DeleteUnseen()) modified_ = true;
        RemoveStaleElements("files", s_.knownFiles, dir_);
    }
    return !aborted;
}

void TTaskFilePass::ScanFolder(std::wstring folder) {
    if (notify_) notify_(L"Scanning folder " + folder);
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += kTaskPathSep;
    std::vector<TTaskDirEntry> entries;
    // Thrown from a subfolder too, this leaves every level of the recursion: the rest of the
    // configured folder goes unscanned.
    if (!ListTaskFolder(folder, entries)) throw ETaskStore("The folder \"" + XmlUtf8(folder) + "\" cannot be listed.");
    for (const TTaskDirEntry& e : entries) {
        if (Stopped()) throw EAbort();
        if (e.hidden) continue;
        const std::wstring path = folder + e.name;
        if (e.folder) {
            if (s_.subfolders) ScanFolder(path);
            continue;
        }
        if (s_.masks && !s_.masks->Matches(path)) continue;
        int i = idx_.Find(path);
        // Already handled in this pass, as when one configured folder lies inside another.
        if (i >= 0 && idx_[i].seen) continue;
        const std::wstring line = path + L"\t" + e.stamp;
        // Compares from the tab on, that is the time alone: for "/q/a.sql", a tab and "20240305
        // 140709", the path is left out on both sides. The min keeps substr from throwing on an
        // index line without a tab, which then counts as changed.
        if (i >= 0 && std::wstring_view(idx_[i].text).substr(std::min(idx_[i].text.find(L'\t'), idx_[i].text.size())) !=
                          std::wstring_view(line).substr(path.size())) {
            // Dropped before the parse, so a read failure or a stop leaves no line in the index
            // that would pass the file off as done.
            idx_.Delete(i);
            i = -1;
        }
        if (i >= 0) {
            idx_[i].seen = true;
            s_.knownFiles.Confirm(path);
            continue;
        }
        if (notify_) notify_(L"Scanning file " + path);
        TFileSource src(path);
        ++parsed_;
        // A file whose last task is gone gives false and stays in the known list, which is how its
        // old element gets removed.
        if (ParseTaskSource(src, path, e.stamp, 0, dir_, stopped_)) s_.knownFiles.Confirm(path);
        // Checked before the index line is added: a parse cut short must be repeated by a later
        // pass.
        if (Stopped()) throw EAbort();
        idx_.Add(line, true);
        modified_ = true;
    }
}

} // namespace qv

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <ctime>

namespace qv {

bool ListTaskFolder(const std::wstring& folder, std::vector<TTaskDirEntry>& out) {
    const std::string f = EncodeUtf8(folder);
    DIR* d = ::opendir(f.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows links, so a link to a folder counts as a folder; an entry that cannot be
        // queried, such as a dangling link, is left out without failing the listing.
        if (::stat((f + name).c_str(), &st) != 0) continue;
        std::tm tm{};
        ::localtime_r(&st.st_mtime, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d %H%M%S", &tm);
        out.push_back({DecodeUtf8(name), DecodeUtf8(stamp), S_ISDIR(st.st_mode), name[0] == '.'});
    }
    ::closedir(d);
    // readdir's order is the file system's: the listing is sorted as Windows lists NTFS folders.
    std::sort(out.begin(), out.end(),
              [](const TTaskDirEntry& a, const TTaskDirEntry& b) { return Less(a.name, b.name); });
    return true;
}

} // namespace qv
#endif
