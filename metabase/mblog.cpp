// The metabase's trace: the family log when "zem_dbmsg" is set, and a
// line in the fixed debug log file when "zem_log" is set.
#include "metabase.h"
#include <stdio.h>
#include "koutil.h"

void MetaBaseLog(const char *text)
{
    if (!text)
        text = "";
    uint32_t on = 0;
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_dbmsg", &on, KO_CFG_READ);
    if (on != 0)
        ErrFmtOut(KO_LEVEL_STATUS, 0, 0, "STATUS(qeliFsql): %s\n", text);
    // a missing "zem_log" keeps what "zem_dbmsg" gave
    koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", "zem_log", &on, KO_CFG_READ);
    if (on == 0)
        return;
    FILE *f = fopen(MB_DEBUG_LOG_FILE, koOSFileExists(MB_DEBUG_LOG_FILE) ? "a+" : "w+");
    if (!f)
        return;
    SYSTEMTIME t;
    koOSGetLocalTime(&t);
    int hour = t.wHour > 12 ? t.wHour - 12 : t.wHour;
    fseek(f, 0, SEEK_END);
    fprintf(f, "%i:%02i:%02i\t%s\n", hour, t.wMinute, t.wSecond, text);
    fclose(f);
}
