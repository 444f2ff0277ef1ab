// Long steps of cut-ready order let the desktop process pending events
// every so often, as the conversion does while it reads.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pump_throttle.h"

namespace kerflow {

using TPump = std::function<void()>;

// Calls the pump once every `every` calls of Step: the `every`-th call is
// the first passed on, through the one pump throttle.
class PumpEvery {
 public:
  PumpEvery(const TPump& pump, std::uint32_t every)
      : pump_(pump), throttle_(every, every) {}
  void Step() {
    if (pump_ && throttle_.Due()) pump_();
  }

 private:
  const TPump& pump_;
  TPumpThrottle throttle_;
};

}  // namespace kerflow
