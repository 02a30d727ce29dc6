// The window classes a module registers are its own and all go when it unloads.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/win/ModuleClasses.h"

namespace qv {

namespace {

bool Registered(HINSTANCE inst, const wchar_t* name) {
    WNDCLASSEXW wc{sizeof(wc)};
    return ::GetClassInfoExW(inst, name, &wc) != 0;
}

} // namespace

TEST(ModuleClasses, RegisteredOnTheModuleOnlyAndAllTakenBackAtUnload) {
    const HINSTANCE self = ThisModule();
    ASSERT_EQ(self, ::GetModuleHandleW(nullptr)) << "a program's own code: its module is the program";
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.style = CS_GLOBALCLASS; // never global: a host's own windows must not meet it
    wc.lpszClassName = L"QvModuleClassA";
    ASSERT_TRUE(RegisterModuleClass(wc));
    EXPECT_TRUE(RegisterModuleClass(wc)) << "already registered counts as registered";
    wc.lpszClassName = L"QvModuleClassB";
    ASSERT_TRUE(RegisterModuleClass(wc));
    EXPECT_TRUE(Registered(self, L"QvModuleClassA"));
    EXPECT_TRUE(Registered(self, L"QvModuleClassB"));
    WNDCLASSEXW global{sizeof(global)};
    ASSERT_TRUE(::GetClassInfoExW(self, L"QvModuleClassA", &global));
    EXPECT_EQ(global.style & CS_GLOBALCLASS, 0u);
    // A class a control library registered for the module is remembered too.
    WNDCLASSEXW other{};
    other.cbSize = sizeof(other);
    other.lpfnWndProc = ::DefWindowProcW;
    other.hInstance = self;
    other.lpszClassName = L"QvModuleClassC";
    ASSERT_NE(::RegisterClassExW(&other), 0);
    RememberModuleClass(L"QvModuleClassC", self);

    UnregisterModuleClasses();
    for (const wchar_t* name : {L"QvModuleClassA", L"QvModuleClassB", L"QvModuleClassC"})
        EXPECT_FALSE(Registered(self, name)) << "left registered: " << static_cast<const void*>(name);
    // Registering again after that works (a library loaded a second time).
    wc.lpszClassName = L"QvModuleClassA";
    EXPECT_TRUE(RegisterModuleClass(wc));
    UnregisterModuleClasses();
    EXPECT_FALSE(Registered(self, L"QvModuleClassA"));
}

} // namespace qv
