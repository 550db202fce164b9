// The user's pictures folder: the user-dirs tool's answer read from its output, and the fallback ~/Pictures.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/services/user_folders.hpp"

namespace {

using engine::services::pictures_folder_from;
using engine::services::run_for_output;

// One answer of the tool with the home folder and the path expected from them. No answer and an
// empty answer are separate cases, and both lead to the fallback.
struct folder_case {
  std::optional<std::string> answer;
  std::string home, want;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in readable form when
// a case fails.
void PrintTo(const folder_case& c, std::ostream* os) {
  *os << "answer " << (c.answer ? "\"" + *c.answer + "\"" : std::string("none")) << ", home \"" << c.home << "\"";
}

class PicturesFolder : public ::testing::TestWithParam<folder_case> {};

TEST_P(PicturesFolder, TakesTheToolsAnswerOrFallsBackToPicturesInHome) {
  const folder_case c = GetParam();
  EXPECT_EQ(pictures_folder_from(c.answer, c.home), c.want);
}

// Only the first line of the answer counts, without a slash at its end, and it must be absolute
// and differ from home. The fallback needs an absolute home too; otherwise the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Answers, PicturesFolder,
    ::testing::Values(folder_case{"/home/ann/Bilder\n", "/home/ann", "/home/ann/Bilder"},
                      folder_case{"/home/ann/Pictures/\n", "/home/ann", "/home/ann/Pictures"},
                      // The tool answers the home folder itself when no pictures folder is set.
                      folder_case{"/home/ann\n", "/home/ann", "/home/ann/Pictures"},
                      folder_case{"/home/ann/\n", "/home/ann/", "/home/ann/Pictures"},
                      folder_case{std::nullopt, "/home/ann", "/home/ann/Pictures"},
                      folder_case{"", "/home/ann", "/home/ann/Pictures"},
                      folder_case{"relative/path\n", "/home/ann", "/home/ann/Pictures"},
                      folder_case{"/srv/photos\nsecond line\n", "/home/ann", "/srv/photos"},
                      folder_case{std::nullopt, "", ""}, folder_case{std::nullopt, "not/absolute", ""}));

TEST(RunForOutput, GivesTheOutputOfASuccessfulRunOnly) {
  // A shell would split this text at the semicolon and run the part in brackets; echo gets it
  // whole and prints it back with a line end.
  EXPECT_EQ(run_for_output({"echo", "a b; $(rm -rf /)"}), "a b; $(rm -rf /)\n") << "one argument, no shell";
  EXPECT_EQ(run_for_output({"false"}), std::nullopt);
  EXPECT_EQ(run_for_output({"/no/such/program"}), std::nullopt);
  EXPECT_EQ(run_for_output({}), std::nullopt);
  // The output is far longer than the limit. If reading stopped at 1000 bytes, head would fail on
  // the closed pipe and the run would not end successfully.
  const auto big = run_for_output({"head", "-c", "100000", "/dev/zero"}, 1000);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), 1000u) << "read to the end, kept up to the limit";
}

}  // namespace
