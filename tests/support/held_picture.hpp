// A picture file whose decode cannot end until the test lets it: a named pipe, whose reader waits for a writer.
// For tests of what waits for a decode beside the frame loop.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace test_support {

class held_picture {
 public:
  explicit held_picture(std::filesystem::path at) : path_(std::move(at)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
  ~held_picture() { let_go(); }
  bool made() const { return made_; }
  // Lets the decode end (with nothing: a pipe is no picture) and takes the pipe away.
  void let_go() {
    if (!made_) return;
    made_ = false;
    // A reader already waiting takes the writer at once; if none ever came, nothing waits for this one.
    for (int i = 0; i < 500; ++i) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::unlink(path_.c_str());
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::unlink(path_.c_str());
  }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

}  // namespace test_support
