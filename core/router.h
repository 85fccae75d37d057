/*
 * router.h - internal interface of the command router, the edit-recorder
 * pairing and the guard words of the guarded requests.
 */
#ifndef QEL_ROUTER_H
#define QEL_ROUTER_H

#include <windows.h>
#include <stdint.h>
#include "qel.h"

/* Value codes of other subsystems that the routing looks at */
#ifndef gsRecordSetting
#define gsRecordSetting  903
#endif
#ifndef gsAudioPeakRMS
#define gsAudioPeakRMS   214
#endif
#ifndef gsXMLProject
#define gsXMLProject     1100005    /* project path, one text from offset 76 */
#endif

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

int32_t qelCmdSubSystem(int64_t channel, Orvex *record);
void CloseAppWindow(const char *title);
BOOL CALLBACK FindWindowByTitleProc(HWND window, LPARAM found);

/* ---- edit-recorder pairing ------------------------------------------- */
int32_t qelEditRecordCmd(int64_t channel, Orvex *record);

#endif
