/* Stand-in patch launcher: it carries the resources a patch launcher
   carries and applies nothing. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    MessageBoxA(NULL,
                "This patch was built with stand-in files: it is a stand-in "
                "launcher and applies nothing.",
                "Quorvane stand-in patch", MB_OK | MB_ICONINFORMATION);
    return 1;
}
