// Guard words of the system commands: settings whose defaults are the
// public header's constants.
#include "router.h"
#include "koutil.h"

uint32_t qelGuardWord(const char *name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    if (koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", name, &value, KO_CFG_READ) != 0) {
        value = defaultValue;
        koCFGValueDword(KO_ROOT_PROGRAM, "QEL\\Config", name, &value, KO_CFG_WRITE);
    }
    return value;
}
