// The task store's locked open, save and clear, and the scan indexes.
#include "aids/tasklist/TaskStore.h"

#include "foundation/prefs/DamagedFile.h"

#include <algorithm>

#include "aids/tasklist/TaskFiles.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv {

// Keeps the task list as an XML document in memory between a locked open and an explicit save, and
// keeps the scan indexes as sorted lists of lines. A TTaskStore takes its TTaskLock before it
// looks at the file, then accepts the root element it read or builds an empty qv_task_list. Edits
// reach the disk only through Save, and the lock goes with the object. TFileIndex takes no lock
// itself: Load fills it through Add, and Find relies on the order Add keeps, both by CompareKeys.
std::wstring XmlText(const char* s) { return DecodeUtf8(s ? std::string_view(s) : std::string_view()); }
std::string XmlUtf8(const std::wstring& s) { return EncodeUtf8(s); }

std::wstring TaskDir() { return GetUserVerDir(); }

namespace {

// Adds a separator only where dir lacks one, so "/home/u" and "/home/u/" name the same store and
// the same lock file. An empty dir gives the bare name, which is relative to the current folder.
std::wstring InDir(const std::wstring& dir, const wchar_t* name) {
    if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
    return dir + L"/" + name;
}

// The reset destroys every node of doc and leaves older handles dangling, which is why root is
// assigned anew here. Nothing is written to disk.
void MakeShape(pugi::xml_document& doc, pugi::xml_node& root) {
    doc.reset();
    root = doc.append_child("qv_task_list");
    root.append_child("settings");
    root.append_child("files");
    root.append_child("objects");
}

} // namespace

// lock_ is the first member, so it is taken before the file is touched and released after the
// document is gone. When the body throws, the finished lock_ member is still destroyed, which
// frees the lock.
TTaskStore::TTaskStore(TMode mode, const std::wstring& dir)
    : lock_(kTaskStoreLock, dir), mode_(mode), file_(InDir(dir, kTaskStoreFile)) {
    std::string bytes;
    if (TaskFileExists(file_)) {
        if (!LoadFileBytes(file_, bytes))
            throw ETaskStore("The task list \"" + EncodeUtf8(file_) + "\" cannot be read.");
        const pugi::xml_parse_result r = doc_.load_buffer(bytes.data(), bytes.size());
        root_ = doc_.document_element();
        std::wstring damage;
        if (!r)
            damage = L"it is not valid XML: " + XmlText(r.description());
        else if (!root_ || !EqualAsciiText(XmlText(root_.name()), L"qv_task_list"))
            damage = L"it holds no task list";
        // The store is the scans' work and the task list's settings: a damaged one is kept aside,
        // and the list starts again empty with the default settings rather than never again.
        if (!damage.empty()) {
            ReportDamagedFile(L"task list", file_, damage,
                              L"The task list starts empty with its default settings, and the next scans fill it "
                              L"again.");
            MakeShape(doc_, root_);
        }
    }
    // A missing file leaves doc_ empty, so it gets its shape here; a list that was read or has
    // just been rebuilt passes unchanged.
    root_ = doc_.document_element();
    if (!root_ || !EqualAsciiText(XmlText(root_.name()), L"qv_task_list")) MakeShape(doc_, root_);
}

pugi::xml_node TTaskStore::Section(const char* name) {
    pugi::xml_node s = root_.child(name);
    if (!s && mode_ == tmWrite) s = root_.append_child(name);
    return s;
}

void TTaskStore::Save() {
    // Collects the whole text in memory first, so that SaveFileWhole gets the finished document in
    // one piece.
    struct TSink : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } sink;
    doc_.save(sink, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string err = SaveFileWhole(file_, sink.out);
    if (!err.empty()) throw ETaskStore("The task list \"" + EncodeUtf8(file_) + "\" cannot be saved: " + err);
}

void ClearTaskSection(TTaskStore& store, const char* section) {
    // Looked up through Root(), not Section(), so clearing never creates a section. Only child
    // nodes go; attributes of the section stay.
    pugi::xml_node s = store.Root().child(section);
    if (!s) return;
    while (pugi::xml_node c = s.first_child()) s.remove_child(c);
}

void DeleteUserVerFile(const std::wstring& dir, const wchar_t* name) {
    std::error_code ec;
    std::filesystem::remove(TaskFsPath(InDir(dir, name)), ec);
}

void ClearTaskStore(const std::wstring& dir) {
    TTaskStore store(TTaskStore::tmWrite, dir);
    store.Section("files");
    store.Section("objects");
    ClearTaskSection(store, "files");
    ClearTaskSection(store, "objects");
    // The indexes go before the save: if Save throws, the old list remains and the next scans
    // parse again. The other way round, a failure in between could leave an empty list beside
    // indexes that call every source unchanged.
    DeleteUserVerFile(dir, kObjIndexFile);
    DeleteUserVerFile(dir, kFileIndexFile);
    store.Save();
}

// ---- TFileIndex -------------------------------------------------------------------------------

int TFileIndex::CompareKeys(std::wstring_view a, std::wstring_view b) noexcept {
    // Without a TAB find gives npos, which min turns into the full length, so a bare key "a.sql"
    // equals the line "a.sql", TAB, time.
    const size_t ea = std::min(a.find(L'\t'), a.size()), eb = std::min(b.find(L'\t'), b.size());
    const int c = CompareIdentText(a.substr(0, ea), b.substr(0, eb));
    return c;
}

int TFileIndex::Find(std::wstring_view key) const {
    // Yields the first line whose key is not below the wanted one, which may be a different key:
    // with "a" and "c" stored, "b" lands on "c" and the next test turns that into -1.
    auto it = std::lower_bound(lines_.begin(), lines_.end(), key,
                               [](const TLine& l, std::wstring_view k) { return CompareKeys(l.text, k) < 0; });
    if (it == lines_.end() || CompareKeys(it->text, key) != 0) return -1;
    return int(it - lines_.begin());
}

int TFileIndex::Add(const std::wstring& line, bool seen) {
    // A line with an equal key goes behind those already there, while Find returns the first of
    // them; a stale line left in place would hide the new one.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), line,
                               [](const std::wstring& k, const TLine& l) { return CompareKeys(k, l.text) < 0; });
    // Lines from this place on move up by one, so indexes the caller took earlier may no longer
    // fit.
    it = lines_.insert(it, TLine{line, seen});
    return int(it - lines_.begin());
}

bool TFileIndex::DeleteUnseen() {
    const size_t before = lines_.size();
    // Marks left from an earlier pass would keep lines of vanished sources, so ClearSeen has to
    // run before the pass that sets them.
    std::erase_if(lines_, [](const TLine& l) { return !l.seen; });
    return lines_.size() != before;
}

void TFileIndex::ClearSeen() {
    for (TLine& l : lines_) l.seen = false;
}

bool TFileIndex::Load(const std::wstring& file) {
    lines_.clear();
    std::string bytes;
    if (!TaskFileExists(file) || !LoadFileBytes(file, bytes)) return false;
    const std::wstring text = DecodeUtf8(bytes);
    size_t p = 0;
    while (p < text.size()) {
        // Either character ends a line: in "a\r\nb" the "\n" gives an empty piece, which is
        // skipped. Going through Add sorts the lines whatever their order in the file.
        size_t e = text.find_first_of(L"\r\n", p);
        if (e == std::wstring::npos) e = text.size();
        if (e > p) Add(text.substr(p, e - p), false);
        p = e + 1;
    }
    return true;
}

void TFileIndex::Save(const std::wstring& file) const {
    std::string out;
    for (const TLine& l : lines_) out += EncodeUtf8(l.text) + "\r\n";
    const std::string err = SaveFileWhole(file, out);
    if (!err.empty()) throw ETaskStore("The scan index \"" + EncodeUtf8(file) + "\" cannot be saved: " + err);
}

} // namespace qv

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

TTaskLock::TTaskLock(const wchar_t* name, const std::wstring& dir) {
    const std::string file = EncodeUtf8(InDir(dir, name)) + ".lock";
    // The lock file is created on first use and stays after release, since deleting it would let
    // two processes lock different files of one name. O_CLOEXEC keeps programs started meanwhile
    // from inheriting the descriptor.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw ETaskStore("The lock \"" + file + "\" cannot be opened.");
    // Each open has its own flock, so a thread that opens a second store on the same folder while
    // holding the first waits for itself. A signal only interrupts the wait, hence the retry.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            throw ETaskStore("The lock \"" + file + "\" cannot be taken.");
        }
    }
    // Descriptor 0 is valid, so one is added to keep a held lock distinct from a null handle_; the
    // destructor subtracts it again.
    handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

TTaskLock::~TTaskLock() {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace qv
#endif
