// Guard words and texts of the guarded requests: settings whose defaults
// are the public header's constants.
#include "core.h"
#include "router.h"
#include "koutil.h"
#include <stdio.h>

uint32_t qelGuardWord(const char *name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    if (koCFGValueDword(KO_ROOT_PROGRAM, QEL_CONFIG_KEY, name, &value, KO_CFG_READ) != 0) {
        value = defaultValue;
        koCFGValueDword(KO_ROOT_PROGRAM, QEL_CONFIG_KEY, name, &value, KO_CFG_WRITE);
    }
    return value;
}

void qelGuardText(const char *name, const char *defaultText, char *text, uint32_t size)
{
    if (koCFGValueString(KO_ROOT_PROGRAM, QEL_CONFIG_KEY, name, text, size, KO_CFG_READ) != 0) {
        snprintf(text, size, "%s", defaultText);
        koCFGValueString(KO_ROOT_PROGRAM, QEL_CONFIG_KEY, name, text, size, KO_CFG_WRITE);
    } else if (!text[0]) {
        // an emptied setting would let an empty text terminate the host
        snprintf(text, size, "%s", defaultText);
    }
}
