// The listing of packs while the source is out of reach: the packs the asset tree ships knowing of, then the
// installed ones; the source's own index wins whenever it can be read.
#include <gtest/gtest.h>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_index.hpp"
#include "engine/services/remote_assets.hpp"
#include "engine/storage/storage.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::services::remote_assets;
using namespace cz_test;

std::vector<std::string> listing(remote_assets& ra) {
  std::vector<std::string> out;
  for (std::string n = ra.find_start("./sound/"); !n.empty(); n = ra.find_next()) out.push_back(n);
  return out;
}

struct shipped_case {
  const char* name;
  bool source_readable;
  const char* shipped;  // nullptr: the asset tree has no list
  std::vector<std::string> expected;
};

TEST(ShippedPacks, ListedWhileTheSourceIsOutOfReach) {
  engine::log_set_stderr(false);
  const shipped_case cases[] = {
      {"source_wins", true, "sound/ru\nsound/ar\n", {"fr", "de"}},
      {"shipped_when_unreachable", false, "sound/ru\nsound/ar\n", {"ru", "ar"}},
      // Lines that are no pack name of ours are skipped; the last line may lack its end.
      {"bad_lines_skipped", false, "sound/ru\n../etc\nsound/../x\n\nsound/de", {"ru", "de"}},
      {"no_list", false, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = scratch_dir(std::string("shipped_") + c.name);
    const fs::path source = root / "source", data = root / "data", assets = root / "assets";
    fs::create_directories(data);
    fs::create_directories(assets);
    write_source(source, {{"sound/fr", 1, {{"a.ogg", filler(100, 1)}}}, {"sound/de", 1, {{"a.ogg", filler(90, 2)}}}});
    if (!c.source_readable) fs::remove(source / "index.json");
    if (c.shipped) write_bytes(assets / engine::services::SHIPPED_PACKS_FILE, c.shipped);
    engine::storage st(assets, data);
    engine::service_queue q;
    remote_assets ra(st, q, source.string(), false, 60);
    EXPECT_EQ(listing(ra), c.expected);
    EXPECT_EQ(ra.source_reachable(), c.source_readable);
  }
  engine::log_set_stderr(true);
}

}  // namespace
