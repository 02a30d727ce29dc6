/* Calls into qvtarget.dll through its import table: QvAdd by name, QvMul by ordinal 7. */
__declspec(dllimport) int QvAdd(int a, int b);
__declspec(dllimport) int QvMul(int a, int b);

__declspec(dllexport) int CallAdd(int a, int b) { return QvAdd(a, b); }
__declspec(dllexport) int CallMul(int a, int b) { return QvMul(a, b); }
