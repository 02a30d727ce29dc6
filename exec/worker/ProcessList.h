// The process-wide list of running long operations (executions, exports, compares, generators
// ...), which the product's editors and host add-ins list and cancel, and the listing they read. Jobs
// register, update and end from any thread: every access takes the list's lock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

struct TqvProcessInfo {
    const void* ID = nullptr; // the owner's identity of the job; unique in the list
    int32_t cmdID = 0;        // the product command it runs
    uintptr_t Owner = 0;      // the owning window
    bool* PBreak = nullptr;   // polled by the job; nullptr: cancelled through Owner
    std::wstring Name;
    uint32_t Start = 0; // tick count when registered
    std::wstring Message;
    int32_t Progress = -1; // percent, -1 unknown
    std::wstring connInfo;
};

class TProcessList {
public:
    // Tick count and the cancel message post (WM_APP_CANCELJOB to Owner); the Win32 library
    // installs the real ones, tests their own.
    std::function<uint32_t()> tickCount;
    std::function<void(uintptr_t owner)> postCancel;
    // Called after every change (the tool windows are told, code 4).
    std::function<void(TProcessList&)> OnChanged;

    TProcessList();
    // Replaces a job of the same ID; Start := now, Progress := -1.
    void AddProcess(const void* procID, int32_t procCmd, const std::wstring& procName, uintptr_t owner, bool* pBreak,
                    const std::wstring& connInfo);
    // Message when not empty, Progress when >= 0; notifies even when nothing changed.
    void UpdProcess(const void* procID, int32_t progress, const std::wstring& msg);
    // Removes the first job with the ID; notifies in every case.
    void EndProcess(const void* procID);
    // Sets the job's break flag, else posts the cancel message to its owner.
    void CancelProcess(const void* procID);
    // The listing: "<?xml ...?>" CR LF "<plist>" CR LF, one "<proc ...>message</proc>" CR LF per
    // job, "</plist>". Text values are escaped for XML; characters beyond ASCII as numeric
    // character references, so they survive whatever code page reads the listing.
    std::wstring AsXML() const;
    size_t Count() const;
    std::vector<TqvProcessInfo> Snapshot() const;

private:
    void Changed();
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<TqvProcessInfo>> items_;
};

constexpr unsigned WM_APP_CANCELJOB = 0x8124;

// The process's list, made by the product library at load (attach/win/AppIntf); nullptr before
// that and in programs without it, where nothing is listed.
extern TProcessList* ProcessList;

// A job listed for as long as it lives: registered when made, its progress updated, ended when
// it goes. The job polls *pBreak, which a cancel from the list sets.
class TListedJob {
public:
    TListedJob(int32_t cmd, const std::wstring& name, uintptr_t owner, bool* pBreak, const std::wstring& connInfo);
    ~TListedJob();
    TListedJob(const TListedJob&) = delete;
    TListedJob& operator=(const TListedJob&) = delete;
    void Progress(int done, int total, const std::wstring& message = {});
};

} // namespace qv
