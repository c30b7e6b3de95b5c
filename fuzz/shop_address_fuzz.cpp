// The shop's address on arbitrary text: libpq's parser judges it, and what messages show of
// an address that is taken holds no password but the mask.
#include "journal/ShopAddress.h"
#include "journal/ShopHistory.h"

#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // no argument or variable holds one
  ShopAddress address;
  std::string problem;
  if (!ReadShopAddress(text, address, problem)) return 0;
  const std::string line = ShopProblemText(address, "reason\nnext");
  if (line.find('\n') != std::string::npos) __builtin_trap();
  if (address.isService) return 0;
  char* error = nullptr;
  PQconninfoOption* shown = PQconninfoParse(address.shown.c_str(), &error);
  PQfreemem(error);
  if (shown == nullptr) return 0;  // shown as "key=value" words, every secret masked
  for (const PQconninfoOption* o = shown; o->keyword != nullptr; ++o) {
    const std::string key = o->keyword;
    const bool secret = key == "password" || key == "sslpassword" ||
                        (o->dispchar != nullptr && o->dispchar[0] == '*');
    if (secret && o->val != nullptr && std::string(o->val) != "********") __builtin_trap();
  }
  PQconninfoFree(shown);
  return 0;
}
