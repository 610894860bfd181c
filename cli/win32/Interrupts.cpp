// Interrupts on Windows: the console's events and the end of the session.
#include "cli/Interrupts.h"

#include "api/Files.h"

#include <windows.h>

#include <system_error>
#include <thread>

using namespace draw3d;

namespace {

// The class of the hidden window that hears of the end of the session.
constexpr const wchar_t* kEndSessionWindowClass = L"draw3d end of session";

// As a shell reports a process ended by the interrupt or the hang-up.
constexpr int kInterruptStatus = 128 + 2;
constexpr int kHangUpStatus = 128 + 1;

BOOL WINAPI endOnConsoleEvent(DWORD event)
{
    removeTemporaryFilesAndExit(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? kInterruptStatus : kHangUpStatus);
}

LRESULT CALLBACK endSessionProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYENDSESSION) {
        return TRUE;
    }
    if (message == WM_ENDSESSION && wParam) {
        removeTemporaryFilesAndExit(kHangUpStatus);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A program that has loaded the graphics or window libraries (draw3d.dll
// draws on device contexts) hears of log-off and shutdown only through a
// top-level window: a hidden one, on a thread of its own.
void watchForEndOfSession()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = endSessionProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kEndSessionWindowClass;
    if (RegisterClassW(&windowClass) == 0 ||
        CreateWindowExW(0, kEndSessionWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                        windowClass.hInstance, nullptr) == nullptr) {
        return;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
}

}  // namespace

void removeTemporaryFilesOnInterrupt()
{
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
    try {
        std::thread(watchForEndOfSession).detach();
    } catch (const std::system_error&) {
        // Without the thread the console's own events still end the run cleanly.
    }
}
