// vxi11-dll-host.exe LIBRARY.dll: a 32-bit process that loads a 32-bit interface library,
// binds its thirteen stdcall exports by their decorated names and serves them on its standard
// input and output, one framed request and reply at a time (dllhost/Frame.h). Its first frame
// says whether it is ready or why not (the library could not be loaded, an export is missing).
// It ends when its input ends or a request is malformed.
#include "HostCalls.h"
#include "dllhost/Frame.h"
#include "dllhost/Operations.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;

// What the last read brought beyond what was asked: a request's header and payload mostly
// arrive in one read, which under wine saves a call to the wine server.
char buffered[64 * 1024];
std::size_t bufferedStart = 0;
std::size_t bufferedEnd = 0;

bool ReadExactly(char* into, std::size_t size) {
  while (size > 0) {
    if (bufferedStart == bufferedEnd) {
      DWORD got = 0;
      if (!ReadFile(input, buffered, sizeof buffered, &got, nullptr) || got == 0) return false;
      bufferedStart = 0;
      bufferedEnd = got;
    }
    const std::size_t take = std::min(size, bufferedEnd - bufferedStart);
    std::memcpy(into, buffered + bufferedStart, take);
    bufferedStart += take;
    into += take;
    size -= take;
  }
  return true;
}

bool WriteAll(const std::string& bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD put = 0;
    if (!WriteFile(output, at, static_cast<DWORD>(left), &put, nullptr) || put == 0) return false;
    at += put;
    left -= put;
  }
  return true;
}

bool Send(const dllhost::Message& message) {
  std::string frame;
  return dllhost::EncodeFrame(message, frame) && WriteAll(frame);
}

bool Receive(dllhost::Message& message) {
  unsigned char header[dllhost::kHeaderBytes];
  std::uint32_t length = 0;
  if (!ReadExactly(reinterpret_cast<char*>(header), sizeof header) ||
      !dllhost::PayloadLength(header, length))
    return false;
  std::string payload(length, '\0');
  return ReadExactly(payload.data(), length) && dllhost::DecodePayload(payload, message);
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(size - 1));
  return bytes;
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = text ? Utf8(text) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Loads the library and binds every export; the problem in words when it cannot.
bool Bind(const wchar_t* path, HostExports& exports, std::string& problem) {
  const HMODULE library = LoadLibraryW(path);
  if (library == nullptr) {
    const DWORD error = GetLastError();
    problem = "cannot be loaded (Windows error " + std::to_string(error) + ": " +
              SystemMessage(error) + ")";
    if (error == ERROR_BAD_EXE_FORMAT)
      problem += "; it is not a 32-bit library, or not a Windows library at all";
    return false;
  }
  for (const dllhost::Export& e : dllhost::kExports) {
    FARPROC address = GetProcAddress(library, e.name);
    if (address == nullptr) {
      problem = std::string("has no export ") + e.name;
      return false;
    }
    exports.bind(e.op, address);
  }
  return true;
}

}  // namespace

int main() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fputs(
        "usage: vxi11-dll-host.exe LIBRARY.dll (started by the updater, which talks to it "
        "on standard input and output)\n",
        stderr);
    return 2;
  }
  // A failing library must not stop the host on a message box nobody sees.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HostExports exports;
  std::string problem;
  if (!Bind(argv[1], exports, problem)) {
    Send({dllhost::kHello, {1}, {problem}});
    return 3;
  }
  if (!Send({dllhost::kHello, {0}, {}})) return 4;
  for (dllhost::Message request; Receive(request);) {
    dllhost::Message reply;
    if (!exports.serve(request, reply) || !Send(reply)) return 5;
  }
  return 0;
}
