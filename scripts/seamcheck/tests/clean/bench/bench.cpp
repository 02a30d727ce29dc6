// Benchmarks are test equipment: not scanned.
void Bench() { ::RegisterClassW(&wc); try { Run(); } catch (...) {} }
