// Restores the process-wide system seams, log state and folder caches after a test that
// replaces them, and gives a fresh temporary log file.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

class TSeamsGuard {
public:
    TSeamsGuard() : saved_(SysSeams()) { ResetState(); }
    ~TSeamsGuard() {
        SysSeams() = saved_;
        ResetState();
    }
    TSeamsGuard(const TSeamsGuard&) = delete;
    TSeamsGuard& operator=(const TSeamsGuard&) = delete;

private:
    static void ResetState() {
        TraceLogLevel = TraceMsgLevel = 0;
        ErrHandling = ehNormal;
        ExcCount = 0;
        ExcFloodProc = nullptr;
        ErrReportEmail = ErrReportProxySrv = ErrReportProxyPort = L"";
        AttachedMode = CmdLineMode = false;
        ResetFolderCaches();
        ResetLogNames();
    }
    TSysSeams saved_;
};

// A log file of its own in the temporary folder, removed afterwards.
class TTempLog {
public:
    explicit TTempLog(const std::string& tag) {
        path_ = std::filesystem::temp_directory_path() /
                ("qvlog-" + tag + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".log");
        std::filesystem::remove(path_);
        SetLogFileName(path_.wstring());
    }
    ~TTempLog() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    std::string Read() const { return ReadFileBytes(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace qv
