/* Third-party code is not scanned. */
int lower(int c) { return tolower(c); }
