/* Functions for the interception tests and a thread message hook for the hook tests. */
#include <windows.h>

int QvAdd(int a, int b) {
    volatile int sum = a + b;
    return sum;
}

int QvMul(int a, int b) {
    volatile int product = a * b;
    return product;
}

#if defined(__x86_64__)
/* Starts with an instruction addressed relative to itself, which a trampoline must relocate:
   returns 100 + x. */
int g_ripValue = 100;
__asm__(
    ".text\n"
    ".globl QvRipRead\n"
    ".p2align 4\n"
    "QvRipRead:\n"
    "  movl g_ripValue(%rip), %eax\n"
    "  addl %ecx, %eax\n"
    "  subl $1, %eax\n"
    "  addl $1, %eax\n"
    "  ret\n");
#else
int QvRipRead(int x) {
    volatile int v = 100 + x;
    return v;
}
#endif

static LONG g_hookCount;
static WPARAM g_swallowVk;

/* Counts the WM_KEYDOWN messages taken from the queue and turns the one key asked for into WM_NULL. */
LRESULT CALLBACK QvGetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* msg = (MSG*)lParam;
        if (msg->message == WM_KEYDOWN) {
            InterlockedIncrement(&g_hookCount);
            if (g_swallowVk != 0 && msg->wParam == g_swallowVk) msg->message = WM_NULL;
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

LONG QvHookCount(void) { return g_hookCount; }

void QvHookSwallow(WPARAM vk) { g_swallowVk = vk; }
