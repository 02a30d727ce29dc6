/* Stand-in for an Oracle 9 client library: the two session entries only. A session begins on
   any service context that is not null; the calls are counted for the host program. */
#include <stdint.h>

__declspec(dllexport) int32_t __cdecl OCISessionBegin(void* svc, void* err, void* usr, uint32_t cred, uint32_t mode);
__declspec(dllexport) int32_t __cdecl OCISessionEnd(void* svc, void* err, void* usr, uint32_t mode);
__declspec(dllexport) int __cdecl StubCallCount(void);

static int calls;

int32_t __cdecl OCISessionBegin(void* svc, void* err, void* usr, uint32_t cred, uint32_t mode) {
    (void)err;
    (void)usr;
    ++calls;
    if (!svc) return -2;                   /* OCI_INVALID_HANDLE */
    return cred == 1 ? (int32_t)mode : -1; /* the mode comes back, so arguments are seen to pass */
}

int32_t __cdecl OCISessionEnd(void* svc, void* err, void* usr, uint32_t mode) {
    (void)err;
    (void)usr;
    (void)mode;
    ++calls;
    return svc ? 0 : -2;
}

int __cdecl StubCallCount(void) { return calls; }
