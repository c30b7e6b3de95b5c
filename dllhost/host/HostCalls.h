#pragma once

#include "dllhost/Frame.h"
#include "dllhost/Operations.h"

#include <windows.h>

// The library's thirteen exports, bound, and how each request becomes one call of them.
class HostExports {
 public:
  void bind(dllhost::Op op, FARPROC address);
  // Calls the library for `request` and fills `reply`. False when the request does not have
  // its operation's shape.
  bool serve(const dllhost::Message& request, dllhost::Message& reply);

 private:
  FARPROC exports_[16] = {};
};
