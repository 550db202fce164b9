// What the platform services are told at start: the command line's choices and the hooks tests replace.
// Owns: the settings struct of the services host and its defaults. Not here: parsing the command line
// (app/options.hpp); the integrator copies --pack-source, --offline, --lang, --system and
// --age-gate into these fields.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine::services {

class url_opener;

struct settings {
  // "android", "ios" or "desktop"; anything else is taken as "android" with a log line.
  std::string system = "android";
  // A folder or an http(s) base address holding "index.json" (--pack-source); "" = default_pack_source.
  std::string pack_source;
  // The packs folder the build generates (CZ_PACKS_DIR, build/packs).
  std::string default_pack_source;
  // --offline: the network reads as down and nothing is fetched.
  bool offline = false;
  // --lang: the system language code; "" = from LANGUAGE / LC_ALL / LC_MESSAGES / LANG.
  std::string lang;
  // --age-gate: the consent SDK asks for the age gate after its start, until it has been told an age.
  bool age_gate = false;
  // The app's own package name, for its store page "market://details?id=" + name. A build setting of the game,
  // handed in by whoever builds the host (the engine keeps no product data).
  std::string package_name;
  // What a "market:" address becomes when nothing on the system opens that scheme: this base followed by the
  // address's path and query. "" = no web form, the address fails as it is.
  std::string market_web_base;
  // The name the host's http(s) transfers give themselves (User-Agent); "" = none. The game's, handed in.
  std::string user_agent;
  // Frame rate of the loop that calls host::step(), for the frame counts below.
  double fps = 60;

  // A JSON file or http(s) address with the remote configuration; "" = none, the fetch fails like offline.
  std::string remote_config_source;
  // How long a fetch may take before it is reported failed, in seconds (counted in frames by step()).
  double remote_config_timeout_seconds = 2;

  // The update service's answer to popUP_update: "Last_ver", "Flexible_close" or "Immediate_close".
  std::string update_answer = "Last_ver";
  // What IronSource_readConsent() gives back (the SDK's consent value, reported once per installation).
  std::string consent_value = "0";

  // The analytics file is rotated once it would grow past this many bytes.
  size_t analytics_max_bytes = 256 * 1024;

  // Scripted headless runs: step() first waits for every worker, so each answer arrives at the same frame on
  // every run (a download then completes within the frame that follows its request; it cannot be cancelled).
  bool settle_each_frame = false;

  // Opens addresses; null = the system opener (xdg-open through posix_spawn).
  std::shared_ptr<url_opener> opener;
  // Reads an environment variable; null = std::getenv. Tests give the language variables here.
  std::function<std::optional<std::string>(const char*)> getenv;
  // Seconds since the epoch for analytics lines; null = the system clock.
  std::function<double()> clock;
};

}  // namespace engine::services
