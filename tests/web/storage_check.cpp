// Writable storage in the browser: files written through the storage module are in IndexedDB after the debounced
// copy, and a new page (the runner starts the browser again on the same profile) reads them back before main().
// ?arg=write writes, ?arg=read checks what the earlier page left.
#include <filesystem>
#include <string>

#include "check.hpp"
#include "engine/storage/storage.hpp"

namespace fs = std::filesystem;

namespace {

const char* DATA = "/data";

bool no_temporaries(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phase = argc > 1 ? argv[1] : "";
  engine::storage st("/assets", DATA);
  if (phase == "write") {
    check::expect(st.write_file("setting.json", "{\"music\":1}"), "a store is written");
    // The group write twice: the second replaces files that exist, where no hard links are to be had.
    check::expect(st.write_files_together({{"images/bear/head.png", "first head"},
                                           {"coloring_animal/attachment_rotation.ini", "[a]\nx=1\n"}}),
                  "a group of files is written");
    check::expect(st.write_files_together({{"images/bear/head.png", "second head"},
                                           {"coloring_animal/attachment_rotation.ini", "[a]\nx=2\n"}}),
                  "a group of files replaces the earlier group");
    check::expect(st.read_file("images/bear/head.png") == std::string("second head"), "the new group is read back");
    check::expect(st.write_file("doomed.txt", "x") && st.remove("doomed.txt"), "a file is removed");
    check::expect(no_temporaries(DATA), "no temporaries are left beside the files");
    std::fflush(stdout);
    // The verdict waits for the copy into IndexedDB that the writes asked for.
    EM_ASM({
      Module['czStorageSynced'] = function(err) {
        Module['czVerdict'](err || $0 ? 'FAIL' : 'PASS');
      };
    }, check::failures);
    return 0;
  }
  check::expect(phase == "read", "the page was given a phase");
  check::expect(st.read_file("setting.json") == std::string("{\"music\":1}"), "the store survived the reload");
  check::expect(st.read_file("images/bear/head.png") == std::string("second head"),
                "the group's newer picture survived");
  check::expect(st.read_file("coloring_animal/attachment_rotation.ini") == std::string("[a]\nx=2\n"),
                "the group's newer placement file survived");
  check::expect(!st.exists("doomed.txt"), "the removed file stays removed");
  check::expect(no_temporaries(DATA), "no temporaries came back");
  check::verdict();
  return 0;
}
