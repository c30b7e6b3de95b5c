#include "link/HostProcess.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument as CommandLineToArgvW reads it back: quoted, with its backslashes before a quote
// doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

DWORD MillisecondsLeft(HostProcess::Deadline deadline) {
  // Rounded up, so that a wait never ends before its deadline.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<DWORD>(std::min<long long>(left.count(), 1 << 30));
}

// A pipe whose parent end does overlapped I/O, so that every wait has a deadline; the child's
// end is inheritable.
bool OverlappedPipe(bool parentReads, HANDLE& parent, HANDLE& child) {
  static std::atomic<unsigned> counter{0};
  const std::wstring name = L"\\\\.\\pipe\\vxi11-dll-host-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
  parent = CreateNamedPipeW(name.c_str(),
                            (parentReads ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) |
                                FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
                            65536, 0, nullptr);
  if (parent == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  child = CreateFileW(name.c_str(), parentReads ? GENERIC_WRITE : GENERIC_READ, 0, &inherit,
                      OPEN_EXISTING, 0, nullptr);
  if (child == INVALID_HANDLE_VALUE) {
    CloseHandle(parent);
    return false;
  }
  return true;
}

// One overlapped read or write, waited for until the deadline; cancelled after it.
HostProcess::Wait Transfer(HANDLE pipe, bool reading, char* data, DWORD size, DWORD& done,
                           HostProcess::Deadline deadline) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return HostProcess::Wait::Ended;
  const BOOL started = reading ? ReadFile(pipe, data, size, nullptr, &overlapped)
                               : WriteFile(pipe, data, size, nullptr, &overlapped);
  HostProcess::Wait result = HostProcess::Wait::Done;
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    result = HostProcess::Wait::Ended;
  } else if (WaitForSingleObject(overlapped.hEvent, MillisecondsLeft(deadline)) != WAIT_OBJECT_0) {
    CancelIo(pipe);
    result = HostProcess::Wait::TimedOut;
  }
  if (!GetOverlappedResult(pipe, &overlapped, &done, TRUE) && result == HostProcess::Wait::Done)
    result = HostProcess::Wait::Ended;
  if (result == HostProcess::Wait::Done && done == 0) result = HostProcess::Wait::Ended;
  CloseHandle(overlapped.hEvent);
  return result;
}

}  // namespace

HostProcess::~HostProcess() {
  end();
}

bool HostProcess::start(const Command& command, std::string& problem) {
  end();
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  if (!OverlappedPipe(false, input_, childInput)) {
    problem = "no pipe (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (!OverlappedPipe(true, output_, childOutput)) {
    problem = "no pipe (Windows error " + std::to_string(GetLastError()) + ")";
    CloseHandle(childInput);
    closePipes();
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nowhere =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = nowhere;
  std::wstring line;
  for (const std::string& argument : command.arguments)
    line += (line.empty() ? L"" : L" ") + Quoted(Wide(argument));
  const std::wstring program = Wide(command.arguments.front());
  const std::wstring folder = Wide(command.workingFolder);
  // A console of its own (no window) and a process group of its own: Ctrl+C at the program's
  // console goes to the program, never to the child.
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  const DWORD error = GetLastError();
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
  if (!started) {
    problem = command.arguments.front() + " could not be started (Windows error " +
              std::to_string(error) + ")";
    closePipes();
    return false;
  }
  // In a job that ends with the program, so that the child never outlives it, even while the
  // library is in the middle of a call that never returns. Where no job can be made (the
  // program's own job forbids it), the child still ends with its input.
  job_ = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job_ != nullptr &&
      (!SetInformationJobObject(static_cast<HANDLE>(job_), JobObjectExtendedLimitInformation,
                                &limits, sizeof limits) ||
       !AssignProcessToJobObject(static_cast<HANDLE>(job_), process.hProcess))) {
    CloseHandle(static_cast<HANDLE>(job_));
    job_ = nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  id_ = static_cast<long>(process.dwProcessId);
  return true;
}

bool HostProcess::running() const {
  return process_ != nullptr;
}

long HostProcess::id() const {
  return id_;
}

HostProcess::Wait HostProcess::write(const std::string& bytes, Deadline deadline) {
  if (!running()) return Wait::Ended;
  std::string data = bytes;
  for (std::size_t at = 0; at < data.size();) {
    DWORD done = 0;
    const Wait wait = Transfer(static_cast<HANDLE>(input_), false, data.data() + at,
                               static_cast<DWORD>(data.size() - at), done, deadline);
    if (wait != Wait::Done) return wait;
    at += done;
  }
  return Wait::Done;
}

HostProcess::Wait HostProcess::read(char* into, std::size_t size, Deadline deadline) {
  if (!running()) return Wait::Ended;
  for (std::size_t at = 0; at < size;) {
    DWORD done = 0;
    const Wait wait = Transfer(static_cast<HANDLE>(output_), true, into + at,
                               static_cast<DWORD>(size - at), done, deadline);
    if (wait != Wait::Done) return wait;
    at += done;
  }
  return Wait::Done;
}

void HostProcess::closeJob() {
  if (job_ != nullptr) CloseHandle(static_cast<HANDLE>(job_));
  job_ = nullptr;
}

void HostProcess::closePipes() {
  if (input_ != nullptr && input_ != INVALID_HANDLE_VALUE) CloseHandle(static_cast<HANDLE>(input_));
  if (output_ != nullptr && output_ != INVALID_HANDLE_VALUE)
    CloseHandle(static_cast<HANDLE>(output_));
  input_ = output_ = nullptr;
  buffered_.clear();
  bufferedStart_ = 0;
}

void HostProcess::end() {
  if (process_ != nullptr) {
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    CloseHandle(static_cast<HANDLE>(process_));
    process_ = nullptr;
    id_ = 0;
  }
  closeJob();
  closePipes();
}

void HostProcess::finish(int graceMs) {
  if (process_ == nullptr) return closePipes();
  if (input_ != nullptr) CloseHandle(static_cast<HANDLE>(input_));
  input_ = nullptr;
  if (WaitForSingleObject(static_cast<HANDLE>(process_), static_cast<DWORD>(graceMs)) ==
      WAIT_OBJECT_0) {
    CloseHandle(static_cast<HANDLE>(process_));
    process_ = nullptr;
    id_ = 0;
    closeJob();
    return closePipes();
  }
  end();
}
