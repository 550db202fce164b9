// What every browser check shares: lines into the page, and the verdict the runner reads from the page's DOM.
#pragma once

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace check {

inline int failures = 0;

inline void expect(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

inline void verdict() {
  const bool ok = failures == 0;
  std::printf("%d failure(s)\n", failures);
  std::fflush(stdout);
  EM_ASM({ Module['czVerdict'](UTF8ToString($0)); }, ok ? "PASS" : "FAIL");
}

}  // namespace check
