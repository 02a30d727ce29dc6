// Test equipment is not scanned: a stand-in host registers its own classes.
void Host() { ::RegisterClassExW(&wc); if (_wcsicmp(a, b) == 0) DoCmd(60892); }
