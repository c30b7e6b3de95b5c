// Prints the Windows clipboard's text as UTF-8: what the real window's test copied out of the
// window. Exit 1 when the clipboard holds no text.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (text == nullptr) {
    CloseClipboard();
    return 1;
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  GlobalUnlock(data);
  CloseClipboard();
  std::fputs(bytes.c_str(), stdout);
  return 0;
}
