// Trace scope and the core's leveled log lines.
#include "core.h"
#include <string.h>

// Sends log lines to ErrFmtOut at four levels, and traces a scope with one line when it is entered
// and one when it ends, on early returns and exceptions too.
void qelLogStatus(const char *text) { ErrFmtOut(KO_LEVEL_STATUS, 0, 0, QEL_FMT_STATUS, text); }
void qelLogCaution(const char *text) { ErrFmtOut(KO_LEVEL_CAUTION, 0, 0, QEL_FMT_CAUTION, text); }
void qelLogWarning(const char *text) { ErrFmtOut(KO_LEVEL_WARNING, 0, 0, QEL_FMT_WARNING, text); }
void qelLogError(const char *text) { ErrFmtOut(KO_LEVEL_ERROR, 0, 0, QEL_FMT_ERROR, text); }

static void copyCut(char *out, const char *text)
{
    if (!text)
        text = "";
    // Longer text is cut at 260 characters, so out needs room for 261 bytes.
    size_t n = strnlen(text, 260);
    memcpy(out, text, n);
    out[n] = 0;
}

TraceScope::TraceScope(const char *prefix, const char *step)
{
    copyCut(m_prefix, prefix);
    copyCut(m_step, step);
    _DbgOut("\n[%s] %s() ", m_prefix, m_step);
}

TraceScope::~TraceScope()
{
    _DbgOut("Done[%s] %s().\n", m_prefix, m_step);
}
