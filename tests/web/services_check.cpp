// Links, system facts and downloads in the browser: addresses through window.open with "noopener" and only
// those the desktop's opener allows, the store addresses in the forms a browser can open, the languages the
// browser prefers, the device kind from the user agent (the runner visits once as an iPhone: ?arg=ios), and a
// file offered as a download. window.open and the link's click are replaced by recorders first.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "check.hpp"
#include "engine/services/system_info.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/services/user_folders.hpp"

namespace {

std::string last_open() {
  char* text = reinterpret_cast<char*>(EM_ASM_INT({
    var s = window.czOpened.join('|');
    window.czOpened = [];
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  }));
  std::string out(text);
  std::free(text);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  EM_ASM({
    window.czOpened = [];
    window.open = function(url, target, features) { window.czOpened.push(url + ' ' + target + ' ' + features); return null; };
    window.czDownloads = [];
    HTMLAnchorElement.prototype.click = function() { window.czDownloads.push(this.download + ' ' + this.href.slice(0, 5)); };
  });
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(argv[i]) + " ";
  const bool as_iphone = args.find("ios ") == 0;
  check::expect(as_iphone == (args.find("--system ios") != std::string::npos),
                "an iPhone is the ios kind, every other browser the default (arguments: " + args + ")");

  engine::services::system_opener opener;
  const struct {
    const char* address;
    const char* opened;  // "" = refused
  } cases[] = {
      {"https://crayonzoo.example/privacy", "https://crayonzoo.example/privacy _blank noopener,noreferrer"},
      {"market://dev?id=123", "https://play.google.com/store/apps/dev?id=123 _blank noopener,noreferrer"},
      {"itms-apps://apps.apple.com/app/id1", "https://apps.apple.com/app/id1 _blank noopener,noreferrer"},
      {"mailto:feedback@crayonzoo.example", "mailto:feedback@crayonzoo.example _blank noopener,noreferrer"},
      {"javascript:alert(1)", ""},
      {"https://x.example/a b", ""},
      {"file:///etc/passwd", ""},
  };
  for (const auto& c : cases) {
    const bool opened = engine::services::open_address(opener, c.address);
    const std::string got = last_open();
    check::expect(opened == (*c.opened != 0) && got == c.opened, std::string(c.address) + " -> \"" + got + "\"");
  }

  const std::string lang = engine::services::system_language("", [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v && *v ? std::optional<std::string>(v) : std::nullopt;
  });
  // The first of the browser's languages that has a two-letter code ("fil" has none, so "de-AT" wins).
  const int first = EM_ASM_INT({
    var l = (navigator.languages || [navigator.language]).find(function(l) { return /^[a-z]{2}(-|$)/i.test(l); });
    return l ? l.toLowerCase().charCodeAt(0) * 256 + l.toLowerCase().charCodeAt(1) : 0;
  });
  check::expect(lang.size() == 2 && lang[0] * 256 + lang[1] == first,
                "the language is the browser's first usable one: " + lang);
  check::expect(engine::services::system_language("fr", nullptr) == "fr", "--lang still wins");

  check::expect(engine::services::user_pictures_folder().empty() && engine::services::can_offer_downloads(),
                "no pictures folder, downloads instead");
  check::expect(engine::services::offer_download("bear-2026-12-25.png", "PNGDATA", "image/png"), "a download is offered");
  check::expect(EM_ASM_INT({ return window.czDownloads.join('|') === 'bear-2026-12-25.png blob:' ? 1 : 0; }) != 0,
                "as a blob under the picture's name");
  check::verdict();
  return 0;
}
