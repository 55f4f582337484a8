// Holding signals back for a stretch of code: the one way both programs
// keep an interrupt out of a record or out of a change that must happen
// together.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace frq {

// Blocks a set of signals while it lives and restores the previous mask
// when it goes; a held signal is delivered then.
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& held);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // Every signal that can be held back.
  static sigset_t Every();
  // Just these.
  static sigset_t Only(std::initializer_list<int> signal_numbers);

 private:
  sigset_t previous_;
};

}  // namespace frq
