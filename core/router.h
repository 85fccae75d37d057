/*
 * router.h - internal interface of the command router, the edit-recorder
 * pairing and the guard words of the guarded requests.
 */
#ifndef QEL_ROUTER_H
#define QEL_ROUTER_H

#include <windows.h>
#include <stdint.h>
#include "qel.h"

/* ---- guard words ------------------------------------------------------
 * Each guard word of the system commands is a setting under "QEL\Config";
 * a missing value is written back with the public header's constant, so a
 * site can change its words. */
uint32_t qelGuardWord(const char *name, uint32_t defaultValue);
/* The same for a guard text, into text (size bytes); an empty setting
 * counts as the default too. */
void qelGuardText(const char *name, const char *defaultText, char *text, uint32_t size);

/* ---- router ---------------------------------------------------------- */
extern uint32_t g_frontEndApp;

void CloseAppWindow(const char *title);
BOOL CALLBACK FindWindowByTitleProc(HWND window, LPARAM found);

/* ---- edit-recorder pairing ------------------------------------------- */
int32_t qelEditRecordCmd(int64_t channel, Orvex *record);

#endif
