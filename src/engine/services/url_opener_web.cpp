// The browser's system opener (see url_opener.hpp): window.open in a new tab, with "noopener" so the opened
// page cannot reach back into the game's. Only what open_address() let through arrives here.
#include <emscripten.h>

#include "engine/services/url_opener.hpp"

namespace engine::services {

namespace {

// window.open with "noopener" always returns null, so whether a tab opened (or a pop-up blocker stopped it)
// cannot be known; the page's own answer is only whether it tried.
EM_JS(int, cz_open_in_new_tab, (const char* address), {
  if (typeof window === 'undefined' || typeof window.open !== 'function') return 1;
  window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer');
  return 0;
});

}  // namespace

int system_opener::run(const std::vector<std::string>& argv) {
  if (argv.size() < 2) return -1;
  std::string address = argv.back();
  // No page can hand an address to the store app of Android; open_address() then opens the store's web page.
  if (address.rfind("market:", 0) == 0) return 1;
  constexpr std::string_view apple = "itms-apps://";
  if (address.rfind(apple, 0) == 0) address = "https://" + address.substr(apple.size());
  return cz_open_in_new_tab(address.c_str());
}

}  // namespace engine::services
