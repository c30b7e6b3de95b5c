#pragma once

#include "app/WindowAliveCall.h"
#include "link/ForwardingLibrary.h"

// The interface library with each call run through a WindowAliveCall: the call blocks its
// caller as before, while the window stays alive. Arguments and results pass unchanged.
class WindowAliveLibrary : public ForwardingLibrary {
 public:
  // The result of a call asked for while another is still in flight (from an event handled
  // during the first one's wait): refused without reaching the library, which serves one call
  // at a time. The window holds back what could ask for one, so an operator never sees it.
  // Apart from the library's own codes (vxi11/Result.h), and within 16 bits.
  static constexpr std::int32_t kCallRefused = -100;

  WindowAliveLibrary(InterfaceLibrary& library, WindowAliveCall& call)
      : ForwardingLibrary(library), call_(call) {}

 protected:
  std::int32_t around(Operation operation, const std::function<std::int32_t()>& call) override;

 private:
  WindowAliveCall& call_;
};
