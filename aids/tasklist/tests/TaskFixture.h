// A fresh store folder per test and small readers of what the store holds.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "aids/tasklist/TaskFiles.h"
#include "aids/tasklist/TaskStore.h"

namespace qv {

// Gives each test a folder of its own under the system's temporary directory, named after suite
// and test, and removes it afterwards. SetUp must run first, since it sets root_ and dir; dir is
// what tests hand to the store, while Write and Folder place sources beside it.
class TTaskDirFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                (std::string("qvtask-") + info->test_suite_name() + "-" + info->name());
        // Clears what an interrupted earlier run of the same test left behind.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "store");
        dir = TaskFsText(root_ / "store") + kTaskPathSepText();
    }
    void TearDown() override {
        // With an error code, a file that cannot be deleted does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    static std::wstring kTaskPathSepText() {
#ifdef _WIN32
        return L"\\";
#else
        return L"/";
#endif
    }
    // A file under the test's folder (made with its parents); its full path.
    std::wstring Write(const std::string& rel, const std::string& text) {
        const auto p = (root_ / rel).make_preferred();
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return TaskFsText(p);
    }
    std::wstring Folder(const std::string& rel) {
        const auto p = (root_ / rel).make_preferred();
        std::filesystem::create_directories(p);
        return TaskFsText(p);
    }
    // Replaces the settings; what the store found stays.
    void Settings(const std::string& xml) {
        TTaskStore s(TTaskStore::tmWrite, dir);
        s.Root().remove_child("settings");
        pugi::xml_node st = s.Root().prepend_child("settings");
        pugi::xml_document frag;
        // A failed parse returns before Save, so the file keeps its old settings.
        ASSERT_TRUE(frag.load_string(xml.c_str()));
        for (pugi::xml_node c : frag.children()) st.append_copy(c);
        s.Save();
    }
    bool StoreExists() const { return std::filesystem::exists(root_ / "store" / "Quorvane.tl"); }
    std::filesystem::path root_;
    std::wstring dir;
};

} // namespace qv
