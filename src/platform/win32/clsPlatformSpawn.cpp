// clsPlatformSpawn on Windows: CreateProcessW with a quoted UTF-16 command
// line, only the child's own three handles inherited, a job object for a
// group that is stopped whole.
#include "platform/clsPlatformSpawn.h"

#include <windows.h>

#include <cassert>
#include <thread>

#include "platform/win32/clsPlatformWide.h"

using platform_win32::Utf8;
using platform_win32::Wide;

namespace {

// Cap on collected error text. ReadAvailable checks it before each append and keeps draining past
// it, so the child is not held up by a full pipe. The text can exceed the cap by at most one
// 4096-byte read.
constexpr size_t MaxErrors = 65536;

// The system's wording of Error, without the line end it adds.
std::string SystemMessage(DWORD Error) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through this pointer. That is why its address is passed cast to wchar_t*, and why the text is
  // released with LocalFree.
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, Error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n && text ? std::wstring(text, n) : L"";
  if (text) ::LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ')) w.pop_back();
  // With no system wording, the result is a fixed prefix plus the decimal code, so error 5 with no
  // text ends in "5".
  return w.empty() ? "错误 " + std::to_string(Error) : Utf8(w);
}

// Reads what Pipe holds now without blocking, up to the cap; false once the
// other end is closed.
bool ReadAvailable(HANDLE Pipe, std::string& Into) {
  // Loops until the pipe reports nothing waiting, so one call takes everything already written.
  // PeekNamedPipe comes first so ReadFile is never asked to wait on an empty pipe.
  for (;;) {
    DWORD avail = 0;
    if (!::PeekNamedPipe(Pipe, nullptr, 0, nullptr, &avail, nullptr)) return false;
    if (avail == 0) return true;
    char buf[4096];
    DWORD n = 0;
    // Asks for no more than Peek reported, so the read returns at once. A failed or zero-byte read
    // is taken as the other end being closed.
    if (!::ReadFile(Pipe, buf, avail < sizeof buf ? avail : sizeof buf, &n, nullptr) || n == 0) return false;
    if (Into.size() < MaxErrors) Into.append(buf, n);
  }
}

// Takes a reference so the caller's field is nulled, which makes later calls on the same field
// (WaitFor, destructor) do nothing.
void CloseIf(HANDLE& H) {
  if (H && H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
  H = nullptr;
}

}  // namespace

// A null state_ means Start has not succeeded; WaitFor, Kill and Release check that first.
struct TChildProcess::TState {
  HANDLE Process = nullptr;
  HANDLE Err = nullptr;  // our end of the child's error pipe
  HANDLE Job = nullptr;  // the group, with OwnGroup
};

// A child that has not ended goes through Release first, so its error pipe is left to a draining
// thread instead of being closed here.
TChildProcess::~TChildProcess() {
  if (state_ && !ended_) Release();
  if (state_) {
    CloseIf(state_->Err);
    CloseIf(state_->Process);
    CloseIf(state_->Job);
  }
  delete state_;
}

std::string TChildProcess::Start(const std::vector<std::string>& Argv, const TSpawnOptions& Options) {
  assert(!state_ && "a child process object starts one program");
  if (Argv.empty()) return "没有要启动的程序";
  // Every handle made here is inheritable; the handle-list attribute below limits which of them
  // the child receives.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = Options.OutputFile.empty()
                   ? ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr)
                   : ::CreateFileW(Wide(Options.OutputFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE errRead = nullptr, errWrite = nullptr;
  // Closes whichever of the four exist; CloseIf skips null and INVALID_HANDLE_VALUE, so one lambda
  // serves every failure point.
  const auto cleanup = [&] {
    CloseIf(in);
    CloseIf(out);
    CloseIf(errRead);
    CloseIf(errWrite);
  };
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    const std::string why = SystemMessage(::GetLastError());
    cleanup();
    return why;
  }
  if (Options.ErrorsToUs) {
    if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) {
      const std::string why = SystemMessage(::GetLastError());
      cleanup();
      return why;
    }
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  }

  // Only these handles go to the child, whatever else is open for
  // inheritance in other threads right now.
  HANDLE handles[3] = {in, out, errWrite};
  // errWrite is null unless ErrorsToUs, and the byte count then covers only in and out.
  const DWORD handleCount = errWrite ? 3 : 2;
  SIZE_T attrSize = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::string attrBuf(attrSize, '\0');
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
  if (!::InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize) ||
      !::UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, handleCount * sizeof(HANDLE),
                                   nullptr, nullptr)) {
    const std::string why = SystemMessage(::GetLastError());
    cleanup();
    return why;
  }
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = out;
  // Without an error pipe, the child's standard error shares the output handle.
  si.StartupInfo.hStdError = errWrite ? errWrite : out;
  si.lpAttributeList = attrs;

  DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
  if (Options.OwnGroup || Options.Detached) flags |= CREATE_NEW_PROCESS_GROUP;
  if (Options.Detached) flags |= DETACHED_PROCESS;
  else if (Options.Hidden)
    flags |= CREATE_NO_WINDOW;
  HANDLE job = nullptr;
  // If CreateJobObjectW fails, the child starts unsuspended and outside a job, and Kill later
  // falls back to TerminateProcess.
  if (Options.OwnGroup) {
    job = ::CreateJobObjectW(nullptr, nullptr);
    // Suspended until it is in the job, so nothing it starts escapes.
    if (job) flags |= CREATE_SUSPENDED;
  }
  const std::wstring app = Wide(Argv[0]);
  std::wstring line = Wide(WindowsCommandLine(Argv));
  PROCESS_INFORMATION pi{};
  const BOOL ok =
      ::CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si.StartupInfo, &pi);
  // Taken before DeleteProcThreadAttributeList and CloseIf can overwrite the last error.
  const DWORD error = ::GetLastError();
  ::DeleteProcThreadAttributeList(attrs);
  // Our copies of the child's ends are closed in every case; while errWrite stays open here,
  // errRead would never see the pipe close after the child exits.
  CloseIf(errWrite);
  CloseIf(in);
  CloseIf(out);
  if (!ok) {
    CloseIf(errRead);
    CloseIf(job);
    return SystemMessage(error);
  }
  if (job) {
    // If the child cannot join the job, the job is dropped and the child is still resumed, running
    // on its own.
    if (!::AssignProcessToJobObject(job, pi.hProcess)) CloseIf(job);
    ::ResumeThread(pi.hThread);
  }
  ::CloseHandle(pi.hThread);
  state_ = new TState{pi.hProcess, errRead, job};
  return std::string();
}

// Polls in steps of at most 50 ms, draining the error pipe between them so a chatty child cannot
// block. A 120 ms Wait polls 50, 50, then 20, and returns false if the child is still running.
bool TChildProcess::WaitFor(std::chrono::milliseconds Wait) {
  if (!state_) return false;
  if (ended_) return true;
  const auto deadline = std::chrono::steady_clock::now() + Wait;
  for (;;) {
    // A failed read means the child closed its end; closing ours makes later rounds skip the pipe.
    if (state_->Err && !ReadAvailable(state_->Err, errors_)) CloseIf(state_->Err);
    if (::WaitForSingleObject(state_->Process, 0) == WAIT_OBJECT_0) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ::WaitForSingleObject(state_->Process, static_cast<DWORD>(std::min<long long>(left.count(), 50)));
  }
  ended_ = true;
  // Whatever it wrote before it ended.
  if (state_->Err) {
    ReadAvailable(state_->Err, errors_);
    CloseIf(state_->Err);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(state_->Process, &code);
  // Windows has no signals, so the exit is reported only as a code.
  exit_.Signalled = false;
  exit_.Code = static_cast<int>(code);
  return true;
}

void TChildProcess::Kill() {
  if (!state_ || ended_) return;
  // With a job, every process in the group ends with code 1; otherwise only the child itself.
  if (state_->Job) ::TerminateJobObject(state_->Job, 1);
  else
    ::TerminateProcess(state_->Process, 1);
  ::WaitForSingleObject(state_->Process, INFINITE);
  ended_ = true;
  DWORD code = 1;
  ::GetExitCodeProcess(state_->Process, &code);
  exit_.Code = static_cast<int>(code);
}

// Leaves the child running but marks it ended, so later WaitFor calls return true at once and Kill
// does nothing. A detached thread reads the error pipe until the child closes it.
void TChildProcess::Release() {
  if (!state_ || ended_) return;
  HANDLE err = state_->Err;
  state_->Err = nullptr;
  ended_ = true;
  if (!err) return;
  std::thread([err] {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(err, buf, sizeof buf, &n, nullptr) && n > 0) {
    }
    ::CloseHandle(err);
  }).detach();
}

bool RunningAsRoot() { return false; }
