// The browser's user folders (see user_folders.hpp): a page has no folders of the user's and starts no programs,
// so there is no pictures folder; files reach the user as downloads, a Blob behind a link that is clicked.
#include <emscripten.h>

#include "engine/runtime/log.hpp"
#include "engine/services/user_folders.hpp"

namespace engine::services {

namespace {

EM_JS(int, cz_offer_download, (const char* name, const char* bytes, int size, const char* mime), {
  if (typeof document === 'undefined' || typeof Blob !== 'function' || !window.URL) return 0;
  var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: UTF8ToString(mime)});
  var url = URL.createObjectURL(blob);
  var a = document.createElement('a');
  a.href = url;
  a.download = UTF8ToString(name);
  a.rel = 'noopener';
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  document.body.removeChild(a);
  // The download has taken its copy by the time the page next gets a turn; a minute is more than enough.
  setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  return 1;
});

}  // namespace

std::optional<std::string> run_for_output(const std::vector<std::string>&, size_t) { return std::nullopt; }

std::string user_pictures_folder(const std::function<std::optional<std::string>(const char*)>&) { return ""; }

bool can_offer_downloads() { return true; }

bool offer_download(const std::string& file_name, std::string_view bytes, const std::string& mime_type) {
  const bool offered = cz_offer_download(file_name.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                         mime_type.c_str()) != 0;
  if (!offered) log_warn(str("download of ", file_name, ": this page cannot offer downloads"));
  return offered;
}

}  // namespace engine::services
