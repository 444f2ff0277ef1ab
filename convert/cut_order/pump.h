// Long steps of cut-ready order let the desktop process pending events
// every so often, as the conversion does while it reads.
#pragma once

#include <cstddef>
#include <functional>

namespace kerflow {

using TPump = std::function<void()>;

// Calls the pump once every `every` calls of Step.
class PumpEvery {
 public:
  PumpEvery(const TPump& pump, std::size_t every)
      : pump_(pump), every_(every) {}
  void Step() {
    if (pump_ && ++count_ % every_ == 0) pump_();
  }

 private:
  const TPump& pump_;
  std::size_t every_;
  std::size_t count_ = 0;
};

}  // namespace kerflow
