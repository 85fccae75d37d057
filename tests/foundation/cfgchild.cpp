// Second process for the store tests: "get KEY NAME" prints the 32-bit
// value (or "missing"), "set KEY NAME VALUE" writes and saves it.
#include "koutil.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "get") == 0) {
        uint32_t v = 0;
        if (koCFGValueDword(-1, argv[2], argv[3], &v, 0) != 0) {
            printf("missing\n");
            return 1;
        }
        printf("%lu\n", (unsigned long)v);
        return 0;
    }
    if (argc >= 5 && strcmp(argv[1], "set") == 0) {
        uint32_t v = (uint32_t)strtoul(argv[4], NULL, 0);
        int rc = koCFGValueDword(-1, argv[2], argv[3], &v, 1);
        koCFGSave(-1, 0);
        return rc;
    }
    if (argc >= 3 && strcmp(argv[1], "log") == 0) {
        for (int i = 0; i < 200; i++)
            ErrOut("child %s line %d\n", argv[2], i);
        return 0;
    }
    return 2;
}
