#include "exec/worker/ProcessList.h"

#include <chrono>

#include "foundation/MySysUtils.h"
#include "foundation/CommandTable.h"

namespace qv {

TProcessList::TProcessList()
    : tickCount([] {
          using namespace std::chrono;
          return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
      }) {}

void TProcessList::AddProcess(const void* procID, int32_t procCmd, const std::wstring& procName, uintptr_t owner,
                              bool* pBreak, const std::wstring& connInfo) {
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if ((*it)->ID == procID) {
                items_.erase(it);
                break;
            }
        auto p = std::make_unique<TqvProcessInfo>();
        p->ID = procID;
        p->cmdID = procCmd;
        p->Owner = owner;
        p->PBreak = pBreak;
        p->Name = procName;
        p->Start = tickCount ? tickCount() : 0;
        p->connInfo = connInfo;
        items_.push_back(std::move(p));
    }
    Changed();
}

void TProcessList::UpdProcess(const void* procID, int32_t progress, const std::wstring& msg) {
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& p : items_)
            if (p->ID == procID) {
                if (!msg.empty()) p->Message = msg;
                if (progress >= 0) p->Progress = progress;
                break;
            }
    }
    Changed();
}

void TProcessList::EndProcess(const void* procID) {
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if ((*it)->ID == procID) {
                items_.erase(it);
                break;
            }
    }
    Changed();
}

void TProcessList::CancelProcess(const void* procID) {
    uintptr_t owner = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& p : items_)
            if (p->ID == procID) {
                if (p->PBreak)
                    *p->PBreak = true;
                else
                    owner = p->Owner;
                break;
            }
    }
    if (owner && postCancel) postCancel(owner);
}

std::wstring TProcessList::AsXML() const {
    std::lock_guard<std::mutex> g(lock_);
    std::wstring s = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<plist>\r\n";
    for (const auto& p : items_) {
        s += L"<proc id=\"" + std::to_wstring(reinterpret_cast<uintptr_t>(p->ID)) + L"\" cmd=\"" +
             std::to_wstring(p->cmdID) + L"\" name=\"" + XmlEscapeAscii(p->Name) + L"\" owner=\"" +
             std::to_wstring(p->Owner) + L"\" start=\"" + std::to_wstring(p->Start) + L"\" progress=\"" +
             std::to_wstring(p->Progress) + L"\" conninfo=\"" + XmlEscapeAscii(p->connInfo) + L"\">" +
             XmlEscapeAscii(p->Message) + L"</proc>\r\n";
    }
    s += L"</plist>";
    return s;
}

size_t TProcessList::Count() const {
    std::lock_guard<std::mutex> g(lock_);
    return items_.size();
}

std::vector<TqvProcessInfo> TProcessList::Snapshot() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<TqvProcessInfo> v;
    for (const auto& p : items_) v.push_back(*p);
    return v;
}

void TProcessList::Changed() {
    if (OnChanged) OnChanged(*this);
}

TProcessList* ProcessList = nullptr;

TListedJob::TListedJob(int32_t cmd, const std::wstring& name, uintptr_t owner, bool* pBreak,
                       const std::wstring& connInfo) {
    if (ProcessList) ProcessList->AddProcess(this, cmd, name, owner, pBreak, connInfo);
}

TListedJob::~TListedJob() {
    if (ProcessList) ProcessList->EndProcess(this);
}

void TListedJob::Progress(int done, int total, const std::wstring& message) {
    if (ProcessList) ProcessList->UpdProcess(this, total > 0 ? int32_t(int64_t(done) * 100 / total) : -1, message);
}

} // namespace qv
