// Scratch folders and whole-file writes for the preferences tests (reads: foundation/tests/TestFiles.h).
#pragma once
#include <gtest/gtest.h>

#include "foundation/SysSeams.h"
#include "foundation/tests/TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv {

inline std::filesystem::path ScratchDir() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto d =
        std::filesystem::temp_directory_path() / (std::string("qvp_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

inline std::wstring Wide(const std::filesystem::path& p) { return p.wstring(); }

// A one-byte code page for the test's length, as on a Western system: what it cannot hold
// becomes '?'.
struct SingleByteAnsi {
    TSysSeams saved = SysSeams();
    SingleByteAnsi() {
        SysSeams().wideToAnsi = [](const std::wstring& s) {
            std::string r;
            for (wchar_t c : s) r += (static_cast<uint32_t>(c) < 256) ? static_cast<char>(c) : '?';
            return r;
        };
        SysSeams().ansiToWide = [](const std::string& s) {
            std::wstring r;
            for (char c : s) r += static_cast<wchar_t>(static_cast<unsigned char>(c));
            return r;
        };
    }
    ~SingleByteAnsi() { SysSeams() = saved; }
};

} // namespace qv
