// What a database manager reads and changes of the editor target it serves while it joins the
// host's own connection (the ODBC, MySQL and ADO.NET managers); the target layer implements it
// and hands it to TDBManager::Intercept.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/TargetKinds.h"

namespace qv {

// The host families whose ADO.NET add-in differs (from the target kinds of the target layer).
enum class TAdoHost : uint8_t { Other, VisualStudio, Actipro, MySqlWorkbench };

class IDbTarget {
public:
    virtual ~IDbTarget() = default;
    virtual TAdoHost Host() const = 0;
    virtual TTargetType Kind() const { return tmBase; }
    virtual int AseEditorKind() const = 0; // the Actipro host's editor kind
    virtual int Timeout() const = 0;       // the target's command time-out, seconds
    virtual bool Suspended() const = 0;
    virtual void Suspend() = 0;
    virtual void* Window() const = 0;
    virtual uintptr_t* ConnHandle() = 0; // the host connection handle, nullptr when none
    virtual void SetConnHandle(uintptr_t h) { (void)h; }
    virtual bool IsSsms() const = 0;
    virtual std::wstring CaptionText() const = 0;   // the caption window's text, at most 1024 characters
    virtual std::wstring TargetCaption() const = 0; // the caption of the target's settings
    virtual bool StoredConnDisabled() const = 0;    // the stored connection exists and is not enabled
    virtual int DbContextCheck() = 0;               // the host window's database context, check only
    virtual void ClearCompletionCache() {}          // the target's completion cache empties
};

} // namespace qv
