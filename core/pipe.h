// Internal interface of the named pipe: the client a pipe-client process
// sends its records through, and the server a service-mode process runs.
#ifndef QEL_PIPE_H
#define QEL_PIPE_H

#include "core.h"
#include <stdint.h>

// The lifecycle's entry points (qelPipeClientConnect ... qelPipeServerStop)
// are declared in core.h; this is the pipe's own.
int32_t qelPipeServerStart(void);

// Request size the sender fixes up to when dwSize says nothing useful:
// everything up to the end of the clip id.
#define QEL_PIPE_MIN_REQUEST 85u
// Smallest message the server accepts: up to and including dwSize.
#define QEL_PIPE_MIN_MESSAGE 32u
// Buffers of each pipe instance: twice the record.
#define QEL_PIPE_BUFFER (2 * ORVEX_SIZE)

#endif
