// An installer stand-in: appends its command line to the file named by
// QEL_TEST_INSTALL_LOG and ends.
#include <windows.h>
#include <stdio.h>

int main()
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QEL_TEST_INSTALL_LOG", path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        return 2;
    FILE *f = fopen(path, "a");
    if (!f)
        return 3;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return 0;
}
