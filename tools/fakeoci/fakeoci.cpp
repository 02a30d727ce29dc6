// A stand-in for the Oracle client library that serves scripted sessions to the tests: users
// with their logon modes, statements with columns, rows, errors and parse offsets, a statement
// that runs until a break, and a dropped connection. It checks the calls it receives (handle
// kinds, order, text lengths in bytes, iteration counts) and lists every deviation.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
// The extern "C" linkage keeps the plain names even inside namespace qv, so a program that loads
// the library at run time finds each function under the name it asks for.
#define FX extern "C" __declspec(dllexport)
#else
// Default visibility exports the functions even when the build hides symbols by default.
#define FX extern "C" __attribute__((visibility("default")))
#endif

namespace qv {

namespace {
using sword = int32_t;
// Carried by each object until its destructor clears it; As compares it before accepting a handle.
enum { kMagic = 0x0C1F4E11 };
// Base of all handles and descriptors. They leave the library as void* and come back through a
// cast to Obj*, so Obj must stay the first base of each derived type. The virtual destructor lets
// Free delete any of them through this type.
struct Obj {
    uint32_t magic = kMagic;
    uint32_t type;
    // The environment an object was allocated from, by which OCIHandleFree finds objects that
    // outlive it. Defines and binds leave it null, because they are freed with their statement.
    void* env = nullptr;
    explicit Obj(uint32_t t) : type(t) {}
    virtual ~Obj() { magic = 0; }
};
// Filled by Fail and read by OCIErrorGet. A call that succeeds does not clear it, so its content
// means something only after a failed call.
struct Err : Obj {
    Err() : Obj(2) {}
    int code = 0;
    std::vector<std::u16string> recs;
};
struct Ses;
struct Srv : Obj {
    Srv() : Obj(8) {}
    bool attached = false;
    // Set by FakeOciDropConnections and not cleared by a later attach, so connecting again takes a
    // new server handle.
    bool dropped = false;
};
struct Svc : Obj {
    Svc() : Obj(3) {}
    Srv* srv = nullptr;
    Ses* ses = nullptr;
};
// The server is noted at logon, which lets OCIServerDetach see that a session on it is still open.
struct Ses : Obj {
    Ses() : Obj(9) {}
    std::u16string user, pswd;
    bool begun = false;
    Srv* srv = nullptr;
};
struct Col {
    std::u16string name;
    uint16_t type = 1, size = 0, disp = 0, csid = 873;
    uint8_t form = 1, nullOk = 1;
    int16_t prec = 0;
    int8_t scale = 0;
    uint8_t fs = 0, lf = 0;
};
// What one statement text does when it runs. Statements point to their script and parameter
// handles to one of its columns, so finish the columns before the test uses them, and do not call
// FakeOciReset while such a handle is still to be used.
struct Script {
    uint16_t stmtType = 1;
    std::vector<Col> cols;
    std::vector<std::vector<std::string>> rows;
    // 0 means that the statement succeeds.
    int errCode = 0;
    std::string errMsg;
    uint16_t errOffset = 0;
    bool errOnParse = false;
    bool blocks = false;
    uint32_t affected = 0;
};
// Where the value of one column goes. Just the addresses are kept and the fetch writes through
// them, so the caller's buffers must stay in place until the last fetch.
struct Def : Obj {
    Def() : Obj(6) {}
    uint32_t pos = 0;
    void* valuep = nullptr;
    int32_t size = 0;
    uint16_t dty = 0;
    void* indp = nullptr;
    uint16_t* rlenp = nullptr;
    uint16_t csid = 0;
    uint8_t form = 1;
    uint32_t mode = 0; // 2: the value comes piece by piece (OCIStmtGetPieceInfo / SetPieceInfo)
};
// The address of a bound value, not a copy. BoundText reads through it at execution, so a value
// changed between bind and execute is recorded as changed, and the buffer must still exist then.
struct Bnd : Obj {
    Bnd() : Obj(5) {}
    std::u16string name;
    void* valuep = nullptr;
    int32_t size = 0;
    uint16_t dty = 0;
    uint16_t csid = 0;
    uint8_t form = 1;
    const int16_t* indp = nullptr;
};
struct Stmt : Obj {
    Stmt() : Obj(4) {}
    std::u16string sql;
    // Null when the prepared text has no script; the execution then fails with ORA-00942.
    const Script* sc = nullptr;
    bool prepared = false;
    bool executed = false;
    // Index of the row the next fetch delivers; an execution sets it back to 0.
    size_t next = 0;
    // For a query the rows fetched so far, for other statements the scripted number of affected
    // rows.
    uint32_t rows = 0;
    uint16_t errOffset = 0;
    std::map<uint32_t, Def*> defs;
    // Binds of earlier prepares stay here until the statement handle is freed, so the handles
    // given out for them remain live.
    std::vector<Bnd*> binds;
    size_t bindsFrom = 0; // the binds of the statement prepared last begin here
    // A long value handed out in pieces: 1 the fetch waits for GetPieceInfo, 2 for SetPieceInfo,
    // 3 for the fetch that fills the buffer given.
    int pieceState = 0;
    // OCIStmtSetPieceInfo receives the define alone and finds its statement through this pointer.
    Def* pieceDef = nullptr;
    std::string pieceData;
    // Bytes already delivered; 0 means that the next piece is the first.
    size_t pieceAt = 0;
    uint8_t piece = 0;
    void* pieceBuf = nullptr;
    // The caller's variable: the room in the buffer before a fetch, the bytes written after it.
    uint32_t* pieceLen = nullptr;
    int16_t* pieceInd = nullptr;
};
// Describes one result column. Each OCIParamGet makes a new one, which the caller releases with
// OCIDescriptorFree.
struct Prm : Obj {
    Prm() : Obj(53) {}
    const Col* col = nullptr;
};
struct DtDesc : Obj {
    explicit DtDesc(uint32_t t) : Obj(t) {}
    int16_t y = 0;
    uint8_t mo = 0, d = 0, h = 0, mi = 0, s = 0;
    uint32_t fs = 0;
    int8_t tzh = 0, tzm = 0;
    std::u16string tzn;
};
// A negative interval carries its sign in each field: minus one year and six months is y = -1 and
// mo = -6. BoundText writes the sign once, as "-1-6".
struct IvDesc : Obj {
    explicit IvDesc(uint32_t t) : Obj(t) {}
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, fs = 0;
};
struct Env : Obj {
    Env() : Obj(1) {}
};

// One permitted logon. The mode is part of the match, so a user who may log on in two modes needs
// two entries.
struct User {
    std::u16string name, pswd;
    uint32_t mode;
};
// Guards all the shared state below and the objects themselves. The internal helpers expect the
// caller to hold it. It is not recursive, so an exported function must not call another one while
// holding it.
std::mutex mu;
std::condition_variable breakCv;
// The condition that a blocking execution waits for; the flag tells a real break from a spurious
// wake-up.
bool breakFlag = false;
std::vector<User> users;
std::map<std::u16string, Script> scripts;
std::vector<std::string> violations, calls;
// Register of the objects that are not freed yet. The keys alone matter, and their number is the
// result of FakeOciReport, by which a test can notice leaks.
std::map<Obj*, bool> live;
std::u16string lastText; // the last text the library was given as a date or interval
// The values each executed DML statement received, one "name=value" line per bind (see
// BoundText), the statements "\n"-separated.
std::vector<std::string> bound;

// Widens each byte to one code unit and decodes nothing, so a letter that takes two bytes in UTF-8
// becomes two units. Plain ASCII comes through unchanged.
std::u16string U16(const char* s) {
    std::u16string r;
    while (*s) r.push_back(char16_t(uint8_t(*s++)));
    return r;
}
// For logs and comparisons: units from 128 on become "?", so different texts outside ASCII can
// look the same here.
std::string U8(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) r.push_back(c < 128 ? char(c) : '?');
    return r;
}
void Violation(const std::string& v) { violations.push_back(v); }
// Turns a raw handle into its type, or records a violation and returns null. The register is asked
// before a field is read, so a pointer to a freed object is refused without touching its memory.
template <class T>
T* As(void* h, uint32_t type, const char* fn) {
    auto* o = static_cast<Obj*>(h);
    if (!o || !live.count(o) || o->magic != kMagic || o->type != type) {
        Violation(std::string(fn) + ": wrong handle");
        return nullptr;
    }
    return static_cast<T*>(o);
}
// Replaces the records of the error handle with one message and returns -1, so that callers can
// return the result directly. A null handle is accepted and the message is then lost.
sword Fail(Err* e, int code, const std::string& msg) {
    if (e) {
        e->code = code;
        e->recs = {U16(msg.c_str())};
    }
    return -1;
}
// Registers a new object; without this step As would refuse it as a wrong handle.
template <class T>
T* Make(T* o) {
    live[o] = true;
    return o;
}
// Takes the object out of the register first, so the register never holds a deleted pointer.
void Free(Obj* o) {
    live.erase(o);
    delete o;
}
// Lengths are in bytes: 6 bytes give 3 code units. An odd length points to a caller counting
// characters; it is recorded and the last byte is ignored.
std::u16string Text(const uint8_t* p, uint32_t bytes, const char* fn) {
    if (bytes % 2) Violation(std::string(fn) + ": odd byte length of a UTF-16 text");
    return std::u16string(reinterpret_cast<const char16_t*>(p), bytes / 2);
}
// Tells two cases apart. A missing server or session is a mistake of the caller and counts as a
// violation with ORA-03114, while a dropped connection is scripted and gives just ORA-03113. On
// false the caller returns rc.
bool Connected(Svc* svc, Err* err, sword& rc) {
    if (!svc || !svc->srv || !svc->srv->attached || !svc->ses || !svc->ses->begun) {
        Violation("call on a service context without a session");
        rc = Fail(err, 3114, "ORA-03114: not connected to ORACLE");
        return false;
    }
    if (svc->srv->dropped) {
        rc = Fail(err, 3113, "ORA-03113: end-of-file on communication channel");
        return false;
    }
    return true;
}
// Reads a number at a fixed place: from "2024-03-05", position 5 and length 2 give 3. std::stoi
// throws when no digits stand there, so scripted values must keep the exact layout.
int Num(const std::string& s, size_t at, size_t n) { return std::stoi(s.substr(at, n)); }
} // namespace

namespace {
// What a statement receives for one bind when it runs, as "name=value":
//   descriptors (187, 188, 232 timestamps; 189, 190 intervals) "Y-MM-DD HH:MI:SS.FFFFFFFFF +HH:MM"
//   or "... region", "[-]Y-M", "[-]D HH:MI:SS.FFFFFFFFF"; the descriptor must be live and of the
//   kind the type needs; 12 (7-byte date) "Y-MM-DD HH:MI:SS"; 1 and 5 the text; 3 the integer;
//   others the byte count; "NULL" for a null indicator.
std::string BoundText(const Bnd& b) {
    char buf[160];
    std::string v;
    // Comes before any use of valuep, since a NULL bind need not have a value behind it.
    if (b.indp && *b.indp == -1) return U8(b.name) + "=NULL";
    // For these types valuep points to a variable that holds the descriptor pointer, hence the
    // extra step. Looking it up at execution catches a descriptor that was freed after the bind.
    auto descOf = [&](uint32_t want) -> Obj* {
        void* d = b.valuep ? *static_cast<void* const*>(b.valuep) : nullptr;
        auto* o = static_cast<Obj*>(d);
        if (!o || !live.count(o) || o->magic != kMagic) {
            Violation("bind " + U8(b.name) + ": descriptor freed or never allocated");
            return nullptr;
        }
        if (o->type != want) {
            Violation("bind " + U8(b.name) + ": descriptor of type " + std::to_string(o->type) + " for SQL type " +
                      std::to_string(b.dty));
            return nullptr;
        }
        return o;
    };
    switch (b.dty) {
        case 187:
        case 188:
        case 232: {
            // Each SQL type needs its own kind of descriptor: 187 takes 68, 188 takes 69 and 232
            // takes 70.
            auto* t = static_cast<DtDesc*>(descOf(b.dty == 187 ? 68 : b.dty == 188 ? 69 : 70));
            if (!t) return U8(b.name) + "=?";
            std::snprintf(buf, sizeof buf, "%d-%02u-%02u %02u:%02u:%02u.%09u", t->y, t->mo, t->d, t->h, t->mi, t->s,
                          t->fs);
            v = buf;
            if (!t->tzn.empty()) v += " " + U8(t->tzn);
            break;
        }
        case 189: {
            auto* t = static_cast<IvDesc*>(descOf(62));
            if (!t) return U8(b.name) + "=?";
            const bool neg = t->y < 0 || t->mo < 0;
            v = std::string(neg ? "-" : "") + std::to_string(std::abs(t->y)) + "-" + std::to_string(std::abs(t->mo));
            break;
        }
        case 190: {
            auto* t = static_cast<IvDesc*>(descOf(63));
            if (!t) return U8(b.name) + "=?";
            // One negative field is enough for the leading minus, and the fields are then printed
            // without sign: d = -1 and h = -2 give "-1 02:00:00.000000000".
            const bool neg = t->d < 0 || t->h < 0 || t->mi < 0 || t->s < 0 || t->fs < 0;
            std::snprintf(buf, sizeof buf, "%s%d %02d:%02d:%02d.%09d", neg ? "-" : "", std::abs(t->d), std::abs(t->h),
                          std::abs(t->mi), std::abs(t->s), std::abs(t->fs));
            v = buf;
            break;
        }
        case 12: {
            const auto* p = static_cast<const uint8_t*>(b.valuep);
            // Century and year are stored plus 100, and hour, minute and second plus 1. The bytes
            // 120, 124, 3, 5, 14, 8, 10 give "2024-03-05 13:07:09".
            std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", (p[0] - 100) * 100 + (p[1] - 100), p[2], p[3],
                          p[4] - 1, p[5] - 1, p[6] - 1);
            v = buf;
            break;
        }
        case 1:
        case 5: {
            const auto* p = static_cast<const char*>(b.valuep);
            size_t n = size_t(std::max(b.size, 0));
            if (b.dty == 5 && n > 0) --n; // the terminator
            v.assign(p, n);
            break;
        }
        case 3: {
            long long x = 0;
            // Integers of 8 and 4 bytes are read, any other size shows as 0. The copy avoids
            // reading through a pointer that may not be aligned.
            if (b.size == 8) {
                int64_t y;
                std::memcpy(&y, b.valuep, 8);
                x = y;
            } else if (b.size == 4) {
                int32_t y;
                std::memcpy(&y, b.valuep, 4);
                x = y;
            }
            v = std::to_string(x);
            break;
        }
        default:
            v = std::to_string(b.size) + " bytes";
    }
    return U8(b.name) + "=" + v;
}
} // namespace

// ---- scripting of the tests ----
FX void FakeOciReset() {
    // Forgets the script and the records but leaves the live objects alone, so handles leaked by
    // an earlier test still count in FakeOciReport.
    std::lock_guard<std::mutex> l(mu);
    users.clear();
    scripts.clear();
    violations.clear();
    calls.clear();
    bound.clear();
    breakFlag = false;
}
FX void FakeOciAddUser(const char* name, const char* pswd, uint32_t mode) {
    std::lock_guard<std::mutex> l(mu);
    users.push_back({U16(name), U16(pswd), mode});
}
// A statement: its type (1 select, 2 update, 3 delete, 4 insert, 5 create, 8 begin ...).
FX void FakeOciAddStmt(const char* sql, uint16_t stmtType, uint32_t affected) {
    std::lock_guard<std::mutex> l(mu);
    // The entry is made on first use, here as in the other scripting functions, so they can be
    // called in any order for one text. The text must match the prepared one character for
    // character.
    auto& s = scripts[U16(sql)];
    s.stmtType = stmtType;
    s.affected = affected;
}
FX void FakeOciAddCol(const char* sql, const char* name, uint16_t type, uint16_t size, int16_t prec, int8_t scale,
                      uint8_t form, uint16_t csid) {
    std::lock_guard<std::mutex> l(mu);
    Col c;
    c.name = U16(name);
    c.type = type;
    c.size = size;
    c.disp = size;
    c.prec = prec;
    c.scale = scale;
    c.form = form;
    c.csid = csid;
    // For datetime and interval types the two numbers also serve as fs and lf: prec 6 and scale 2
    // are reported as fs 6 and lf 2.
    if ((type >= 184 && type <= 190) || type == 232) {
        c.fs = uint8_t(prec);
        c.lf = uint8_t(scale);
    }
    scripts[U16(sql)].cols.push_back(c);
}
// Values separated by "|"; "~" is NULL.
FX void FakeOciAddRow(const char* sql, const char* values) {
    std::lock_guard<std::mutex> l(mu);
    std::vector<std::string> row;
    std::string v(values), cur;
    // The extra "|" at the end flushes the last value. "1|~|" thus gives three values: "1", NULL
    // and an empty text.
    for (char ch : v + "|") {
        if (ch == '|') {
            row.push_back(cur);
            cur.clear();
        } else
            cur.push_back(ch);
    }
    scripts[U16(sql)].rows.push_back(row);
}
// An error of the execution (or of the parse with onParse); "\n" separates error records.
FX void FakeOciAddError(const char* sql, int code, const char* msg, uint16_t offset, int onParse) {
    std::lock_guard<std::mutex> l(mu);
    auto& s = scripts[U16(sql)];
    s.errCode = code;
    s.errMsg = msg;
    s.errOffset = offset;
    s.errOnParse = onParse != 0;
}
FX void FakeOciSetBlocking(const char* sql) {
    std::lock_guard<std::mutex> l(mu);
    scripts[U16(sql)].blocks = true;
}
FX void FakeOciDropConnections() {
    std::lock_guard<std::mutex> l(mu);
    // Marks all live servers, attached or not. Calls that go through Connected then fail with
    // ORA-03113, while fetching rows of a query that has run goes on.
    for (auto& [o, _] : live)
        if (o->type == 8) static_cast<Srv*>(o)->dropped = true;
}
// Deviations and calls, "\n"-separated, into buf; the number of live handles is the result.
FX int FakeOciReport(char* viol, int violLen, char* log, int logLen) {
    std::lock_guard<std::mutex> l(mu);
    std::string v, c;
    for (auto& s : violations) v += s + "\n";
    for (auto& s : calls) c += s + "\n";
    // Either buffer may be null and is then skipped. A text too long is cut, and the last byte is
    // set by hand because strncpy writes no terminator in that case.
    if (viol && violLen > 0) {
        std::strncpy(viol, v.c_str(), size_t(violLen - 1));
        viol[violLen - 1] = 0;
    }
    if (log && logLen > 0) {
        std::strncpy(log, c.c_str(), size_t(logLen - 1));
        log[logLen - 1] = 0;
    }
    return int(live.size());
}
// The values of the DML statements executed since the reset, statements separated by an empty line.
FX void FakeOciBound(char* buf, int len) {
    std::lock_guard<std::mutex> l(mu);
    std::string all;
    for (auto& b : bound) all += b + "\n";
    // The buffer must have room for at least one byte. Each entry already ends its last bind with
    // a line feed, so the one added here makes the empty line between statements.
    std::strncpy(buf, all.c_str(), size_t(len - 1));
    buf[len - 1] = 0;
}
FX void FakeOciClearViolations() {
    std::lock_guard<std::mutex> l(mu);
    violations.clear();
}
FX void FakeOciLastText(char* buf, int len) {
    std::lock_guard<std::mutex> l(mu);
    std::strncpy(buf, U8(lastText).c_str(), size_t(len - 1));
    buf[len - 1] = 0;
}

// ---- the library ----
FX sword OCIEnvNlsCreate(void** env, uint32_t mode, void*, void*, void*, void*, size_t, void**, uint16_t cs,
                         uint16_t ncs) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCIEnvNlsCreate");
    // Wrong settings are recorded but the environment is still made, so one test run can list
    // several deviations.
    if (!(mode & 1)) Violation("environment not threaded");
    if (cs != 1000 || ncs != 1000) Violation("environment not UTF-16");
    *env = Make(new Env());
    return 0;
}
FX sword OCIEnvCreate(void** env, uint32_t mode, void* a, void* b, void* c, void* d, size_t x, void** u) {
    // Takes no lock itself, since the function it calls does. In the log the call appears as
    // OCIEnvNlsCreate.
    return OCIEnvNlsCreate(env, mode, a, b, c, d, x, u, 1000, 1000);
}
// Makes a handle that belongs to the caller until OCIHandleFree. A parent that is no live
// environment, or a type outside the list, gives -2 and leaves the caller's pointer unchanged.
FX sword OCIHandleAlloc(void* parent, void** h, uint32_t type, size_t, void**) {
    std::lock_guard<std::mutex> l(mu);
    if (!As<Env>(parent, 1, "OCIHandleAlloc")) return -2;
    Obj* o = nullptr;
    switch (type) {
        case 2:
            o = new Err();
            break;
        case 3:
            o = new Svc();
            break;
        case 4:
            o = new Stmt();
            break;
        case 8:
            o = new Srv();
            break;
        case 9:
            o = new Ses();
            break;
        default:
            Violation("OCIHandleAlloc: handle type " + std::to_string(type));
            return -2;
    }
    o->env = parent;
    *h = Make(o);
    return 0;
}
// Checks the shutdown order as well as the handle: log off before the session goes, detach before
// the server goes, and free the environment last. Apart from a wrong handle, a breach is recorded
// and the handle is freed all the same.
FX sword OCIHandleFree(void* h, uint32_t type) {
    std::lock_guard<std::mutex> l(mu);
    auto* o = static_cast<Obj*>(h);
    // The register is asked first, so a second free of the same handle is recorded and does not
    // read deleted memory.
    if (!live.count(o) || o->type != type) {
        Violation("OCIHandleFree: wrong or freed handle");
        return -2;
    }
    // Any live object allocated from this environment counts, including descriptors and column
    // parameters; one violation is enough, however many are left.
    if (type == 1)
        for (auto& [x, _] : live)
            if (x->env == o) {
                Violation("environment freed before its handles");
                break;
            }
    if (type == 9 && static_cast<Ses*>(o)->begun) Violation("session freed while logged on");
    if (type == 8 && static_cast<Srv*>(o)->attached) Violation("server freed while attached");
    // Defines and binds belong to the statement. Callers do not free them, and their pointers end
    // with it.
    if (type == 4)
        for (auto& [p, d] : static_cast<Stmt*>(o)->defs) Free(d);
    if (type == 4)
        for (auto* b : static_cast<Stmt*>(o)->binds) Free(b);
    Free(o);
    return 0;
}
FX sword OCIErrorGet(void* h, uint32_t rec, uint8_t*, int32_t* code, uint8_t* buf, uint32_t size, uint32_t type) {
    std::lock_guard<std::mutex> l(mu);
    auto* e = As<Err>(h, 2, "OCIErrorGet");
    if (!e || type != 2) return -2;
    // Records count from 1. The 100 after the last one lets a caller read in a loop until nothing
    // is left.
    if (rec < 1 || rec > e->recs.size()) return 100;
    auto& t = e->recs[rec - 1];
    // The size is in bytes and one unit is kept for the terminator: 512 bytes hold 255 units. The
    // buffer must have at least 2 bytes, or the subtraction wraps around.
    size_t n = std::min<size_t>(t.size(), size / 2 - 1);
    std::memcpy(buf, t.data(), n * 2);
    std::memset(reinterpret_cast<uint8_t*>(buf) + n * 2, 0, 2); // the buffer need not be aligned
    *code = e->code;
    return 0;
}
FX sword OCIServerAttach(void* srv, void* err, const uint8_t* link, int32_t len, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCIServerAttach");
    auto* s = As<Srv>(srv, 8, "OCIServerAttach");
    auto* e = As<Err>(err, 2, "OCIServerAttach");
    if (!s || !e) return -2;
    std::u16string name = Text(link, uint32_t(len), "OCIServerAttach");
    // One name can be resolved; all others give the error of an unknown service, so a test can
    // reach both outcomes.
    if (name != u"FAKEDB") return Fail(e, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
    s->attached = true;
    return 0;
}
FX sword OCIServerDetach(void* srv, void* err, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCIServerDetach");
    auto* s = As<Srv>(srv, 8, "OCIServerDetach");
    if (!s || !As<Err>(err, 2, "OCIServerDetach")) return -2;
    if (!s->attached) Violation("detach of a server not attached");
    // Sessions have to end before their server is detached. Those on other servers do not matter,
    // hence the comparison with s.
    for (auto& [o, _] : live)
        if (o->type == 9 && static_cast<Ses*>(o)->begun && static_cast<Ses*>(o)->srv == s)
            Violation("detach while a session is logged on");
    s->attached = false;
    return 0;
}
// Handles the few attributes listed here by handle type and number; any other pair fails with
// ORA-24315. Character set and form arrive as pointers to the value, server and session as the
// handle itself.
FX sword OCIAttrSet(void* h, uint32_t htype, void* val, uint32_t size, uint32_t attr, void* err) {
    std::lock_guard<std::mutex> l(mu);
    auto* e = As<Err>(err, 2, "OCIAttrSet");
    auto* o = static_cast<Obj*>(h);
    if (!e || !live.count(o) || o->type != htype) {
        Violation("OCIAttrSet: wrong handle");
        return -2;
    }
    if (htype == 3 && attr == 6) {
        // A wrong handle leaves the field null after the violation, so the next logon or statement
        // on this context fails too.
        static_cast<Svc*>(o)->srv = As<Srv>(val, 8, "OCIAttrSet server");
        return 0;
    }
    if (htype == 3 && attr == 7) {
        static_cast<Svc*>(o)->ses = As<Ses>(val, 9, "OCIAttrSet session");
        return 0;
    }
    if (htype == 9 && (attr == 22 || attr == 23)) {
        auto t = Text(static_cast<const uint8_t*>(val), size, "OCIAttrSet login");
        (attr == 22 ? static_cast<Ses*>(o)->user : static_cast<Ses*>(o)->pswd) = t;
        return 0;
    }
    if (htype == 6 && attr == 31) {
        static_cast<Def*>(o)->csid = *static_cast<uint16_t*>(val);
        return 0;
    }
    if (htype == 6 && attr == 32) {
        static_cast<Def*>(o)->form = *static_cast<uint8_t*>(val);
        return 0;
    }
    if (htype == 5 && attr == 31) {
        static_cast<Bnd*>(o)->csid = *static_cast<uint16_t*>(val);
        return 0;
    }
    if (htype == 5 && attr == 32) {
        static_cast<Bnd*>(o)->form = *static_cast<uint8_t*>(val);
        return 0;
    }
    return Fail(e, 24315, "ORA-24315: illegal attribute type");
}
FX sword OCISessionBegin(void* svc, void* err, void* ses, uint32_t cred, uint32_t mode) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCISessionBegin mode " + std::to_string(mode));
    auto* c = As<Svc>(svc, 3, "OCISessionBegin");
    auto* e = As<Err>(err, 2, "OCISessionBegin");
    auto* s = As<Ses>(ses, 9, "OCISessionBegin");
    if (!c || !e || !s) return -2;
    if (!c->srv || !c->srv->attached) {
        Violation("logon before the server was attached");
        return Fail(e, 3114, "ORA-03114: not connected to ORACLE");
    }
    if (cred != 1) Violation("credentials not of the database");
    // Name, password and mode must all match. With a user added under mode 2, the right password
    // with mode 0 gives ORA-01017.
    for (auto& u : users)
        if (u.name == s->user && u.pswd == s->pswd && u.mode == mode) {
            s->begun = true;
            s->srv = c->srv;
            return 0;
        }
    // In any mode but 0 a failed logon is reported as missing privileges, even when the password
    // was the wrong part.
    if (mode != 0) return Fail(e, 1031, "ORA-01031: insufficient privileges");
    return Fail(e, 1017, "ORA-01017: invalid username/password; logon denied");
}
FX sword OCISessionEnd(void* svc, void* err, void* ses, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCISessionEnd");
    auto* s = As<Ses>(ses, 9, "OCISessionEnd");
    if (!As<Svc>(svc, 3, "OCISessionEnd") || !As<Err>(err, 2, "OCISessionEnd") || !s) return -2;
    if (!s->begun) Violation("end of a session not begun");
    s->begun = false;
    return 0;
}
// Starts a new statement on the handle: its earlier defines are freed, a half-read long value is
// given up, and column positions have to be defined again. An unknown text still succeeds here and
// fails at execution.
FX sword OCIStmtPrepare(void* st, void* err, const uint8_t* text, uint32_t len, uint32_t lang, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(st, 4, "OCIStmtPrepare");
    auto* e = As<Err>(err, 2, "OCIStmtPrepare");
    if (!s || !e) return -2;
    if (lang != 1) Violation("statement not in native syntax");
    s->sql = Text(text, len, "OCIStmtPrepare");
    calls.push_back("OCIStmtPrepare " + U8(s->sql));
    // Leaves the earlier binds in the list but out of the range that execution and rebinding look
    // at.
    s->bindsFrom = s->binds.size();
    for (auto& [p, d] : s->defs) Free(d);
    s->defs.clear();
    s->pieceState = 0;
    s->pieceDef = nullptr;
    auto it = scripts.find(s->sql);
    s->sc = it == scripts.end() ? nullptr : &it->second;
    s->prepared = true;
    s->executed = false;
    s->errOffset = 0;
    return 0;
}
// Checks come in a fixed order: handles, session, prepare, script, iteration count, scripted
// error. After them the call either stops at parsing, waits for a break, or runs the statement and
// records its binds.
FX sword OCIStmtExecute(void* svc, void* st, void* err, uint32_t iters, uint32_t, void*, void*, uint32_t mode) {
    std::unique_lock<std::mutex> l(mu);
    auto* c = As<Svc>(svc, 3, "OCIStmtExecute");
    auto* s = As<Stmt>(st, 4, "OCIStmtExecute");
    auto* e = As<Err>(err, 2, "OCIStmtExecute");
    if (!c || !s || !e) return -2;
    calls.push_back("OCIStmtExecute iters " + std::to_string(iters) + " mode " + std::to_string(mode));
    sword rc = 0;
    if (!Connected(c, e, rc)) return rc;
    if (!s->prepared) {
        Violation("execute of a statement not prepared");
        return Fail(e, 24337, "ORA-24337: statement handle not prepared");
    }
    const Script* sc = s->sc;
    if (!sc) return Fail(e, 942, "ORA-00942: table or view does not exist");
    bool select = sc->stmtType == 1;
    // A query may run with 0 iterations and fetch later, but another statement would do nothing.
    // Calls with mode bit 0x10 or 0x100 stop before the execution and are exempt.
    if (!select && iters == 0 && !(mode & 0x110)) {
        Violation("non-query executed with 0 iterations");
        return Fail(e, 24333, "ORA-24333: zero iteration count");
    }
    // A parse error shows up in both kinds of call. An execution error stays hidden while a mode
    // bit of 0x110 is set and appears when the statement really runs.
    if (sc->errCode && (mode & 0x110 ? sc->errOnParse : true)) {
        s->errOffset = sc->errOffset;
        // Called for the code alone; the empty record it leaves is removed before the real ones
        // are added.
        Fail(e, sc->errCode, "");
        e->recs.clear();
        std::string m = sc->errMsg, cur;
        // The message is cut at each character 0x01, and the one added here closes the last part:
        // "A", 0x01, "B" gives two records with the same code.
        for (char ch : m + "\x01") {
            if (ch == '\x01') {
                e->recs.push_back(U16(cur.c_str()));
                cur.clear();
            } else
                cur.push_back(ch);
        }
        return -1;
    }
    if (mode & 0x110) {
        // With bit 0x10 the columns can be described afterwards; with 0x100 alone the column count
        // stays unavailable.
        s->executed = (mode & 0x10) != 0;
        s->next = 0;
        s->rows = 0;
        return 0;
    }
    if (sc->blocks) {
        // Cleared before waiting, so a break sent earlier does not end this statement.
        breakFlag = false;
        // The wait releases mu, without which OCIBreak could never get in to set the flag. After
        // 10 seconds it gives up, so a test that sends no break ends with a violation instead of
        // hanging.
        breakCv.wait_for(l, std::chrono::seconds(10), [] { return breakFlag; });
        if (!breakFlag) Violation("blocking statement was never broken");
        breakFlag = false;
        return Fail(e, 1013, "ORA-01013: user requested cancel of current operation");
    }
    if (!select) {
        std::string line;
        // Takes the values as they are now and just for the statement prepared last. A statement
        // without binds adds an empty entry, so the order of entries still matches the executions.
        for (size_t i = s->bindsFrom; i < s->binds.size(); ++i) line += BoundText(*s->binds[i]) + "\n";
        bound.push_back(line);
    }
    s->executed = true;
    s->next = 0;
    s->rows = select ? 0 : sc->affected;
    return 0;
}
// Meant to be called from a second thread while the first one waits in OCIStmtExecute. Without a
// waiting statement it leaves the flag set, and the next blocking execution clears it.
FX sword OCIBreak(void* h, void* err) {
    std::lock_guard<std::mutex> l(mu);
    calls.push_back("OCIBreak");
    if (!As<Svc>(h, 3, "OCIBreak") || !As<Err>(err, 2, "OCIBreak")) return -2;
    breakFlag = true;
    breakCv.notify_all();
    return 0;
}
// Each attribute is written in its own width, as a wider store would run over the caller's
// variable. The size pointer is used for the column name alone.
FX sword OCIAttrGet(const void* h, uint32_t htype, void* val, uint32_t* size, uint32_t attr, void* err) {
    std::lock_guard<std::mutex> l(mu);
    auto* e = As<Err>(err, 2, "OCIAttrGet");
    auto* o = static_cast<Obj*>(const_cast<void*>(h));
    if (!e || !live.count(o) || o->type != htype) {
        Violation("OCIAttrGet: wrong handle");
        return -2;
    }
    if (htype == 4) {
        auto* s = static_cast<Stmt*>(o);
        switch (attr) {
            // A text without a script counts as a query, because the unknown statement is not
            // reported before it is executed.
            case 24:
                *static_cast<uint16_t*>(val) = s->sc ? s->sc->stmtType : 1;
                return 0;
            case 9:
                *static_cast<uint32_t*>(val) = s->rows;
                return 0;
            case 129:
                *static_cast<uint16_t*>(val) = s->errOffset;
                return 0;
            case 18:
                // The columns are known after an execution or a call with mode bit 0x10; asking
                // earlier is an error in the order of calls.
                if (!s->executed) {
                    Violation("column count read before the statement ran");
                    return Fail(e, 24338, "ORA-24338: statement handle not executed");
                }
                *static_cast<uint32_t*>(val) = s->sc ? uint32_t(s->sc->cols.size()) : 0;
                return 0;
            default:
                break;
        }
    } else if (htype == 53) {
        const Col& c = *static_cast<Prm*>(o)->col;
        switch (attr) {
            case 1:
                *static_cast<uint16_t*>(val) = c.size;
                return 0;
            case 2:
                *static_cast<uint16_t*>(val) = c.type;
                return 0;
            case 3:
                *static_cast<uint16_t*>(val) = c.disp;
                return 0;
            // Gives out the address of the stored name and its length in bytes, not a copy. It has
            // no claim to last beyond the script, so callers should copy it.
            case 4:
                *static_cast<const char16_t**>(val) = c.name.data();
                *size = uint32_t(c.name.size() * 2);
                return 0;
            case 5:
                *static_cast<int16_t*>(val) = c.prec;
                return 0;
            case 6:
                *static_cast<int8_t*>(val) = c.scale;
                return 0;
            case 7:
                *static_cast<uint8_t*>(val) = c.nullOk;
                return 0;
            case 16:
                *static_cast<uint8_t*>(val) = c.fs;
                return 0;
            case 17:
                *static_cast<uint8_t*>(val) = c.lf;
                return 0;
            case 31:
                *static_cast<uint16_t*>(val) = c.csid;
                return 0;
            case 32:
                *static_cast<uint8_t*>(val) = c.form;
                return 0;
            default:
                break;
        }
    }
    return Fail(e, 24315, "ORA-24315: illegal attribute type");
}
FX sword OCIParamGet(const void* h, uint32_t htype, void* err, void** prm, uint32_t pos) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(const_cast<void*>(h), 4, "OCIParamGet");
    auto* e = As<Err>(err, 2, "OCIParamGet");
    if (!s || !e || htype != 4) return -2;
    if (!s->sc || pos < 1 || pos > s->sc->cols.size())
        return Fail(e, 24334, "ORA-24334: no descriptor for this position");
    // Counts as live and belongs to the environment of the statement, so a forgotten one shows
    // both in the report and when the environment is freed.
    auto* p = Make(new Prm());
    p->env = s->env;
    p->col = &s->sc->cols[pos - 1];
    *prm = p;
    return 0;
}
// Types 65 to 70 hold a date and time, 62 and 63 an interval. As compares the exact number later,
// so a descriptor of type 68 does not serve where 69 is needed.
FX sword OCIDescriptorAlloc(const void* parent, void** d, uint32_t type, size_t, void**) {
    std::lock_guard<std::mutex> l(mu);
    if (!As<Env>(const_cast<void*>(parent), 1, "OCIDescriptorAlloc")) return -2;
    Obj* o = nullptr;
    if (type >= 65 && type <= 70)
        o = new DtDesc(type);
    else if (type == 62 || type == 63)
        o = new IvDesc(type);
    else {
        Violation("OCIDescriptorAlloc: type " + std::to_string(type));
        return -2;
    }
    o->env = const_cast<void*>(parent);
    *d = Make(o);
    return 0;
}
FX sword OCIDescriptorFree(void* d, uint32_t type) {
    std::lock_guard<std::mutex> l(mu);
    auto* o = static_cast<Obj*>(d);
    if (!live.count(o) || o->type != type) {
        Violation("OCIDescriptorFree: wrong or freed descriptor");
        return -2;
    }
    Free(o);
    return 0;
}
FX sword OCIDefineByPos(void* st, void** def, void* err, uint32_t pos, void* valuep, int32_t size, uint16_t dty,
                        void* indp, uint16_t* rlenp, uint16_t*, uint32_t mode) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(st, 4, "OCIDefineByPos");
    auto* e = As<Err>(err, 2, "OCIDefineByPos");
    if (!s || !e) return -2;
    if (!s->prepared) Violation("define on a statement not prepared");
    // Positions count from 1. The range can be checked only when the text has a script.
    if (s->sc && (pos < 1 || pos > s->sc->cols.size())) return Fail(e, 1007, "ORA-01007: variable not in select list");
    // Defining a position again reuses its handle and replaces the addresses, while the character
    // set and form set on it earlier remain.
    auto*& d = s->defs[pos];
    if (!d) d = Make(new Def());
    d->pos = pos;
    d->valuep = valuep;
    d->size = size;
    d->dty = dty;
    d->indp = indp;
    d->rlenp = rlenp;
    d->mode = mode;
    // Values in pieces make sense for text and raw types; a number or date defined this way is
    // recorded as a deviation.
    if (mode == 2 && dty != 1 && dty != 5 && dty != 8 && dty != 23 && dty != 24)
        Violation("piece-wise define of type " + std::to_string(dty));
    *def = d;
    return 0;
}
FX sword OCIDefineArrayOfStruct(void* def, void* err, uint32_t, uint32_t, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    if (!As<Def>(def, 6, "OCIDefineArrayOfStruct") || !As<Err>(err, 2, "OCIDefineArrayOfStruct")) return -2;
    return 0;
}
FX sword OCIBindByName(void* st, void** bnd, void* err, const uint8_t* ph, int32_t phLen, void* valuep, int32_t size,
                       uint16_t dty, void* indp, uint16_t*, uint16_t*, uint32_t, uint32_t*, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(st, 4, "OCIBindByName");
    if (!s || !As<Err>(err, 2, "OCIBindByName")) return -2;
    auto* b = Make(new Bnd());
    b->name = Text(ph, uint32_t(phLen), "OCIBindByName");
    b->valuep = valuep;
    b->size = size;
    b->dty = dty;
    b->indp = static_cast<const int16_t*>(indp);
    // For descriptor types the value is a pointer to the descriptor, so the size has to be that of
    // a pointer.
    const bool descType = dty == 187 || dty == 188 || dty == 232 || dty == 189 || dty == 190;
    // Read at bind time, so the indicator must hold its value before the call; a NULL is excused
    // from the size checks.
    const bool isNull = b->indp && *b->indp == -1;
    if (descType && !isNull && size != int32_t(sizeof(void*)))
        Violation("descriptor bound with a value size of " + std::to_string(size));
    if (dty == 12 && !isNull && size != 7) Violation("date bound with a value size of " + std::to_string(size));
    // Binding a placeholder of the prepared statement again replaces its earlier bind.
    for (size_t i = s->bindsFrom; i < s->binds.size(); ++i)
        if (s->binds[i]->name == b->name) {
            Free(s->binds[i]);
            // The index is never below bindsFrom, so removing this entry leaves the start of the
            // current range correct.
            s->binds.erase(s->binds.begin() + std::ptrdiff_t(i));
            break;
        }
    s->binds.push_back(b);
    *bnd = b;
    return 0;
}
namespace {
// Writes one scripted value into the caller's buffer in the form the define asks for, and sets the
// indicator and the length. A NULL sets just the indicator and leaves buffer and length as they
// were.
void Store(Def* d, const Col& c, const std::string& v, Err*) {
    int16_t* ind = static_cast<int16_t*>(d->indp);
    if (v == "~") {
        if (ind)
            *ind = -1;
        else
            Violation("NULL fetched without an indicator");
        return;
    }
    if (ind) *ind = 0;
    auto* out = static_cast<uint8_t*>(d->valuep);
    uint16_t len = 0;
    switch (d->dty) {
        case 1:
        case 5: {
            // Text is handed out as UTF-16, so a define that sets neither a character set nor the
            // national form 2 is recorded.
            if (d->csid == 0 && c.form != 2) Violation("text define without a character set id");
            std::u16string t = U16(v.c_str());
            // Type 5 needs one unit for its terminator. A buffer of 10 bytes has room for 4 units
            // there and for 5 with type 1.
            size_t room = size_t(d->size) / 2 - (d->dty == 5 ? 1 : 0);
            if (t.size() > room) {
                // On truncation the indicator gets the full length in bytes: "ABCDEF" in a room of
                // 4 units sets 12, while the length reports the 8 bytes stored.
                if (ind) *ind = int16_t(t.size() * 2);
                t.resize(room);
            }
            std::memcpy(out, t.data(), t.size() * 2);
            // The buffer need not be aligned for char16_t.
            if (d->dty == 5) std::memset(reinterpret_cast<uint8_t*>(out) + t.size() * 2, 0, 2);
            len = uint16_t(t.size() * 2);
            break;
        }
        case 3: {
            long long n = std::stoll(v);
            // Copies the leading bytes of the number, which on a little-endian machine are its low
            // part, so a 4-byte buffer receives the right value as long as it fits.
            std::memcpy(out, &n, std::min<size_t>(size_t(d->size), 8));
            len = uint16_t(d->size);
            break;
        }
        case 12: { // "YYYY-MM-DD HH:MI:SS"
            if (d->size < 7) {
                Violation("DATE define shorter than 7 bytes");
                return;
            }
            int y = Num(v, 0, 4);
            // "2024-03-05 13:07:09" becomes 120, 124, 3, 5, 14, 8, 10; BoundText undoes the same
            // offsets.
            out[0] = uint8_t(y / 100 + 100);
            out[1] = uint8_t(y % 100 + 100);
            out[2] = uint8_t(Num(v, 5, 2));
            out[3] = uint8_t(Num(v, 8, 2));
            out[4] = uint8_t(Num(v, 11, 2) + 1);
            out[5] = uint8_t(Num(v, 14, 2) + 1);
            out[6] = uint8_t(Num(v, 17, 2) + 1);
            len = 7;
            break;
        }
        case 23: { // hex text
            // Two digits make one byte, so "0AFF" gives 2 bytes; the buffer size limits the count.
            size_t n = std::min(v.size() / 2, size_t(d->size));
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(std::stoi(v.substr(i * 2, 2), nullptr, 16));
            len = uint16_t(n);
            break;
        }
        case 187:
        case 188:
        case 232: { // "YYYY-MM-DD HH:MI:SS.FFFFFFFFF +HH:MI" or a region name
            // The define holds the address of a descriptor pointer, and As confirms that it is
            // live and of the kind this type needs.
            auto* t = As<DtDesc>(*static_cast<void**>(d->valuep),
                                 d->dty == 187   ? 68
                                 : d->dty == 188 ? 69
                                                 : 70,
                                 "fetch into timestamp");
            if (!t) return;
            t->y = int16_t(Num(v, 0, 4));
            t->mo = uint8_t(Num(v, 5, 2));
            t->d = uint8_t(Num(v, 8, 2));
            t->h = uint8_t(Num(v, 11, 2));
            t->mi = uint8_t(Num(v, 14, 2));
            t->s = uint8_t(Num(v, 17, 2));
            // The fraction needs all nine digits, as they are taken as nanoseconds: ".005000000"
            // is 5000000. The zone then begins at position 30.
            t->fs = uint32_t(Num(v, 20, 9));
            if (v.size() > 30) {
                std::string z = v.substr(30);
                t->tzn = U16(z.c_str());
                if (z[0] == '+' || z[0] == '-') {
                    // The sign goes to both parts, so "-05:30" is stored as -5 and -30.
                    int sg = z[0] == '-' ? -1 : 1;
                    t->tzh = int8_t(sg * Num(z, 1, 2));
                    t->tzm = int8_t(sg * Num(z, 4, 2));
                }
            }
            len = uint16_t(d->size);
            break;
        }
        case 189:
        case 190: { // "Y-M" or "D H:M:S"
            auto* t = As<IvDesc>(*static_cast<void**>(d->valuep), d->dty == 189 ? 62 : 63, "fetch into interval");
            if (!t) return;
            // The sign is taken off before splitting, since the "-" between years and months would
            // otherwise be confused with it: "-1-6" gives y = -1 and mo = -6.
            bool neg = v[0] == '-';
            std::string a = neg ? v.substr(1) : v;
            int sg = neg ? -1 : 1;
            if (d->dty == 189) {
                size_t m = a.find('-');
                t->y = sg * std::stoi(a.substr(0, m));
                t->mo = sg * std::stoi(a.substr(m + 1));
            } else {
                // The places after the blank are fixed: in "3 04:05:06" it is at 1, so hours start
                // at 2, minutes at 5 and seconds at 8.
                size_t sp = a.find(' ');
                t->d = sg * std::stoi(a.substr(0, sp));
                t->h = sg * Num(a, sp + 1, 2);
                t->mi = sg * Num(a, sp + 4, 2);
                t->s = sg * Num(a, sp + 7, 2);
                // An optional fraction ".FFFFFFFFF" (nanoseconds).
                t->fs = a.size() > sp + 10 && a[sp + 9] == '.' ? sg * Num(a, sp + 10, 9) : 0;
            }
            len = uint16_t(d->size);
            break;
        }
        default:
            Violation("fetch into unsupported define type " + std::to_string(d->dty));
            return;
    }
    if (d->rlenp) *d->rlenp = len;
}
} // namespace
FX sword OCIStmtFetch(void* st, void* err, uint32_t nrows, uint16_t orient, uint32_t) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(st, 4, "OCIStmtFetch");
    auto* e = As<Err>(err, 2, "OCIStmtFetch");
    if (!s || !e) return -2;
    if (orient != 2) Violation("fetch not in the next orientation");
    // Fetching works for a query that has been executed; other statements have no rows to give.
    if (!s->executed || !s->sc || s->sc->stmtType != 1) {
        Violation("fetch without an executed query");
        return Fail(e, 24374, "ORA-24374: define not done before fetch or execute and fetch");
    }
    if (nrows != 1) Violation("array fetch without array defines");
    // The caller was told that a piece is due and has to ask for it and supply a buffer first; a
    // fetch in between is out of order.
    if (s->pieceState == 1 || s->pieceState == 2) {
        Violation("fetch while the piece of a long value is not set up");
        return Fail(e, 24345, "ORA-24345: A Truncation or null fetch error occurred");
    }
    if (s->pieceState == 3) {
        // The next piece into the buffer given; more to come: need data again.
        const size_t room = *s->pieceLen, left = s->pieceData.size() - s->pieceAt, n = std::min(room, left);
        // A value of 10 bytes with a buffer of 4 comes as 4, 4 and 2 bytes. The first two of these
        // fetches return 99, the last one 0.
        std::memcpy(s->pieceBuf, s->pieceData.data() + s->pieceAt, n);
        *s->pieceLen = uint32_t(n);
        if (s->pieceInd) *s->pieceInd = 0;
        s->pieceAt += n;
        calls.push_back("piece " + std::to_string(int(s->piece)) + " " + std::to_string(n) + " bytes");
        if (s->pieceAt < s->pieceData.size()) {
            s->pieceState = 1;
            return 99;
        }
        s->pieceState = 0;
        // A row with a long value counts once, when its last piece is out.
        s->rows++;
        return 0;
    }
    if (s->next >= s->sc->rows.size()) return 100;
    const auto& row = s->sc->rows[s->next++];
    Def* longDef = nullptr;
    std::string longValue;
    for (size_t i = 0; i < row.size() && i < s->sc->cols.size(); ++i) {
        // Defines count from 1. A column the caller did not define is skipped without complaint.
        auto it = s->defs.find(uint32_t(i + 1));
        if (it == s->defs.end()) continue;
        Def* d = it->second;
        // A NULL needs no pieces; it goes to Store, which sets the indicator.
        if (d->mode == 2 && row[i] != "~") {
            if (longDef) Violation("two piece-wise columns in one row");
            longDef = d;
            if (d->dty == 23 || d->dty == 24) {
                for (size_t k = 0; k + 1 < row[i].size(); k += 2)
                    longValue.push_back(char(std::stoi(row[i].substr(k, 2), nullptr, 16)));
            } else {
                // Text is cut into pieces as UTF-16 bytes, so "AB" is 4 bytes long and a buffer of
                // odd size would split a unit.
                const std::u16string t = U16(row[i].c_str());
                longValue.assign(reinterpret_cast<const char*>(t.data()), t.size() * 2);
            }
            continue;
        }
        Store(d, s->sc->cols[i], row[i], e);
    }
    // The other columns of the row are filled by now. Returning 99 starts the round of
    // OCIStmtGetPieceInfo, OCIStmtSetPieceInfo and another fetch; even an empty value takes one
    // such round.
    if (longDef) {
        s->pieceDef = longDef;
        s->pieceData = longValue;
        s->pieceAt = 0;
        s->pieceState = 1;
        return 99;
    }
    s->rows++;
    return 0;
}
FX sword OCIServerVersion(void* h, void* err, uint8_t* buf, uint32_t size, uint8_t) {
    std::lock_guard<std::mutex> l(mu);
    auto* c = As<Svc>(h, 3, "OCIServerVersion");
    if (!c || !As<Err>(err, 2, "OCIServerVersion")) return -2;
    std::u16string v = u"Oracle Database 19c Enterprise Edition Release 19.3.0.0.0 - Production";
    // Leaves one unit for the terminator, so the buffer must have at least 2 bytes.
    size_t n = std::min<size_t>(v.size(), size / 2 - 1);
    std::memcpy(buf, v.data(), n * 2);
    std::memset(reinterpret_cast<uint8_t*>(buf) + n * 2, 0, 2); // the buffer need not be aligned
    return 0;
}
// Piece-wise fetching: after a fetch that needs data, the caller asks which define and piece
// it waits for, then gives the buffer for exactly that define and piece.
FX sword OCIStmtGetPieceInfo(void* st, void* err, void** hndl, uint32_t* type, uint8_t* inout, uint32_t* iter,
                             uint32_t* idx, uint8_t* piece) {
    std::lock_guard<std::mutex> l(mu);
    auto* s = As<Stmt>(st, 4, "OCIStmtGetPieceInfo");
    auto* e = As<Err>(err, 2, "OCIStmtGetPieceInfo");
    if (!s || !e) return -2;
    if (s->pieceState != 1) {
        Violation("piece info asked while no piece is awaited");
        return Fail(e, 24374, "ORA-24374: no piece awaited");
    }
    // A last piece is not announced, as the size of the caller's buffer is not known yet; the end
    // shows when the fetch returns 0.
    s->piece = s->pieceAt == 0 ? 1 : 2; // first, next
    *hndl = s->pieceDef;
    *type = 6;
    *inout = 2; // out
    *iter = 0;
    *idx = 0;
    *piece = s->piece;
    // From here the statement accepts a buffer, and asking a second time is out of order.
    s->pieceState = 2;
    calls.push_back("OCIStmtGetPieceInfo piece " + std::to_string(int(s->piece)));
    return 0;
}
FX sword OCIStmtSetPieceInfo(void* hndl, uint32_t type, void* err, const void* buf, uint32_t* alen, uint8_t piece,
                             const void* indp, uint16_t*) {
    std::lock_guard<std::mutex> l(mu);
    auto* d = As<Def>(hndl, 6, "OCIStmtSetPieceInfo");
    if (!d || !As<Err>(err, 2, "OCIStmtSetPieceInfo")) return -2;
    Stmt* s = nullptr;
    for (auto& [o, _] : live)
        if (o->type == 4 && static_cast<Stmt*>(o)->pieceDef == d) s = static_cast<Stmt*>(o);
    if (!s || s->pieceState != 2) {
        Violation("piece set without asking for the piece first");
        return -1;
    }
    if (type != 6) Violation("piece set for handle type " + std::to_string(type));
    if (piece != s->piece)
        Violation("piece " + std::to_string(int(piece)) + " set, " + std::to_string(int(s->piece)) + " awaited");
    if (!buf || !alen || *alen == 0) Violation("piece set without a buffer");
    // Buffer, length and indicator are kept as addresses and used by the next fetch, so they must
    // last until it returns.
    s->pieceBuf = const_cast<void*>(buf);
    s->pieceLen = alen;
    s->pieceInd = static_cast<int16_t*>(const_cast<void*>(indp));
    // Without a usable buffer the state stays at 2, so the caller can set the piece again but
    // cannot fetch.
    s->pieceState = buf && alen && *alen ? 3 : 2;
    calls.push_back("OCIStmtSetPieceInfo piece " + std::to_string(int(piece)) + " " + std::to_string(alen ? *alen : 0) +
                    " bytes");
    return 0;
}
FX sword OCINlsCharSetIdToName(void*, uint8_t* buf, size_t len, uint16_t id) {
    // Knows two ids and gives the same name for all others. It uses no shared state and so takes
    // no lock.
    std::u16string n = id == 2000 ? u"AL16UTF16" : id == 871 ? u"UTF8" : u"AL32UTF8";
    size_t k = std::min(n.size(), len / 2 - 1);
    std::memcpy(buf, n.data(), k * 2);
    std::memset(reinterpret_cast<uint8_t*>(buf) + k * 2, 0, 2); // the buffer need not be aligned
    return 0;
}
// Declares t in the calling function and leaves that function with -2 when the handle is refused.
// It reads the register, so the lock has to be taken first.
#define DT(h)                                                                                 \
    auto* t = As<DtDesc>(h, static_cast<Obj*>(h) ? static_cast<Obj*>(h)->type : 0, __func__); \
    if (!t) return -2
#define IV(h)                                                                                 \
    auto* t = As<IvDesc>(h, static_cast<Obj*>(h) ? static_cast<Obj*>(h)->type : 0, __func__); \
    if (!t) return -2
FX sword OCIDateTimeGetDate(void*, void*, const void* d, int16_t* y, uint8_t* m, uint8_t* dd) {
    std::lock_guard<std::mutex> l(mu);
    DT(const_cast<void*>(d));
    *y = t->y;
    *m = t->mo;
    *dd = t->d;
    return 0;
}
FX sword OCIDateTimeGetTime(void*, void*, void* d, uint8_t* h, uint8_t* mi, uint8_t* s, uint32_t* fs) {
    std::lock_guard<std::mutex> l(mu);
    DT(d);
    *h = t->h;
    *mi = t->mi;
    *s = t->s;
    *fs = t->fs;
    return 0;
}
FX sword OCIDateTimeGetTimeZoneOffset(void*, void*, const void* d, int8_t* h, int8_t* m) {
    std::lock_guard<std::mutex> l(mu);
    DT(const_cast<void*>(d));
    *h = t->tzh;
    *m = t->tzm;
    return 0;
}
// The length is in bytes both ways, the room going in and the used part coming out, and no
// terminator is written: "UTC" sets it to 6.
FX sword OCIDateTimeGetTimeZoneName(void*, void*, const void* d, uint8_t* buf, uint32_t* len) {
    std::lock_guard<std::mutex> l(mu);
    DT(const_cast<void*>(d));
    size_t n = std::min<size_t>(t->tzn.size(), *len / 2);
    std::memcpy(buf, t->tzn.data(), n * 2);
    *len = uint32_t(n * 2);
    return 0;
}
FX sword OCIDateTimeConstruct(void*, void*, void* d, int16_t y, uint8_t mo, uint8_t dd, uint8_t h, uint8_t mi,
                              uint8_t s, uint32_t fs, uint8_t* tz, size_t tzLen) {
    std::lock_guard<std::mutex> l(mu);
    DT(d);
    t->y = y;
    t->mo = mo;
    t->d = dd;
    t->h = h;
    t->mi = mi;
    t->s = s;
    t->fs = fs;
    // A null zone gives an empty one. The zone is kept as text, and the numeric offset fields are
    // not derived from it here.
    t->tzn = tz ? Text(tz, uint32_t(tzLen), "OCIDateTimeConstruct") : u"";
    // The prefix lets a test that calls FakeOciLastText see that the value was built from fields
    // and not from text.
    lastText = u"construct " + t->tzn;
    return 0;
}
FX sword OCIDateTimeFromText(void*, void*, const uint8_t* str, size_t len, const uint8_t* fmt, uint8_t fmtLen,
                             const uint8_t*, size_t, void* d) {
    std::lock_guard<std::mutex> l(mu);
    DT(d);
    const std::u16string value = Text(str, uint32_t(len), "OCIDateTimeFromText");
    lastText = value + u" | " + Text(fmt, fmtLen, "OCIDateTimeFromText");
    // "Y-MM-DD HH:MI:SS[.F...] region": the value of the formats with a date and a region.
    const std::string v = U8(value);
    int y = 0, mo = 0, dd = 0, h = 0, mi = 0, sec = 0, used = 0;
    // Needs all six numbers; used then tells where the seconds end. Other texts leave the
    // descriptor as it was, and the call still returns 0, with the text noted in lastText.
    if (std::sscanf(v.c_str(), "%d-%d-%d %d:%d:%d%n", &y, &mo, &dd, &h, &mi, &sec, &used) == 6) {
        t->y = int16_t(y);
        t->mo = uint8_t(mo);
        t->d = uint8_t(dd);
        t->h = uint8_t(h);
        t->mi = uint8_t(mi);
        t->s = uint8_t(sec);
        t->fs = 0;
        size_t at = size_t(used);
        if (at < v.size() && v[at] == '.') {
            std::string f;
            while (++at < v.size() && v[at] >= '0' && v[at] <= '9') f += v[at];
            // Fills up to nanoseconds: ".25" becomes "250000000". Digits after the ninth are
            // dropped.
            f.resize(9, '0');
            t->fs = uint32_t(std::stoul(f.substr(0, 9)));
        }
        // Skips the blank before the region. In "2024-03-05 13:07:09.25 UTC" the blank is at 22,
        // so the region is read from 23.
        t->tzn = at + 1 < v.size() ? value.substr(at + 1) : u"";
    }
    return 0;
}
FX sword OCIIntervalSetYearMonth(void*, void*, int32_t y, int32_t m, void* d) {
    std::lock_guard<std::mutex> l(mu);
    IV(d);
    t->y = y;
    t->mo = m;
    return 0;
}
FX sword OCIIntervalGetYearMonth(void*, void*, int32_t* y, int32_t* m, const void* d) {
    std::lock_guard<std::mutex> l(mu);
    IV(const_cast<void*>(d));
    *y = t->y;
    *m = t->mo;
    return 0;
}
FX sword OCIIntervalSetDaySecond(void*, void*, int32_t dd, int32_t h, int32_t mi, int32_t s, int32_t fs, void* d) {
    std::lock_guard<std::mutex> l(mu);
    IV(d);
    t->d = dd;
    t->h = h;
    t->mi = mi;
    t->s = s;
    t->fs = fs;
    return 0;
}
FX sword OCIIntervalGetDaySecond(void*, void*, int32_t* dd, int32_t* h, int32_t* mi, int32_t* s, int32_t* fs,
                                 const void* d) {
    std::lock_guard<std::mutex> l(mu);
    IV(const_cast<void*>(d));
    *dd = t->d;
    *h = t->h;
    *mi = t->mi;
    *s = t->s;
    *fs = t->fs;
    return 0;
}
FX sword OCIIntervalFromText(void*, void*, const uint8_t* str, size_t len, void* d) {
    std::lock_guard<std::mutex> l(mu);
    IV(d);
    // Noted before the checks, so a test can see a refused text as well.
    lastText = Text(str, uint32_t(len), "OCIIntervalFromText");
    // A year-to-month descriptor takes "[+|-]Y-M"; the sign belongs to both fields.
    const std::string txt = U8(lastText);
    size_t at = 0;
    int sign = 1;
    // Steps over a sign, so that the search for the dash does not take a leading minus for the
    // separator.
    if (at < txt.size() && (txt[at] == '-' || txt[at] == '+')) sign = txt[at++] == '-' ? -1 : 1;
    const size_t dash = txt.find('-', at);
    // True for a range that is not empty and holds digits alone. When no other character follows,
    // the search gives npos, which is larger than any end.
    auto digits = [&](size_t a, size_t b) { return b > a && txt.find_first_not_of("0123456789", a) >= b; };
    // Day-to-second descriptors are refused whatever the text, and so are "1", "1-" and "1-x".
    if (t->type != 62 || dash == std::string::npos || !digits(at, dash) || !digits(dash + 1, txt.size()))
        return -1; // ORA-01867: the interval is invalid
    // "-1-6" gives y = -1 and mo = -6, the same form in which Store keeps a negative interval.
    t->y = sign * std::stoi(txt.substr(at, dash - at));
    t->mo = sign * std::stoi(txt.substr(dash + 1));
    return 0;
}

} // namespace qv
