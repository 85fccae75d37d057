// module.h - the entry points shared by every channel-module stand-in;
// entry.cpp exports them under the module's prefix.
#ifndef QEL_MODULE_H
#define QEL_MODULE_H

#include <stdint.h>

// Only the record type: the modules with the library's own prefix export
// entries named like the library's exports, so qel.h stays out of entry.cpp.
struct Orvex;

int32_t modInit(void);
int32_t modStart(void);
int32_t modQuit(void);
int64_t modOpen(int32_t subChannel);
int32_t modConfigure(int32_t subChannel, intptr_t config);
int32_t modCmd(int64_t handle, Orvex *record);
int32_t modClose(int64_t handle);

#endif
