// The home of window-class registration.
#include <windows.h>

bool RegisterModuleClass(WNDCLASSEXW wc) { return ::RegisterClassExW(&wc) != 0; }
