// clsPlatformEnding on Windows: the console's control events, and a hidden
// top-level window for the end of the session (a program that has loaded
// the window library gets logging off and shutdown only as window messages).
#include "platform/clsPlatformEnding.h"

#include <windows.h>

#include <thread>

namespace {

// Set by every end request; the waiting loop polls it.
HANDLE Requested() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Set once the program has finished ending.
HANDLE Finished() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// The process ends as soon as this returns for the console closed, logging
// off or shutdown, so those wait for the program's own end first.
BOOL WINAPI OnConsoleEvent(DWORD Event) {
  ::SetEvent(Requested());
  switch (Event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return TRUE;
    default: ::WaitForSingleObject(Finished(), INFINITE); return TRUE;
  }
}

LRESULT CALLBACK OnSessionMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_QUERYENDSESSION) return TRUE;
  if (Msg == WM_ENDSESSION) {
    // The session ends once this returns.
    if (WParam) {
      ::SetEvent(Requested());
      ::WaitForSingleObject(Finished(), INFINITE);
    }
    return 0;
  }
  return ::DefWindowProcW(Window, Msg, WParam, LParam);
}

// A window never shown, whose thread answers the session's messages.
void WatchSession() {
  std::thread([] {
    WNDCLASSW cls{};
    cls.lpfnWndProc = OnSessionMessage;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"LorvaneSessionWatch";
    if (!::RegisterClassW(&cls)) return;
    // A top-level window: windows with a message-only parent get no
    // session messages.
    if (!::CreateWindowExW(0, cls.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, cls.hInstance,
                           nullptr))
      return;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }).detach();
}

}  // namespace

void CatchEndRequests() {
  Requested();
  Finished();
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  WatchSession();
}

bool WaitForEndRequest(std::chrono::milliseconds Wait) {
  const auto ms = Wait.count() < 0 ? 0 : Wait.count();
  return ::WaitForSingleObject(Requested(), static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

void RequestEnd() { ::SetEvent(Requested()); }

void EndingFinished() { ::SetEvent(Finished()); }
