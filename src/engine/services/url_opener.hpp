// Opening an address in the system's browser or store app.
// Owns: which addresses may be opened, the argument vector of the system opener (xdg-open, started with
// posix_spawn: no shell ever sees the address), and the web form of a "market:" address for systems
// without a store app. Not here: which page the game opens (build_settings.hpp holds the addresses).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

// Runs a program given as an argument vector (argv[0] is the program) and waits for it; the exit status,
// or -1 when it could not be started. Tests replace it with a fake that records the vectors.
class url_opener {
 public:
  virtual ~url_opener() = default;
  virtual int run(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp of argv[0], searched on PATH, with the environment of the game. In the browser: window.open of
// the address (the last element) in a new tab, "noopener"; a "market:" address answers 1, so its web form is
// opened instead, and "itms-apps:" becomes the https page that the App Store takes over on an iPhone.
class system_opener final : public url_opener {
 public:
  int run(const std::vector<std::string>& argv) override;
};

// Opens nothing (headless runs); the address still reaches the log through open_address.
class logging_opener final : public url_opener {
 public:
  int run(const std::vector<std::string>&) override { return 0; }
};

// An address we are willing to hand to the system: http, https, mailto, market or itms-apps, printable
// ASCII only, no spaces, at most 2048 characters, never starting with '-' (it could read as an option).
bool is_openable_address(std::string_view address);

// "market://details?id=x" -> "https://play.google.com/store/apps/details?id=x"; nullopt for other schemes.
std::optional<std::string> market_web_form(std::string_view address);

// Logs the address, then runs {"xdg-open", address} through the opener; a "market:" address that the
// system cannot open (non-zero status) is opened again in its web form. Returns true when one opened.
// Blocking: call it from a worker thread.
bool open_address(url_opener& opener, std::string_view address);

}  // namespace engine::services
