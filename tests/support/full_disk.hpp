// A full disk, as far as this process can tell: while a full_disk lives, no file may grow past `limit` bytes
// (RLIMIT_FSIZE), so a write that would cross it comes back short and the next one fails with EFBIG, the way
// writes on a full file system do. SIGXFSZ is ignored meanwhile, so the writer sees the error instead of dying.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace cz_test {

class full_disk {
 public:
  explicit full_disk(uint64_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit now = saved_;
    now.rlim_cur = limit;
    ok_ = setrlimit(RLIMIT_FSIZE, &now) == 0;
  }
  ~full_disk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  full_disk(const full_disk&) = delete;
  full_disk& operator=(const full_disk&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t old_handler_ = SIG_DFL;
  bool ok_ = false;
};

}  // namespace cz_test
