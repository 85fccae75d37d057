// Exports the seven entry points as <prefix><Verb>; QEL_MODULE_PREFIX names
// the prefix, QEL_MODULE_OMIT_<Verb> leaves one out (a broken build of a
// module, for the loader's tests).
#include "module.h"

#define QEL_CAT2(a, b) a##b
#define QEL_CAT(a, b) QEL_CAT2(a, b)
#define QEL_ENTRY(verb) QEL_CAT(QEL_MODULE_PREFIX, verb)
#define QEL_EXPORT extern "C" __declspec(dllexport)

#ifndef QEL_MODULE_OMIT_Init
QEL_EXPORT int32_t QEL_ENTRY(Init)(void) { return modInit(); }
#endif
#ifndef QEL_MODULE_OMIT_Start
QEL_EXPORT int32_t QEL_ENTRY(Start)(void) { return modStart(); }
#endif
#ifndef QEL_MODULE_OMIT_Quit
QEL_EXPORT int32_t QEL_ENTRY(Quit)(void) { return modQuit(); }
#endif
#ifndef QEL_MODULE_OMIT_Open
QEL_EXPORT int64_t QEL_ENTRY(Open)(int32_t subChannel) { return modOpen(subChannel); }
#endif
#ifndef QEL_MODULE_OMIT_Configure
QEL_EXPORT int32_t QEL_ENTRY(Configure)(int32_t subChannel, intptr_t config) { return modConfigure(subChannel, config); }
#endif
#ifndef QEL_MODULE_OMIT_Cmd
QEL_EXPORT int32_t QEL_ENTRY(Cmd)(int64_t handle, Orvex *record) { return modCmd(handle, record); }
#endif
#ifndef QEL_MODULE_OMIT_Close
QEL_EXPORT int32_t QEL_ENTRY(Close)(int64_t handle) { return modClose(handle); }
#endif
