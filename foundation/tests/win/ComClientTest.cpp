#include <gtest/gtest.h>

#include <shlobj.h>

#include <thread>

#include "foundation/win/ComClient.h"
#include "foundation/win/MyRegistry.h"

namespace qv {

namespace {

// {00021401-0000-0000-C000-000000000046}: the shell link object every system registers.
const CLSID kShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// What a fresh CoInitializeEx on this thread reports: S_OK means COM was not initialised.
HRESULT ProbeAndUndo(DWORD model) {
    HRESULT hr = ::CoInitializeEx(nullptr, model);
    if (SUCCEEDED(hr)) ::CoUninitialize();
    return hr;
}

template <class F>
void OnFreshThread(F f) {
    std::thread t(f);
    t.join();
}

TEST(ComClientTest, CreatesAnObjectAndUninitialisesWhatItInitialised) {
    OnFreshThread([] {
        {
            TComClient client;
            ASSERT_TRUE(client.Init());
            EXPECT_EQ(client.lastRes, S_OK);
            EXPECT_TRUE(client.OwnsComInit());
            TComPtr<IUnknown> obj = client.CreateComObject(kShellLink, IID_IUnknown);
            ASSERT_TRUE(obj);
            IShellLinkW* link = nullptr;
            EXPECT_EQ(obj->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&link)), S_OK);
            if (link) link->Release();
            EXPECT_FALSE(client.CreateComObject(CLSID_NULL, IID_IUnknown));
            EXPECT_TRUE(FAILED(client.lastRes));
        }
        EXPECT_EQ(ProbeAndUndo(COINIT_MULTITHREADED), S_OK) << "the client's CoInitialize was balanced";
    });
}

TEST(ComClientTest, LeavesAnotherApartmentAlone) {
    OnFreshThread([] {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            TComClient client;
            ASSERT_TRUE(client.Init()) << "true although COM is in another apartment";
            EXPECT_EQ(client.lastRes, RPC_E_CHANGED_MODE);
            EXPECT_FALSE(client.OwnsComInit());
        }
        // Still initialised: the thread's own CoInitializeEx was not undone by the client.
        EXPECT_EQ(ProbeAndUndo(COINIT_MULTITHREADED), S_FALSE);
        ::CoUninitialize();
    });
}

TEST(ComClientTest, AlreadyInitialisedThreadKeepsItsOwnReference) {
    OnFreshThread([] {
        ASSERT_EQ(::CoInitialize(nullptr), S_OK);
        {
            TComClient client;
            ASSERT_TRUE(client.Init());
            EXPECT_EQ(client.lastRes, S_FALSE);
        }
        EXPECT_EQ(ProbeAndUndo(COINIT_APARTMENTTHREADED), S_FALSE) << "one CoInitialize is still open";
        ::CoUninitialize();
        EXPECT_EQ(ProbeAndUndo(COINIT_APARTMENTTHREADED), S_OK);
    });
}

TEST(ComClientTest, ClientFreedOnAnotherThreadDoesNotUninitialiseThatThread) {
    TComClient* client = nullptr;
    OnFreshThread([&] {
        client = new TComClient;
        ASSERT_TRUE(client->Init());
    });
    OnFreshThread([&] {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        delete client;
        EXPECT_EQ(ProbeAndUndo(COINIT_APARTMENTTHREADED), S_FALSE) << "this thread's own COM stays";
        ::CoUninitialize();
    });
}

TEST(ComClientTest, ProcessWideClientCreatesObjects) {
    OnFreshThread([] { EXPECT_TRUE(ComCreateObject(kShellLink, IID_IShellLinkW)); });
}

TEST(ComClientTest, NetComServerRegistration) {
    const CLSID clsid = {0x6F1C2A40, 0x3B7E, 0x4C55, {0x9A, 0x1D, 0x0E, 0x52, 0xB7, 0xC3, 0xAF, 0x01}};
    const std::wstring key = L"CLSID\\{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3AF01}";
    // Kind 2 reads the 64-bit view; a 32-bit process writes the 32-bit one by default, so each
    // case is written where its kind reads and the other view is cleared.
    auto clear = [&] {
        for (const REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY)}) {
            HKEY classes = nullptr;
            if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_ALL_ACCESS | view, &classes) != ERROR_SUCCESS)
                continue;
            ::RegDeleteTreeW(classes, key.substr(6).c_str());
            ::RegCloseKey(classes);
        }
    };
    auto reg = [&](const wchar_t* cls, const wchar_t* runtime, const wchar_t* codeBase, int kind) {
        clear();
        TMyRegistry r(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(r.OpenKey(key + L"\\InprocServer32", true, kind == 2 ? KEY_WOW64_64KEY : 0));
        if (cls) r.WriteString(L"Class", cls);
        if (runtime) r.WriteString(L"RuntimeVersion", runtime);
        if (codeBase) r.WriteString(L"CodeBase", codeBase);
    };
    const std::wstring path = L"C:\\Program Files\\Q\\Quorvane.Sms.dll";
    struct Case {
        const char* name;
        const wchar_t* cls;
        const wchar_t* rt;
        const wchar_t* cb;
        int kind;
        bool expected;
    };
    const Case cases[] = {
        {"plain path", L"Quorvane.CSmsAddin", L"v4.0.30319", L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 1, true},
        {"file address, any case", L"quorvane.csmsaddin", L"v4.0.30319", L"file:///c:/program files/q/QUORVANE.SMS.DLL",
         1, true},
        {"same four characters of the runtime: kind 2 too", L"Quorvane.CSmsAddin", L"v4.0.1",
         L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 2, true},
        {"runtime 4 is not kind 0", L"Quorvane.CSmsAddin", L"v4.0.30319", L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 0,
         false},
        {"runtime 2 for kind 0", L"Quorvane.CSmsAddin", L"v2.0.50727", L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 0,
         true},
        {"other class", L"Other.Class", L"v4.0.30319", L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 1, false},
        {"missing class", nullptr, L"v4.0.30319", L"C:\\Program Files\\Q\\Quorvane.Sms.dll", 1, false},
        {"other assembly", L"Quorvane.CSmsAddin", L"v4.0.30319", L"file:///C:/Other/Quorvane.Sms.dll", 1, false},
        {"short code base", L"Quorvane.CSmsAddin", L"v4.0.30319", L"file:///", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg(c.cls, c.rt, c.cb, c.kind);
        EXPECT_EQ(IsNetComServerRegistered(path, L"Quorvane.CSmsAddin", clsid, c.kind), c.expected);
    }
    clear();
}

} // namespace

} // namespace qv
