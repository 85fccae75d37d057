// Guard words of the terminate request and the system commands: settings
// whose defaults are the public header's constants.
#include "router.h"
#include "koutil.h"
#include <string.h>

uint32_t qelGuardWord(const char *name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    if (koCFGValueDword(KO_ROOT_PROGRAM, QEL_GUARDS_KEY, name, &value, KO_CFG_READ) != 0) {
        value = defaultValue;
        koCFGValueDword(KO_ROOT_PROGRAM, QEL_GUARDS_KEY, name, &value, KO_CFG_WRITE);
    }
    return value;
}

void qelGuardText(const char *name, const char *defaultText, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return;
    if (koCFGValueString(KO_ROOT_PROGRAM, QEL_GUARDS_KEY, name, buffer, size, KO_CFG_READ) != 0) {
        strncpy(buffer, defaultText, size - 1);
        buffer[size - 1] = 0;
        koCFGValueString(KO_ROOT_PROGRAM, QEL_GUARDS_KEY, name, buffer, size, KO_CFG_WRITE);
    }
}

void qelReadTerminateGuards(QelTerminateGuards *g)
{
    g->word1 = qelGuardWord("Terminate1", QEL_TERMINATE_GUARD1);
    g->word2 = qelGuardWord("Terminate2", QEL_TERMINATE_GUARD2);
    g->word3 = qelGuardWord("Terminate3", QEL_TERMINATE_GUARD3);
    g->exitWord = qelGuardWord("TerminateExit", QEL_TERMINATE_EXIT_WORD);
    qelGuardText("TerminateText", QEL_TERMINATE_GUARD_TEXT, g->text, sizeof(g->text));
}
