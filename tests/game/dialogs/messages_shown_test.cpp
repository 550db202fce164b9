// System messages on screen: a toast (the dialogs' "no connection" message) shows at the bottom of the window
// for its two seconds, and the non-blocking message (the image cache's "sprite load error") shows at the top
// in the desktop kind only; both are drawn over the game, in window pixels.
#include <gtest/gtest.h>

#include "game/dialogs/obj_dlg.hpp"
#include "game/shell/messages.hpp"
#include "support/game_harness.hpp"

namespace {

struct region {
  double x1, y1, x2, y2;  // fractions of the window
};

// Share of the region's pixels that are the dark of a message box (dark and grey, whatever the game shows).
double dark_share(const engine::gfx::pixmap& f, region r) {
  int dark = 0, all = 0;
  for (int y = static_cast<int>(r.y1 * f.h); y < static_cast<int>(r.y2 * f.h); ++y)
    for (int x = static_cast<int>(r.x1 * f.w); x < static_cast<int>(r.x2 * f.w); ++x) {
      const auto c = f.at(x, y);
      dark += c.r < 80 && c.g < 80 && c.b < 80 && std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 20;
      ++all;
    }
  return all ? static_cast<double>(dark) / all : 0;
}

// Light pixels inside the box: the text.
int light_pixels(const engine::gfx::pixmap& f, region r) {
  int n = 0;
  for (int y = static_cast<int>(r.y1 * f.h); y < static_cast<int>(r.y2 * f.h); ++y)
    for (int x = static_cast<int>(r.x1 * f.w); x < static_cast<int>(r.x2 * f.w); ++x) {
      const auto c = f.at(x, y);
      n += c.r > 220 && c.g > 220 && c.b > 220;
    }
  return n;
}

constexpr region BOTTOM{0.40, 0.86, 0.60, 0.93};
constexpr region TOP{0.40, 0.07, 0.60, 0.12};

struct kind_case {
  const char* system;
  bool message_shown;
};
// Test names and failure lines name the case.
inline std::ostream& operator<<(std::ostream& o, const kind_case& c) { return o << c.system; }


class MessagesShown : public ::testing::TestWithParam<kind_case> {};

TEST_P(MessagesShown, ToastsAtTheBottomForTwoSecondsMessagesAtTheTopOnDesktop) {
  const kind_case k = GetParam();
  test_support::harness_options o;
  o.system = k.system;
  o.name = std::string("messages_") + k.system;
  o.window_w = 1280;
  o.window_h = 720;
  test_support::game_harness h(o);
  // A first start may open the language scene instead of the menu; either serves as the game underneath.
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu" || h.w.room() == "rm_langSel"; }, 3000));
  h.frames(30);
  EXPECT_LT(dark_share(h.gfx.window_frame(), BOTTOM), 0.2) << "the scene itself is dark there";

  ASSERT_TRUE(game::dialog_message(h.w, "Check your network connection"));
  h.frames(1);
  EXPECT_GT(dark_share(h.gfx.window_frame(), BOTTOM), 0.5) << "the toast is not on screen";
  EXPECT_GT(light_pixels(h.gfx.window_frame(), {0.3, 0.84, 0.7, 0.95}), 50) << "the toast shows no text";
  // The front end counts the toast down: two seconds later it is gone.
  for (int i = 0; i < 2 * 60 + 1; ++i) h.services.step();
  h.frames(1);
  EXPECT_LT(dark_share(h.gfx.window_frame(), BOTTOM), 0.2) << "the toast stays after its two seconds";

  EXPECT_LT(dark_share(h.gfx.window_frame(), TOP), 0.2);
  game::show_message(h.w, "sprite load error: coloring_animal/nothing.png");
  h.frames(1);
  if (k.message_shown) {
    EXPECT_GT(dark_share(h.gfx.window_frame(), TOP), 0.5) << "the message is not on screen";
    h.frames(5 * 60);
    EXPECT_LT(dark_share(h.gfx.window_frame(), TOP), 0.2) << "the message never goes";
  } else {
    EXPECT_LT(dark_share(h.gfx.window_frame(), TOP), 0.2) << "a device shows the development message";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessagesShown,
                         ::testing::Values(kind_case{"desktop", true}, kind_case{"android", false}),
                         [](const auto& info) { return std::string(info.param.system); });

}  // namespace
