#include "foundation/win/MyImageHlp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestEquipment.h"

namespace qv {

namespace {

using TIntFn = int (*)(int, int);
using TRipFn = int (*)(int);

template <class F>
F ProcOf(HMODULE mod, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(mod, name)));
}

// qvcaller.dll imports QvAdd by name and QvMul by ordinal 7 from qvtarget.dll.
struct TestDlls : ::testing::Test {
    HMODULE target = nullptr, caller = nullptr;
    TIntFn callAdd = nullptr, callMul = nullptr;
    void SetUp() override {
        // The caller's folder is searched for the target it imports.
        caller = ::LoadLibraryExW(TestDll("qvcaller.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(caller, nullptr);
        target = ::GetModuleHandleW(L"qvtarget.dll");
        ASSERT_NE(target, nullptr);
        callAdd = ProcOf<TIntFn>(caller, "CallAdd");
        callMul = ProcOf<TIntFn>(caller, "CallMul");
        ASSERT_TRUE(callAdd && callMul);
    }
    void TearDown() override {
        if (caller) ::FreeLibrary(caller);
    }
    template <class F>
    F Export(const char* name) {
        return ProcOf<F>(target, name);
    }
};

TImgIntercept* current = nullptr;
int FakeAdd(int a, int b) { return current->OriginalAs<TIntFn>()(a, b) + 1000; }
int FakeMul(int a, int b) { return -a * b; }
int FakeRip(int x) { return current->OriginalAs<TRipFn>()(x) * 2; }

DWORD Protection(void* address) {
    MEMORY_BASIC_INFORMATION mbi{};
    ::VirtualQuery(address, &mbi, sizeof(mbi));
    return mbi.Protect;
}

TEST_F(TestDlls, ImportSlotByNameAndOrdinalDivertsOnlyThatModuleAndRestores) {
    struct Case {
        const char* proc;
        TIntFn fake;
        int expectOn;
    };
    const Case cases[] = {{"QvAdd", FakeAdd, 1005}, {"qvadd", FakeAdd, 1005}, {"Ord: 7", FakeMul, -6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc);
        TIntFn direct = c.fake == FakeMul ? ProcOf<TIntFn>(target, MAKEINTRESOURCEA(7)) : Export<TIntFn>("QvAdd");
        TIntFn viaCaller = c.fake == FakeMul ? callMul : callAdd;
        int plain = viaCaller(2, 3);
        {
            TImgIntercept icpt(nullptr, caller, reinterpret_cast<void*>(c.fake));
            current = &icpt;
            ASSERT_TRUE(icpt.Init("QVTARGET.DLL", c.proc));
            EXPECT_EQ(icpt._initType, 1);
            EXPECT_EQ(icpt.val_real, reinterpret_cast<void*>(direct));
            const DWORD protBefore = Protection(icpt.val_addr);
            icpt.SetEnabled(true);
            EXPECT_TRUE(icpt.Enabled());
            EXPECT_EQ(viaCaller(2, 3), c.expectOn);
            EXPECT_EQ(direct(2, 3), plain) << "other callers are not diverted";
            EXPECT_EQ(Protection(icpt.val_addr), protBefore);
            icpt.SetEnabled(false);
            EXPECT_EQ(viaCaller(2, 3), plain);
            icpt.SetEnabled(true);
        } // destruction switches it off
        EXPECT_EQ(viaCaller(2, 3), plain);
    }
}

TEST_F(TestDlls, ImportSlotInitFailsForUnknownNamesAndLaterInitStillWorks) {
    TImgIntercept icpt(nullptr, caller, reinterpret_cast<void*>(FakeMul));
    EXPECT_FALSE(icpt.Init("kernel33.dll", "QvAdd"));
    EXPECT_FALSE(icpt.Init("qvtarget.dll", "QvSub"));
    EXPECT_FALSE(icpt.Init("qvtarget.dll", "Ord: 8"));
    icpt.SetEnabled(true);
    EXPECT_FALSE(icpt.Enabled()) << "nothing was initialised";
    void* slot = nullptr;
    ASSERT_NE(FindImportSlot(nullptr, caller, "qvtarget.dll", "QvAdd", nullptr, &slot), nullptr);
    ASSERT_TRUE(icpt.Init(slot));
    icpt.SetEnabled(true);
    EXPECT_EQ(callAdd(2, 3), -6);
    EXPECT_TRUE(icpt.Init("qvtarget.dll", "Ord: 7")) << "a second initialisation changes nothing";
    EXPECT_EQ(icpt.val_addr, slot);
}

TEST(FindImportSlot, ReadsNamesAfterTheLibraryNameWithoutANameTableAndLastMatchWins) {
    // A minimal 64-bit image: headers, then two descriptors of "lib.dll" without name tables.
    std::vector<std::uint8_t> img(0x400, 0);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(img.data());
    dos->e_magic = IMAGE_DOS_SIGNATURE;
    dos->e_lfanew = 0x40;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(img.data() + 0x40);
    nt->Signature = IMAGE_NT_SIGNATURE;
    nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    nt->OptionalHeader.SizeOfImage = static_cast<DWORD>(img.size());
    nt->OptionalHeader.NumberOfRvaAndSizes = 16;
    nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {0x200, 3 * sizeof(IMAGE_IMPORT_DESCRIPTOR)};
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(img.data() + 0x200);
    const char names[] = "LIB.dll\0\0Alpha\0Beta\0";
    std::memcpy(img.data() + 0x300, names, sizeof(names));
    desc[0].Name = desc[1].Name = 0x300;
    desc[0].FirstThunk = 0x280;
    desc[1].FirstThunk = 0x2A0;
    const std::uint64_t slots[] = {0x1111, 0x2222, 0, 0x3333, 0x4444, 0};
    std::memcpy(img.data() + 0x280, slots, 24);
    std::memcpy(img.data() + 0x2A0, slots + 3, 24);

    void* slot = nullptr;
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "beta", nullptr, &slot), reinterpret_cast<void*>(0x4444));
    EXPECT_EQ(slot, img.data() + 0x2A8);
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "Alpha", nullptr, nullptr),
              reinterpret_cast<void*>(0x3333));
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "Gamma", nullptr, nullptr), nullptr);

    // A table pointing outside the image is not followed.
    desc[1].FirstThunk = 0x7FFFFFF0;
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "Alpha", nullptr, nullptr),
              reinterpret_cast<void*>(0x1111));
    // An image size beyond the memory really there, and memory that is no image at all.
    nt->OptionalHeader.SizeOfImage = 0x7FFF0000;
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "Alpha", nullptr, nullptr), nullptr);
    reinterpret_cast<IMAGE_DOS_HEADER*>(img.data())->e_magic = 0;
    EXPECT_EQ(FindImportSlot(nullptr, img.data(), "lib.dll", "Alpha", nullptr, nullptr), nullptr);
    void* reserved = ::VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    EXPECT_EQ(FindImportSlot(nullptr, reserved, "lib.dll", "Alpha", nullptr, nullptr), nullptr);
    ::VirtualFree(reserved, 0, MEM_RELEASE);
}

TEST_F(TestDlls, CodePatchDivertsEveryCallerCallsTheOriginalThroughTheTrampolineAndRestores) {
    struct Case {
        const char* name;
        void* fake;
    };
    const Case cases[] = {{"QvAdd", reinterpret_cast<void*>(FakeAdd)}, {"QvRipRead", reinterpret_cast<void*>(FakeRip)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* entry = Export<std::uint8_t*>(c.name);
        ASSERT_NE(entry, nullptr);
        std::uint8_t before[TImgIntercept::PatchSize];
        std::memcpy(before, entry, sizeof(before));
        const DWORD protBefore = Protection(entry);
        auto call = [&] {
            return c.fake == reinterpret_cast<void*>(FakeAdd) ? reinterpret_cast<TIntFn>(entry)(2, 3)
                                                              : reinterpret_cast<TRipFn>(entry)(5);
        };
        const int plain = call();
        {
            TImgIntercept icpt(nullptr, nullptr, c.fake);
            current = &icpt;
            ASSERT_TRUE(icpt.InitCode("qvtarget.dll", c.name));
            EXPECT_EQ(icpt._initType, 2);
            EXPECT_EQ(icpt.hMod, target);
            EXPECT_EQ(std::memcmp(icpt.val_prev, before, sizeof(before)), 0);
            icpt.SetEnabled(true);
            std::uint8_t on[TImgIntercept::PatchSize];
            std::memcpy(on, entry, sizeof(on));
            if (sizeof(void*) == 8) {
                EXPECT_EQ(on[0], 0x48);
                EXPECT_EQ(on[1], 0xB8);
                EXPECT_EQ(std::memcmp(on + 2, &icpt.val_new, 8), 0);
                EXPECT_EQ(on[10], 0xFF);
                EXPECT_EQ(on[11], 0xE0);
            } else {
                EXPECT_EQ(on[0], 0xE9);
            }
            EXPECT_EQ(Protection(entry), protBefore);
            const int expected = c.fake == reinterpret_cast<void*>(FakeAdd) ? plain + 1000 : plain * 2;
            EXPECT_EQ(call(), expected) << "the fake reached the real function while patched";
            if (c.fake == reinterpret_cast<void*>(FakeAdd)) {
                EXPECT_EQ(callAdd(2, 3), expected) << "calls through the import table are diverted too";
            }
            icpt.SetEnabled(false);
            EXPECT_EQ(std::memcmp(entry, before, sizeof(before)), 0);
            EXPECT_EQ(call(), plain);
            icpt.SetEnabled(true);
            EXPECT_EQ(std::memcmp(entry, on, sizeof(on)), 0);
        }
        EXPECT_EQ(std::memcmp(entry, before, sizeof(before)), 0);
        EXPECT_EQ(call(), plain);
    }
}

// The 32-bit engine cannot run here, so its entry decoding is checked on byte tables; the
// 64-bit decoding runs for real in the tests above as well.
TEST(ImgIntercept, EntryLengthCoversThePatchWithWholeInstructions) {
    struct Case {
        const char* what;
        bool x64;
        std::vector<std::uint8_t> code;
        std::size_t len;
    };
    const Case cases[] = {
        {"push ebp; mov ebp,esp; sub esp,18", false, {0x55, 0x89, 0xE5, 0x83, 0xEC, 0x18}, 6},
        {"mov edi,edi; push ebp; mov ebp,esp", false, {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, 5},
        {"push -1; push imm32", false, {0x6A, 0xFF, 0x68, 1, 2, 3, 4}, 7},
        {"mov eax,fs:[0]", false, {0x64, 0xA1, 0, 0, 0, 0}, 6},
        {"sub esp,imm32", false, {0x81, 0xEC, 0, 1, 0, 0}, 6},
        {"inc eax x5 (no REX in 32-bit)", false, {0x40, 0x40, 0x40, 0x40, 0x40}, 5},
        {"jmp rel32 covering the patch", false, {0xE9, 1, 2, 3, 4}, 5},
        {"ret", false, {0xC3}, 0},
        {"short jmp", false, {0xEB, 0x05}, 0},
        {"mov [rsp+8],rbx; push rdi; sub rsp,20; mov rdi,rcx",
         true,
         {0x48, 0x89, 0x5C, 0x24, 0x08, 0x57, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x8B, 0xF9},
         13},
        {"push rbx (REX); sub rsp,20; mov rbx,rcx; call rel32",
         true,
         {0x40, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x8B, 0xD9, 0xE8, 1, 2, 3, 4},
         14},
        {"mov eax,[rip+x]; add; sub; add",
         true,
         {0x8B, 0x05, 1, 2, 3, 4, 0x01, 0xC8, 0x83, 0xE8, 0x01, 0x83, 0xC0, 0x01},
         14},
        {"mov rax,imm64; jmp rax", true, {0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xE0}, 12},
        {"jmp [rip+x] before the patch ends", true, {0xFF, 0x25, 1, 2, 3, 4}, 0},
        {"unknown opcode", true, {0x48, 0x89, 0xE5, 0xCE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t code[32];
        std::memset(code, 0xCC, sizeof(code)); // int3 behind the case: never part of an entry
        std::memcpy(code, c.code.data(), c.code.size());
        EXPECT_EQ(MovableEntryLength(code, c.x64 ? 12 : 5, c.x64), c.len);
    }
}

TEST(ImgIntercept, CodePatchRefusesEntriesItCannotMove) {
    // ret at once: the jump would spill over whatever follows the function.
    alignas(16) static std::uint8_t shortFn[32] = {0xC3};
    // A short conditional branch inside the bytes the jump covers.
    alignas(16) static std::uint8_t shortBranch[32] = {0x85, 0xC9, 0x74, 0x02, 0x31, 0xC0, 0xC3};
    for (std::uint8_t* fn : {shortFn, shortBranch}) {
        TImgIntercept icpt(nullptr, nullptr, reinterpret_cast<void*>(FakeMul));
        EXPECT_FALSE(icpt.InitCode(fn));
        icpt.SetEnabled(true);
        EXPECT_FALSE(icpt.Enabled());
        EXPECT_EQ(fn[0], shortFn == fn ? 0xC3 : 0x85);
    }
    TImgIntercept missing(nullptr, nullptr, reinterpret_cast<void*>(FakeMul));
    EXPECT_FALSE(missing.InitCode("qvnotloaded.dll", "QvAdd"));
    EXPECT_FALSE(missing.InitCode(nullptr));
}

} // namespace

} // namespace qv
