/* A console program whose behaviour is spelled out on its command line, so that tests of the
   console-process runner can make it talk, stay silent, read its input or fail on cue.
   Commands run in order:
     out TEXT         TEXT and CR LF on standard output
     err TEXT         TEXT and CR LF on standard error
     lines N MS       N lines "line I" on standard output, MS milliseconds apart
     sleep MS         silence
     stdin            reads standard input to its end, then prints "stdin:" and each byte in hex
     bigout N         N bytes 'x' on standard output before anything is read
     bigerr N         N bytes 'e' on standard error
     countin          reads standard input to its end and prints "in=" and the byte count
     env NAME         the value of environment variable NAME
     cwd              the current folder
     exit N           ends with exit code N (the default is 0) */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put(HANDLE h, const char* s, DWORD n) {
    DWORD done;
    while (n > 0 && WriteFile(h, s, n, &done, NULL) && done > 0) {
        s += done;
        n -= done;
    }
}

static void putLine(HANDLE h, const char* s) {
    put(h, s, (DWORD)strlen(s));
    put(h, "\r\n", 2);
}

static char* readAll(DWORD* size) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD cap = 4096, len = 0, got;
    char* buf = malloc(cap);
    for (;;) {
        if (len == cap) {
            cap *= 2;
            buf = realloc(buf, cap);
        }
        if (!ReadFile(in, buf + len, cap - len, &got, NULL) || got == 0) break;
        len += got;
    }
    *size = len;
    return buf;
}

int main(int argc, char** argv) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        const char* c = argv[i];
        const char* a = i + 1 < argc ? argv[i + 1] : "0";
        if (!strcmp(c, "out")) {
            putLine(out, a);
            ++i;
        } else if (!strcmp(c, "err")) {
            putLine(err, a);
            ++i;
        } else if (!strcmp(c, "sleep")) {
            Sleep((DWORD)atoi(a));
            ++i;
        } else if (!strcmp(c, "exit")) {
            code = atoi(a);
            ++i;
        } else if (!strcmp(c, "lines")) {
            int n = atoi(a), ms = i + 2 < argc ? atoi(argv[i + 2]) : 0;
            char line[32];
            for (int k = 1; k <= n; ++k) {
                sprintf(line, "line %d", k);
                putLine(out, line);
                if (k < n) Sleep((DWORD)ms);
            }
            i += 2;
        } else if (!strcmp(c, "stdin")) {
            DWORD n;
            char* buf = readAll(&n);
            char hex[8];
            put(out, "stdin:", 6);
            for (DWORD k = 0; k < n; ++k) {
                sprintf(hex, " %02X", (unsigned char)buf[k]);
                put(out, hex, 3);
            }
            put(out, "\r\n", 2);
            free(buf);
        } else if (!strcmp(c, "bigout")) {
            int n = atoi(a);
            char* buf = malloc((size_t)n);
            memset(buf, 'x', (size_t)n);
            put(out, buf, (DWORD)n);
            free(buf);
            ++i;
        } else if (!strcmp(c, "bigerr")) {
            int n = atoi(a);
            char* buf = malloc((size_t)n);
            memset(buf, 'e', (size_t)n);
            put(err, buf, (DWORD)n);
            free(buf);
            ++i;
        } else if (!strcmp(c, "env")) {
            const char* v = getenv(a);
            putLine(out, v ? v : "(unset)");
            ++i;
        } else if (!strcmp(c, "cwd")) {
            char dir[MAX_PATH];
            GetCurrentDirectoryA(MAX_PATH, dir);
            putLine(out, dir);
        } else if (!strcmp(c, "countin")) {
            DWORD n;
            char line[32];
            free(readAll(&n));
            sprintf(line, "in=%lu", (unsigned long)n);
            putLine(out, line);
        }
    }
    return code;
}
