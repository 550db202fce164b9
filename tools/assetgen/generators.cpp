/*
 * Collects the generator families and runs them one after another. Registrars fill one shared list
 * during static initialization, whose order between source files C++ leaves open, so run_all sorts
 * before running.
 */
#include "generators.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace assetgen {
namespace {
std::vector<family>& families() {
  // Built on the first call, so it exists for whichever registrar comes first.
  static std::vector<family> all;
  return all;
}
}  // namespace

registrar::registrar(std::string name, int order, std::function<bool(const options&)> run) {
  families().push_back({std::move(name), order, std::move(run)});
}

bool run_all(const options& opt) {
  auto list = families();
  std::stable_sort(list.begin(), list.end(), [](const family& a, const family& b) { return a.order < b.order; });
  bool ok = true;
  for (const family& f : list) {
    if (!opt.only.empty() && opt.only != f.name) continue;
    const auto t0 = std::chrono::steady_clock::now();
    // Runs before ok is consulted, so one failed family does not stop the later ones.
    const bool r = f.run(opt);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "assetgen: %-12s %s in %.1f s\n", f.name.c_str(), r ? "done" : "FAILED", s);
    ok = ok && r;
  }
  return ok;
}

}  // namespace assetgen
