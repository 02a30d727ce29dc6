// A host of tabs in memory, its attached editors, and the index lock of a file (POSIX flock:
// released by the system when its owner dies, as a named mutex is abandoned).
#pragma once
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docmng/DocManager.h"
#include "foundation/TextCodec.h"

namespace qv::test {

#ifndef _WIN32
// The lock belongs to the descriptor each object opens for itself, so two managers in one process
// exclude each other just as two processes do.
class TFlockLock : public IIndexLock {
public:
    // A failed open leaves fd_ at -1; flock then fails each time and Acquire ends with false when
    // its time is up.
    explicit TFlockLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {}
    ~TFlockLock() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Acquire(unsigned timeoutMs) override {
        // The lock is tried before the time is checked, so a timeout of 0 still makes one attempt.
        // With 12 ms the attempts come at 0, 5, 10 and 15, then it gives up.
        for (unsigned waited = 0;; waited += 5) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (waited >= timeoutMs) return false;
            ::usleep(5000);
        }
    }
    void Release() override { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};
#endif

// Stands for a lock that cannot be had, to show what the manager leaves undone without it.
class TNoLock : public IIndexLock {
public:
    bool Acquire(unsigned) override { return false; }
    void Release() override {}
};

struct TFakeHost;

struct TFakeTab : IDocTab {
    uintptr_t wnd = 0;
    std::wstring caption, text;
    // state is what the manager reads from the tab, applied what it last wrote back. Kept apart,
    // they let a test tell a restored value from one it set itself.
    TTabState state, applied;
    int applyCount = 0;
    int store = 15;
    uintptr_t Window() override { return wnd; }
    std::wstring CaptionText() override { return caption; }
    std::wstring Text() override { return text; }
    TTabState State() override { return state; }
    void ApplyState(const TTabState& s, bool, bool, bool) override {
        applied = s;
        ++applyCount;
    }
    int StoreStates() override { return store; }
};

struct TFakeDoc : IDocItem {
    // Set by TFakeHost::Add and not owned. Close goes through it, so a document has to be made by
    // Add, and its host must still live when Close runs.
    TFakeHost* host = nullptr;
    std::wstring file, name;
    bool saved = true;
    std::shared_ptr<TFakeTab> tab;
    bool failName = false;
    bool refuseSave = false; // its Save As is cancelled
    std::wstring saveAs;     // the file its save writes to (none: its own)
    bool closed = false;
    std::wstring FileName() override {
        if (failName) throw std::runtime_error("host failed");
        return file;
    }
    std::wstring Caption() override { return name; }
    uintptr_t Handle() override { return tab ? tab->wnd : 0; }
    bool Saved() override { return saved; }
    void SetText(const std::wstring& t) override { tab->text = t; }
    std::wstring Text() override { return tab->text; }
    std::wstring Name() override { return name; }
    void SetName(const std::wstring& n) override { name = n; }
    void Activate() override {}
    void Save() override {
        // A refused save leaves an unsaved document unsaved, but one already saved stays so; the
        // file changes just when the document ends up saved.
        saved = saved || !refuseSave;
        if (saved && !saveAs.empty()) file = saveAs;
    }
    void Close() override;
};

struct TFakeHost : IDocHost {
    std::vector<std::shared_ptr<TFakeDoc>> docs;
    int newCounter = 0;
    uintptr_t nextWnd = 100;

    std::shared_ptr<TFakeDoc> Add(const std::wstring& file, const std::wstring& text, bool saved = true) {
        auto d = std::make_shared<TFakeDoc>();
        d->host = this;
        d->file = file;
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so ~b.sql is its
        // own name.
        d->name = file.substr(file.find_last_of(L"/\\") + 1);
        d->saved = saved;
        d->tab = std::make_shared<TFakeTab>();
        // Handles run up from 100 and are not used again, so a closed tab's handle does not name a
        // later one.
        d->tab->wnd = nextWnd++;
        d->tab->text = text;
        docs.push_back(d);
        return d;
    }
    int Count() override { return static_cast<int>(docs.size()); }
    // Positions start at 1; 0 or one past the count makes at() throw.
    TDocItemPtr Get(int i) override { return docs.at(static_cast<size_t>(i - 1)); }
    TDocItemPtr Open(const std::wstring& f) override {
        std::wstring text;
        LoadText(f, text);
        return Add(f, text);
    }
    TDocItemPtr New() override {
        auto d = Add(L"~new" + std::to_wstring(++newCounter) + L".sql", L"", false);
        d->name = L"SQL" + std::to_wstring(newCounter);
        return d;
    }
    bool IsSingleEditor() override { return false; }
    TDocItemPtr Current() override { return nullptr; }
    // The restore's painting pause: how often it began and ended, and the tabs at its start.
    int restoreBegun = 0, restoreEnded = 0;
    size_t tabsAtBegin = 0;
    void BeginRestore() override {
        ++restoreBegun;
        tabsAtBegin = docs.size();
    }
    void EndRestore() override { ++restoreEnded; }
    std::vector<IDocTab*> Tabs() override {
        std::vector<IDocTab*> v;
        for (auto& d : docs) v.push_back(d->tab.get());
        return v;
    }
    // A file that cannot be opened leaves bytes empty, so Open makes a tab with no text instead of
    // failing.
    static void LoadText(const std::wstring& f, std::wstring& text) {
        std::FILE* fp = std::fopen(EncodeUtf8(f).c_str(), "rb");
        std::string bytes;
        if (fp) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) bytes.append(buf, n);
            std::fclose(fp);
        }
        text = DecodeUtf8(bytes);
    }
};

inline void TFakeDoc::Close() {
    closed = true;
    auto& v = host->docs;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == this) {
            // Erasing may drop the last owner of this document, so nothing of it may be touched
            // afterwards and the loop ends here.
            v.erase(it);
            return;
        }
}

} // namespace qv::test
