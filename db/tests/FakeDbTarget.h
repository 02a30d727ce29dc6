// A target as the target layer shows it to a manager that joins the host's connection.
#pragma once
#include <string>

#include "db/DbTarget.h"

namespace qv {

// A test sets the public fields directly, and the overrides hand them out unchanged. Calls that
// change the target leave their trace in the same fields, where the test can check them.
class TFakeDbTarget : public IDbTarget {
public:
    TAdoHost host = TAdoHost::Other;
    TTargetType kind = tmBase;
    int aseKind = 0, timeout = 25, dbContext = 0, cacheClears = 0;
    bool suspended = false, ssms = false, storedDisabled = false;
    uintptr_t handle = 0;
    // Only a non-null value to pass around; it points to no object and must not be dereferenced.
    void* window = reinterpret_cast<void*>(0x1234);
    std::wstring caption = L"SQLQuery1.sql - srv.master", targetCaption = L"SSMS";

    TAdoHost Host() const override { return host; }
    TTargetType Kind() const override { return kind; }
    int AseEditorKind() const override { return aseKind; }
    int Timeout() const override { return timeout; }
    bool Suspended() const override { return suspended; }
    void Suspend() override { suspended = true; }
    void* Window() const override { return window; }
    // Null while the handle is 0, which stands for no connection. Otherwise the caller gets the
    // field's own address, so a write through it changes this target.
    uintptr_t* ConnHandle() override { return handle ? &handle : nullptr; }
    void SetConnHandle(uintptr_t h) override { handle = h; }
    bool IsSsms() const override { return ssms; }
    std::wstring CaptionText() const override { return caption; }
    std::wstring TargetCaption() const override { return targetCaption; }
    bool StoredConnDisabled() const override { return storedDisabled; }
    int DbContextCheck() override { return dbContext; }
    void ClearCompletionCache() override { ++cacheClears; }
};

} // namespace qv
