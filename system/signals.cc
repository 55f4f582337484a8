#include "system/signals.h"

namespace frq {

SignalsHeld::SignalsHeld(const sigset_t& held) { ::sigprocmask(SIG_BLOCK, &held, &previous_); }

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

sigset_t SignalsHeld::Every() {
  sigset_t all;
  ::sigfillset(&all);
  return all;
}

sigset_t SignalsHeld::Only(std::initializer_list<int> signal_numbers) {
  sigset_t some;
  ::sigemptyset(&some);
  for (const int signal_number : signal_numbers) ::sigaddset(&some, signal_number);
  return some;
}

}  // namespace frq
