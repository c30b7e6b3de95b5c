/*
 * Runs each library call through call_ and answers kCallRefused if that does not take it.
 */
#include "app/WindowAliveLibrary.h"

std::int32_t WindowAliveLibrary::around(Operation /*operation*/,
                                        const std::function<std::int32_t()>& call) {
  std::int32_t result = kCallRefused;
  if (!call_.run([&] { result = call(); })) return kCallRefused;
  return result;
}
