// The apartment a thread of ours enters when it calls COM objects (the worker's connections
// through the ADO.NET add-in): COM's multithreaded apartment on Windows, entered at the thread's
// start (end false) and left at its end (end true) when the entry succeeded; nothing where there
// is no COM. InstallWin32Seams installs the Windows form.
#pragma once

namespace qv {

using TThreadApartment = void (*)(bool end);
TThreadApartment& ThreadApartment();

} // namespace qv
