// A host program with an Oracle session of its own through the stand-in client library it
// imports ("oci.dll" of tools/fakeoci): the interception takes the service context of the
// session the host begins, an Oracle manager adopts it and works on it without logging on or
// off, and the host's end of the session takes it away again. Exits 0 when everything held,
// else 1 with the reasons on stderr.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "db/DbClient.h"
#include "db/OraManager.h"
#include "db/win/DbIntercept.h"

extern "C" {
__declspec(dllimport) int32_t
    OCIEnvNlsCreate(void** env, uint32_t mode, void*, void*, void*, void*, size_t, void**, uint16_t cs, uint16_t ncs);
__declspec(dllimport) int32_t OCIHandleAlloc(void* parent, void** h, uint32_t type, size_t, void**);
__declspec(dllimport) int32_t OCIHandleFree(void* h, uint32_t type);
__declspec(dllimport) int32_t OCIServerAttach(void* srv, void* err, const uint8_t* link, int32_t len, uint32_t);
__declspec(dllimport) int32_t OCIServerDetach(void* srv, void* err, uint32_t);
__declspec(dllimport) int32_t OCIAttrSet(void* h, uint32_t htype, void* val, uint32_t size, uint32_t attr, void* err);
__declspec(dllimport) int32_t OCISessionBegin(void* svc, void* err, void* ses, uint32_t cred, uint32_t mode);
__declspec(dllimport) int32_t OCISessionEnd(void* svc, void* err, void* ses, uint32_t mode);
__declspec(dllimport) void FakeOciReset();
__declspec(dllimport) void FakeOciAddUser(const char* name, const char* pswd, uint32_t mode);
__declspec(dllimport) void FakeOciAddStmt(const char* sql, uint16_t stmtType, uint32_t affected);
__declspec(dllimport) int FakeOciReport(char* viol, int violLen, char* log, int logLen);
}

namespace qv {

namespace {

int failures = 0;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

struct THostSession {
    void *env = nullptr, *err = nullptr, *srv = nullptr, *svc = nullptr, *ses = nullptr;
    bool Begin() {
        const char16_t link[] = u"FAKEDB", user[] = u"SCOTT", pswd[] = u"tiger";
        OCIEnvNlsCreate(&env, 1, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 1000, 1000);
        OCIHandleAlloc(env, &err, 2, 0, nullptr);
        OCIHandleAlloc(env, &srv, 8, 0, nullptr);
        OCIHandleAlloc(env, &svc, 3, 0, nullptr);
        OCIHandleAlloc(env, &ses, 9, 0, nullptr);
        if (OCIServerAttach(srv, err, reinterpret_cast<const uint8_t*>(link), 12, 0) != 0) return false;
        OCIAttrSet(svc, 3, srv, 0, 6, err);
        OCIAttrSet(ses, 9, const_cast<char16_t*>(user), 10, 22, err);
        OCIAttrSet(ses, 9, const_cast<char16_t*>(pswd), 10, 23, err);
        if (OCISessionBegin(svc, err, ses, 1, 0) != 0) return false;
        OCIAttrSet(svc, 3, ses, 0, 7, err);
        return true;
    }
    void End() {
        OCISessionEnd(svc, err, ses, 0);
        OCIServerDetach(srv, err, 0);
        for (auto [h, t] : {std::pair{ses, 9u}, {svc, 3u}, {srv, 8u}, {err, 2u}, {env, 1u}}) OCIHandleFree(h, t);
    }
};

void Run() {
    FakeOciReset();
    FakeOciAddUser("SCOTT", "tiger", 0);
    FakeOciAddStmt("update emp set sal = sal", 2, 14);
    {
        TOciDBM m(dbOracle); // the first Oracle manager starts the interception
        Check(DbIntercept(diSessionBegin).libName == "oci.dll", "patched for oci.dll");
        Check(DbIntercept(diSessionBegin).Enabled() && DbIntercept(diSessionEnd).Enabled(), "both slots patched");
        Check(!m.Intercept(nullptr, false), "nothing to adopt before the host's session");

        THostSession host;
        Check(host.Begin(), "the host logs on");
        Check(InterceptedOciContext() == host.svc, "the host's service context is taken");
        Check(m.Intercept(nullptr, false), "the manager adopts the host's session");
        Check(m.connected && m.intercepted, "connected through the host");
        Check(m.Execute(L"update emp set sal = sal", false, false), "a statement runs on the host's session");
        Check(m.Intercept(nullptr, false), "adopting again keeps the session");

        host.End();
        Check(InterceptedOciContext() == nullptr, "the host's log-off clears the context");
        Check(!m.Intercept(nullptr, false), "the manager lets the ended session go");
        Check(!m.connected && !m.intercepted, "no longer connected");
    }
    char viol[4096], log[16384];
    FakeOciReport(viol, sizeof viol, log, sizeof log);
    const std::string calls = log;
    Check(viol[0] == 0, "the client library saw every call in order");
    if (viol[0]) std::fprintf(stderr, "%s\n", viol);
    size_t begins = 0, ends = 0;
    for (size_t at = 0; (at = calls.find("OCISessionBegin", at)) != std::string::npos; ++at) ++begins;
    for (size_t at = 0; (at = calls.find("OCISessionEnd", at)) != std::string::npos; ++at) ++ends;
    Check(begins == 1 && ends == 1, "the manager neither logged on nor off: only the host did");
    Check(calls.find("OCIStmtPrepare update emp set sal = sal") != std::string::npos,
          "the statement reached the library");
    FreeDbIntercepts();
}

} // namespace

} // namespace qv

int wmain() {
    qv::Run();
    return qv::failures ? 1 : 0;
}
