// The product's tasks live in its own folder of the system's task scheduler: a task of another
// program with the same name is neither replaced nor deleted, and settings out of range leave
// the job file of an existing task as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleauto.h>
#include <taskschd.h>

#include <filesystem>
#include <string>

#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/win/ComClient.h"
#include "schedule/win/ScheduleWin.h"

namespace qv {

namespace {

const CLSID kTaskScheduler = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};

// The scheduler's root folder, where other programs keep their tasks.
struct TRoot {
    // Kept because only a successful call may be paired with CoUninitialize. Declared first, it
    // runs before the interface pointers below are used.
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TComPtr<ITaskService> svc;
    TComPtr<ITaskFolder> root;
    // Each step runs only if the one before succeeded. Any failure leaves root empty, which the
    // test checks before it uses the other methods.
    TRoot() {
        VARIANT none;
        ::VariantInit(&none);
        HRESULT hr = ::CoCreateInstance(kTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                        reinterpret_cast<void**>(svc.Out()));
        if (SUCCEEDED(hr)) hr = svc->Connect(none, none, none, none);
        TBstr name(L"\\");
        if (SUCCEEDED(hr)) svc->GetFolder(name, root.Out());
    }
    ~TRoot() {
        // The interfaces are released by hand here, as the members' own destructors would run only
        // after CoUninitialize.
        root.Reset();
        svc.Reset();
        if (SUCCEEDED(com)) ::CoUninitialize();
    }
    // Puts a task straight into the root folder. The description is the mark the test looks for
    // later; it goes into the XML unescaped, so it must not hold & or <. A task left under the
    // name by an earlier run is replaced.
    bool Register(const std::wstring& name, const std::wstring& description) {
        const std::wstring xml =
            L"<?xml version=\"1.0\"?><Task version=\"1.2\" "
            L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
            L"<RegistrationInfo><Description>" +
            description +
            L"</Description></RegistrationInfo><Actions><Exec><Command>notepad.exe</Command>"
            L"</Exec></Actions></Task>";
        VARIANT none;
        ::VariantInit(&none);
        TBstr n(name), x(xml);
        TComPtr<IRegisteredTask> task;
        return SUCCEEDED(root->RegisterTask(n, x, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN, none,
                                            task.Out()));
    }
    // Empty when the task does not exist or its XML cannot be read.
    std::wstring Xml(const std::wstring& name) {
        TBstr n(name);
        TComPtr<IRegisteredTask> task;
        if (FAILED(root->GetTask(n, task.Out()))) return {};
        TBstr x;
        if (FAILED(task->get_Xml(x.Out()))) return {};
        return x.Str();
    }
    void Delete(const std::wstring& name) {
        TBstr n(name);
        root->DeleteTask(n, 0);
    }
};

} // namespace

TEST(ScheduleTasks, AnotherProgramsTaskOfTheSameNameIsNeitherReplacedNorDeleted) {
    TRoot sys;
    ASSERT_TRUE(sys.root) << "the task scheduler";
    const std::wstring name = L"qv_sched_foreign";
    // The foreign task must exist before ours is made, or there would be nothing that could be
    // replaced.
    ASSERT_TRUE(sys.Register(name, L"someone else's backup"));

    TSchedulePars p;
    p.taskName = name;
    std::wstring error;
    ASSERT_TRUE(CreateScheduleQVC(p, L"fts", false, error)) << EncodeUtf8(error);
    // Both tasks now carry one name in two folders: the root's still has its own description,
    // while ours is described by the task name.
    EXPECT_NE(sys.Xml(name).find(L"someone else's backup"), std::wstring::npos) << "the other program's task stays";
    EXPECT_NE(RegisteredTaskXml(name).find(L"<Description>qv_sched_foreign</Description>"), std::wstring::npos);

    EXPECT_TRUE(DeleteScheduleTask(name));
    EXPECT_EQ(RegisteredTaskXml(name), L"");
    EXPECT_NE(sys.Xml(name).find(L"someone else's backup"), std::wstring::npos) << "deleting ours leaves theirs";
    // The product's delete must not reach this task, so the test removes it itself.
    sys.Delete(name);
    std::filesystem::remove(std::filesystem::path(ScheduleJobFileName(GetScheduleDir(), name)));
}

// Makes a valid task, then tries to replace it with a modifier of 0. The refusal has to come
// before anything is written, or the old task would run the new job text.
TEST(ScheduleTasks, SettingsOutOfRangeLeaveTheJobFileOfATaskAsItWas) {
    TSchedulePars p;
    p.taskName = L"qv_sched_kept";
    std::wstring error;
    ASSERT_TRUE(CreateScheduleQVC(p, L"fts=Sales", false, error)) << EncodeUtf8(error);
    const std::wstring job = ScheduleJobFileName(GetScheduleDir(), p.taskName);
    std::string before;
    // The whole file is kept as bytes, so any rewrite that changes it shows, even in line ends.
    ASSERT_TRUE(LoadFileBytes(job, before));

    p.modifier = 0; // every 0 days
    // The job text differs from the first one on purpose: were the file written before the check,
    // "fts=Other" would be in it.
    EXPECT_FALSE(CreateScheduleQVC(p, L"fts=Other", false, error));
    EXPECT_EQ(error, L"The schedule settings are not valid.");
    std::string after;
    ASSERT_TRUE(LoadFileBytes(job, after));
    EXPECT_EQ(after, before) << "the task still runs the job it was given";
    EXPECT_NE(RegisteredTaskXml(p.taskName), L"") << "and is still registered";

    DeleteScheduleTask(p.taskName);
    std::filesystem::remove(std::filesystem::path(job));
}

} // namespace qv
