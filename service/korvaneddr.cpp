// KorvaneDDR: the family's hosting service. It loads qel.dll from its own
// folder, enters service mode with __qelInitService (the channel modules
// and the pipe server run here) and leaves it with __qelQuitService when
// the service control manager stops it.
//
// Command line (the service's binary path):
//   korvaneddr.exe [--env NAME=VALUE]... [--pending MS] [--hint MS] [--life MS]
//     --env      sets a variable for the library before it is loaded
//                (store key, configuration folder, log file, ...)
//     --pending  stays start-pending this long before loading the library
//                (a stop in the meantime ends it)
//     --hint     the wait hint reported while start-pending (default 250)
//     --life     stops by itself after this long (0: never)
//
// Install: sc create KorvaneDDR binPath= "C:\...\korvaneddr.exe --pending 1500"
#include "qel.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kServiceName[] = "KorvaneDDR";

static SERVICE_STATUS_HANDLE g_statusHandle = NULL;
static SERVICE_STATUS g_status;
static HANDLE g_stopEvent = NULL;
static DWORD g_pendingMs = 0;
static DWORD g_hintMs = 250;
static DWORD g_lifeMs = 0;

typedef int32_t (*ServiceCall)(void);

static void report(DWORD state, DWORD exitCode, DWORD hint)
{
    g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted =
        state == SERVICE_RUNNING || state == SERVICE_START_PENDING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    g_status.dwWin32ExitCode = exitCode;
    g_status.dwServiceSpecificExitCode = 0;
    g_status.dwWaitHint = hint;
    if (state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING)
        g_status.dwCheckPoint++;
    else
        g_status.dwCheckPoint = 0;
    SetServiceStatus(g_statusHandle, &g_status);
}

static DWORD WINAPI controlHandler(DWORD control, DWORD, void *, void *)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        report(SERVICE_STOP_PENDING, NO_ERROR, 5000);
        SetEvent(g_stopEvent);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

// The pipe server creates its first instance on its own thread; clients
// are told "running" only once they can connect.
static void waitForPipe(void)
{
    for (int i = 0; i < 500; i++) {
        if (WaitNamedPipeA(QEL_PIPE_NAME, 1) || GetLastError() == ERROR_SEM_TIMEOUT)
            return;
        Sleep(10);
    }
}

static void WINAPI serviceMain(DWORD, char **)
{
    g_statusHandle = RegisterServiceCtrlHandlerExA(kServiceName, controlHandler, NULL);
    if (!g_statusHandle)
        return;
    g_stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    report(SERVICE_START_PENDING, NO_ERROR, g_hintMs);

    // a stop while start-pending ends the service before it loads anything
    for (DWORD waited = 0; waited < g_pendingMs; waited += g_hintMs) {
        if (WaitForSingleObject(g_stopEvent, g_hintMs) == WAIT_OBJECT_0) {
            report(SERVICE_STOPPED, NO_ERROR, 0);
            return;
        }
        report(SERVICE_START_PENDING, NO_ERROR, g_hintMs);
    }

    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    strcpy(slash ? slash + 1 : path, "qel.dll");
    HMODULE qel = LoadLibraryA(path);
    ServiceCall initService = qel ? (ServiceCall)(void *)GetProcAddress(qel, "__qelInitService") : NULL;
    ServiceCall quitService = qel ? (ServiceCall)(void *)GetProcAddress(qel, "__qelQuitService") : NULL;
    if (!initService || !quitService) {
        report(SERVICE_STOPPED, ERROR_MOD_NOT_FOUND, 0);
        return;
    }
    int32_t result = initService();
    if (result != 0) {
        quitService();
        report(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, 0);
        return;
    }
    waitForPipe();
    report(SERVICE_RUNNING, NO_ERROR, 0);

    WaitForSingleObject(g_stopEvent, g_lifeMs ? g_lifeMs : INFINITE);
    report(SERVICE_STOP_PENDING, NO_ERROR, 5000);
    quitService();
    report(SERVICE_STOPPED, NO_ERROR, 0);
}

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--env") == 0) {
            char *eq = strchr(argv[i + 1], '=');
            if (eq) {
                *eq = 0;
                SetEnvironmentVariableA(argv[i + 1], eq + 1);
            }
        } else if (strcmp(argv[i], "--pending") == 0) {
            g_pendingMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
        } else if (strcmp(argv[i], "--hint") == 0) {
            g_hintMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
            if (g_hintMs == 0)
                g_hintMs = 1;
        } else if (strcmp(argv[i], "--life") == 0) {
            g_lifeMs = (DWORD)strtoul(argv[i + 1], NULL, 10);
        }
    }
    SERVICE_TABLE_ENTRYA table[] = {{(char *)kServiceName, serviceMain}, {NULL, NULL}};
    if (!StartServiceCtrlDispatcherA(table)) {
        fprintf(stderr, "%s: run it through the service control manager (error %lu)\n", kServiceName,
                (unsigned long)GetLastError());
        return 1;
    }
    return 0;
}
