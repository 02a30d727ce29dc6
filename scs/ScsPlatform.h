// The few services of the system that source control needs beyond the portable library: the
// thread that owns the windows, the workspace change notification, hidden files, the places where
// the clients are installed, tool credentials and the user's date formats. Portable defaults serve
// native builds and tests; Windows installs its own (InstallScsWin, scs/win/ScsWin.h). Tests
// replace single members and put the old value back.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Waits for changes below one folder (the whole sub-tree).
class IDirNotifier {
public:
    virtual ~IDirNotifier() = default;
    // Starts watching folder; false when it cannot be watched (it does not exist).
    virtual bool Open(const std::wstring& folder) = 0;
    // Waits until something changed (1), Wake was called (0), or waiting failed (-1).
    virtual int Wait() = 0;
    // True when another change is already waiting; consumes it.
    virtual bool Pending() = 0;
    // Ends a Wait from another thread; the next Wait returns 0 at once.
    virtual void Wake() = 0;
};

// One entry of a folder as the system lists it: its last write in milliseconds since 1970 (UTC),
// when the system gave one, and whether the system marks it hidden.
struct TScsDirItem {
    std::wstring name;
    int64_t writeMs = 0;
    bool hasTime = false, isDir = false, hidden = false;
    uint64_t size = 0;
};

struct TScsPlatform {
    // Runs f on the thread that owns the windows and waits for it; on that thread f runs at once.
    // Portable default: f runs on the calling thread.
    void (*runOnUiThread)(const std::function<void()>& f);
    // True on the thread that owns the windows (portable default: never).
    bool (*isUiThread)();
    // The break signal of one client run, as the tool runner takes it (TToolCommand::hBreak):
    // portable default the address of flag; Windows an event, set and freed here.
    uintptr_t (*newBreak)(std::atomic<bool>* flag);
    void (*setBreak)(uintptr_t handle);
    void (*freeBreak)(uintptr_t handle);
    // Lets the windows' thread handle its pending messages while it waits for a worker (the
    // project's end joining its tasks). Portable default: nothing.
    void (*processMessages)();
    // Runs, on the windows' thread, the calls that workers are waiting to run there
    // (runOnUiThread), or waits a moment for one: that thread does this while it waits for a lock
    // or an event a worker may hold while it waits for such a call. Portable default: a yield.
    void (*serveWorkerCalls)();
    // A change notifier of the platform.
    std::unique_ptr<IDirNotifier> (*makeDirNotifier)();
    bool (*isHidden)(const std::wstring& path);
    void (*setHidden)(const std::wstring& path);
    // A registry string under HKEY_LOCAL_MACHINE; "" when missing (portable default: always "").
    std::wstring (*regLocalMachine)(const std::wstring& key, const std::wstring& value);
    // The names of the sub-keys of a HKEY_LOCAL_MACHINE key.
    std::vector<std::wstring> (*regSubKeys)(const std::wstring& key);
    // Program Files (x86) and Program Files with a trailing separator ("" where there are none).
    std::wstring (*programFilesX86)();
    std::wstring (*programFiles)();
    // The short (8.3) form of an existing path, "" when the system gives none.
    std::wstring (*shortPath)(const std::wstring& path);
    // The user's long date and long time formats (Windows date pictures: "dddd, MMMM d, yyyy",
    // "h:mm:ss tt"). Portable default: "dd/MM/yyyy" and "HH:mm:ss".
    std::wstring (*longDateFormat)();
    std::wstring (*longTimeFormat)();
    // Keeps the password of a tool's login where the tool reads it without a command line:
    // Windows' credential store (target: the server address); false when it cannot. The
    // portable default keeps nothing and answers false: the caller then hands the secret to the
    // child's own environment.
    bool (*storeToolCredential)(const std::wstring& target, const std::wstring& user, const std::wstring& password);
    // Writes text to standard output in a console colour (0x00BBGGRR as the progress window
    // colours it), with a line break when newLine is set. Portable default: plain text.
    void (*consoleWrite)(const std::wstring& text, uint32_t colour, bool newLine);
    // The default client program names where nothing is configured: "svn.exe", "git.exe" ...
    // on Windows, "svn", "git" ... elsewhere.
    const wchar_t* (*defaultToolName)(int engine);
    // The entries of a folder (without "." and "..") from one pass of the system's own listing,
    // with no call per entry; false when it cannot be listed. Portable default: a walk that asks
    // the system once per entry, relative to the open folder.
    bool (*listDir)(const std::wstring& folder, std::vector<TScsDirItem>& items);
};

TScsPlatform& ScsPlatform();
const TScsPlatform& PortableScsPlatform();

} // namespace qv
