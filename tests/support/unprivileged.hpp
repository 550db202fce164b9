// File permissions as a player's account meets them. Root reads a mode-000 file anyway, so while an
// unprivileged object lives, a test run as root acts as the user "nobody" (effective ids 65534); a test run by
// an ordinary user is one already and nothing changes. The folders the test uses must let "nobody" in.
#pragma once

#include <unistd.h>

namespace cz_test {

class unprivileged {
 public:
  unprivileged() {
    if (::geteuid() != 0) return;
    switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
  }
  ~unprivileged() {
    if (!switched_) return;
    (void)!::seteuid(0);
    (void)!::setegid(0);
  }
  unprivileged(const unprivileged&) = delete;
  unprivileged& operator=(const unprivileged&) = delete;
  // False when the test runs as root and could not give up the rights (then permission checks cannot be made).
  bool ok() const { return switched_ || ::geteuid() != 0; }

 private:
  bool switched_ = false;
};

}  // namespace cz_test
