// A front-end stand-in: one top-level window with the given title that
// records the messages a close request sends it.
//   routerwin.exe <title> <log file> [hang]
// Writes "ready" once the window exists and ends by itself after 30 s.
// With "hang" the window stops taking messages once it is ready, like a
// front end whose thread is stuck.
#include <windows.h>
#include <stdio.h>
#include <string.h>

static const char *g_log;

static void note(const char *text)
{
    FILE *f = fopen(g_log, "a");
    if (f) {
        fprintf(f, "%s\n", text);
        fclose(f);
    }
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_CANCELMODE:
        note("WM_CANCELMODE");
        break;
    case WM_CLOSE:
        note("WM_CLOSE");
        break;
    case WM_DESTROY:
        note("WM_DESTROY");
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        note("timeout");
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    g_log = argv[2];
    WNDCLASSA wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QelRouterTestWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                                wc.hInstance, NULL);
    if (!window)
        return 3;
    SetTimer(window, 1, 30000, NULL);
    MSG msg;
    if (argc > 3 && strcmp(argv[3], "hang") == 0) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        note("ready");
        Sleep(30000);
        return 0;
    }
    note("ready");
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
