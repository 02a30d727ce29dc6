// The engine loads SQLite by name at run time and needs full-text search (FTS4) for the
// code repository: prove that the library we ship loads that way and has it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

struct sqlite3;
struct sqlite3_stmt;
using OpenFn = int (*)(const char*, sqlite3**);
using CloseFn = int (*)(sqlite3*);
using ExecFn = int (*)(sqlite3*, const char*, void*, void*, char**);
using PrepareFn = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
using StepFn = int (*)(sqlite3_stmt*);
using ColumnTextFn = const unsigned char* (*)(sqlite3_stmt*, int);
using FinalizeFn = int (*)(sqlite3_stmt*);
constexpr int kOk = 0, kRow = 100;

class Library {
public:
    explicit Library(const char* path) {
#ifdef _WIN32
        handle_ = ::LoadLibraryA(path);
#else
        handle_ = ::dlopen(path, RTLD_NOW);
#endif
    }
    ~Library() {
#ifdef _WIN32
        if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
        if (handle_) ::dlclose(handle_);
#endif
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return handle_ != nullptr; }
    template <class F>
    F Get(const char* name) const {
#ifdef _WIN32
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
        return reinterpret_cast<F>(::dlsym(handle_, name));
#endif
    }

private:
    void* handle_ = nullptr;
};

TEST(SqliteLibrary, LoadsByNameAndMatchesFts4WithPorterStemming) {
    Library lib(QV_SQLITE_DLL);
    ASSERT_TRUE(lib.Loaded()) << QV_SQLITE_DLL;
    auto open = lib.Get<OpenFn>("sqlite3_open");
    auto close = lib.Get<CloseFn>("sqlite3_close");
    auto exec = lib.Get<ExecFn>("sqlite3_exec");
    auto prepare = lib.Get<PrepareFn>("sqlite3_prepare_v2");
    auto step = lib.Get<StepFn>("sqlite3_step");
    auto text = lib.Get<ColumnTextFn>("sqlite3_column_text");
    auto finalize = lib.Get<FinalizeFn>("sqlite3_finalize");
    ASSERT_TRUE(open && close && exec && prepare && step && text && finalize);

    sqlite3* db = nullptr;
    ASSERT_EQ(open(":memory:", &db), kOk);
    ASSERT_EQ(exec(db,
                   "CREATE VIRTUAL TABLE code USING fts4(name, body, tokenize=porter);"
                   "INSERT INTO code VALUES('p_orders', 'select * from orders where shipped');"
                   "INSERT INTO code VALUES('p_users', 'update users set name = 1');",
                   nullptr, nullptr, nullptr),
              kOk);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(prepare(db, "SELECT name FROM code WHERE code MATCH 'ship'", -1, &st, nullptr), kOk);
    std::vector<std::string> names;
    while (step(st) == kRow) names.emplace_back(reinterpret_cast<const char*>(text(st, 0)));
    finalize(st);
    close(db);
    EXPECT_EQ(names, std::vector<std::string>{"p_orders"});
}

} // namespace
