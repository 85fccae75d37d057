#ifndef QELHOST_SESSION_H
#define QELHOST_SESSION_H

// A session through the channel interface; the process's exit code.
int runApiSession(void);

#endif
