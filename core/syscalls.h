/*
 * syscalls.h - the few system calls of the router that reach beyond the
 * process: ending or restarting the machine, running a program, closing a
 * window. They all pass through here so that a test run can record them
 * instead of acting.
 *
 * QEL_SYSCALLS names a text file: every call appends one line to it
 * ("restart shutdown", "restart reboot", "run <file>|<parameters>",
 * "close <window title>"). While it is set at all the machine is never shut
 * down or restarted; running a program and closing a window still act.
 * QEL_SYSCALLS_FAIL, read only while QEL_SYSCALLS is set, makes calls fail
 * on purpose: a list of words "token", "privilege", "restart" and
 * "run=<error code>" (the program is then not started).
 */
#ifndef QEL_SYSCALLS_H
#define QEL_SYSCALLS_H

#include <windows.h>
#include <stdint.h>

/* Restart outcomes */
#define SYS_RESTART_DONE      1   /* the shutdown or reboot call accepted */
#define SYS_RESTART_NOTHING   0   /* token or privilege step failed: nothing done */
#define SYS_RESTART_FAILED  (-1)  /* the shutdown or reboot call reported failure */

/* Enables the shutdown privilege of the process and shuts the machine down
 * (10 s notice, applications closed by force) or, with reboot, forces a
 * restart. */
int sysRestartMachine(int reboot);

/* Opens file with the verb "open" and the parameters (null for none),
 * shown normally, without error dialogs or zone checks. 1 when started,
 * else 0 with the system's error code in *error. */
int sysRunProgram(const char *file, const char *parameters, uint32_t *error);

/* Cancels any mode of the window (sent, given up after the limit when the
 * window does not answer) and asks it to close (posted). */
#define SYS_CANCELMODE_LIMIT_MS 3000
void sysCloseWindow(HWND window);

#endif
