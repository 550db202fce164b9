// Which addresses are opened, and the one way every opener is asked (see url_opener.hpp); both the desktop's
// opener (url_opener.cpp) and the browser's (url_opener_web.cpp) are behind it.
#include "engine/services/url_opener.hpp"

#include "engine/runtime/log.hpp"
#include "engine/services/build_settings.hpp"

namespace engine::services {

bool is_openable_address(std::string_view a) {
  if (a.empty() || a.size() > 2048 || a.front() == '-') return false;
  for (char c : a) {
    if (c <= ' ' || c > '~') return false;
  }
  for (std::string_view scheme : {"https://", "http://", "mailto:", "market://", "itms-apps://"}) {
    if (a.rfind(scheme, 0) == 0 && a.size() > scheme.size()) return true;
  }
  return false;
}

std::optional<std::string> market_web_form(std::string_view a) {
  constexpr std::string_view scheme = "market://";
  if (a.rfind(scheme, 0) != 0) return std::nullopt;
  // "market://details?id=x" and "market://dev?id=y" keep their path and query under the web store.
  return std::string(build_settings::MARKET_WEB_BASE) + std::string(a.substr(scheme.size()));
}

bool open_address(url_opener& opener, std::string_view address) {
  if (!is_openable_address(address)) {
    log_warn(str("open address refused (not an http(s), mailto, market or itms-apps address): ",
                 std::string(address).substr(0, 200)));
    return false;
  }
  log_info(str("open address: ", address));
  const int status = opener.run({"xdg-open", std::string(address)});
  if (status == 0) return true;
  if (const auto web = market_web_form(address)) {
    log_info(str("open address: no handler for market:, opening the web form ", *web));
    if (opener.run({"xdg-open", *web}) == 0) return true;
  }
  log_warn(str("open address failed (xdg-open status ", status, "): ", address));
  return false;
}

}  // namespace engine::services
