// A target as the target layer shows it to a manager that joins the host's connection, and
// its installation for a scope: the TTargetManager pointer a manager is given is the fake itself.
#pragma once
#include <memory>
#include <string>

#include "db/DbTarget.h"

namespace qv {

class TFakeDbTarget : public IDbTarget {
public:
    TAdoHost host = TAdoHost::Other;
    TTargetType kind = tmBase;
    int aseKind = 0, timeout = 25, dbContext = 0, cacheClears = 0;
    bool suspended = false, ssms = false, storedDisabled = false;
    uintptr_t handle = 0;
    void* window = reinterpret_cast<void*>(0x1234);
    std::wstring caption = L"SQLQuery1.sql - srv.master", targetCaption = L"SSMS";

    TAdoHost Host() const override { return host; }
    TTargetType Kind() const override { return kind; }
    int AseEditorKind() const override { return aseKind; }
    int Timeout() const override { return timeout; }
    bool Suspended() const override { return suspended; }
    void Suspend() override { suspended = true; }
    void* Window() const override { return window; }
    uintptr_t* ConnHandle() override { return handle ? &handle : nullptr; }
    void SetConnHandle(uintptr_t h) override { handle = h; }
    bool IsSsms() const override { return ssms; }
    std::wstring CaptionText() const override { return caption; }
    std::wstring TargetCaption() const override { return targetCaption; }
    bool StoredConnDisabled() const override { return storedDisabled; }
    int DbContextCheck() override { return dbContext; }
    void ClearCompletionCache() override { ++cacheClears; }

    TTargetManager* AsTarget() { return reinterpret_cast<TTargetManager*>(this); }
};

// Installs the fakes as the target layer's view for its lifetime.
class TFakeDbTargets {
public:
    TFakeDbTargets() {
        DbTargetOf = [](TTargetManager* trm) -> std::unique_ptr<IDbTarget> {
            return trm ? std::make_unique<Proxy>(*reinterpret_cast<TFakeDbTarget*>(trm)) : nullptr;
        };
    }
    ~TFakeDbTargets() { DbTargetOf = nullptr; }
    TFakeDbTargets(const TFakeDbTargets&) = delete;
    TFakeDbTargets& operator=(const TFakeDbTargets&) = delete;

private:
    // The manager owns what DbTargetOf gives: a view that forwards to the test's fake.
    class Proxy : public IDbTarget {
    public:
        explicit Proxy(TFakeDbTarget& f) : f_(f) {}
        TAdoHost Host() const override { return f_.Host(); }
        TTargetType Kind() const override { return f_.Kind(); }
        int AseEditorKind() const override { return f_.AseEditorKind(); }
        int Timeout() const override { return f_.Timeout(); }
        bool Suspended() const override { return f_.Suspended(); }
        void Suspend() override { f_.Suspend(); }
        void* Window() const override { return f_.Window(); }
        uintptr_t* ConnHandle() override { return f_.ConnHandle(); }
        void SetConnHandle(uintptr_t h) override { f_.SetConnHandle(h); }
        bool IsSsms() const override { return f_.IsSsms(); }
        std::wstring CaptionText() const override { return f_.CaptionText(); }
        std::wstring TargetCaption() const override { return f_.TargetCaption(); }
        bool StoredConnDisabled() const override { return f_.StoredConnDisabled(); }
        int DbContextCheck() override { return f_.DbContextCheck(); }
        void ClearCompletionCache() override { f_.ClearCompletionCache(); }

    private:
        TFakeDbTarget& f_;
    };
};

} // namespace qv
