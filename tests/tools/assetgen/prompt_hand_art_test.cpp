// The prompt hand's art as the game draws it: the fingertip sits on the rig's origin in every pose in which the
// hand rests on its point, so the prompt entity's position is exactly where the finger points, and nothing of the
// hand reaches past that point.
#include "animals_support.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"

namespace cz_assets_test {
namespace {

struct pose_case {
  const char* animation;  // "" for the setup pose
  double seconds;
};

TEST(PromptHandArt, TheFingertipIsTheOriginInEveryRestingPose) {
  CZ_NEED_ASSETS();
  engine::gfx::renderer renderer;
  engine::rig_gfx_host host(renderer);
  engine::rig hand;
  ASSERT_TRUE(hand.load((assets() / "prompt/anim_help_hand.json").string(), host));
  constexpr int SIZE = 640;
  constexpr double OX = 320, OY = 200;
  const int target = renderer.target_create(SIZE, SIZE);
  // The end of the press, the slide (which rocks about the fingertip) and the two touches of the tap.
  const pose_case poses[] = {{"", 0},           {"action_2_0", 0.4}, {"action_2_1", 0},    {"action_2_1", 0.075},
                             {"action_2_1", 0.225}, {"action_2_2", 0},   {"action_0", 0.225}, {"action_0", 0.675}};
  for (const pose_case& p : poses) {
    SCOPED_TRACE(std::string(p.animation) + " at " + std::to_string(p.seconds));
    if (*p.animation) {
      ASSERT_TRUE(hand.set_animation(p.animation, false));
      hand.set_time(p.seconds);
    }
    ASSERT_TRUE(renderer.push_target(target));
    renderer.clear(engine::gfx::WHITE, 0);
    hand.draw(host, {OX, OY, 1, 1, 0});
    renderer.pop_target();
    const engine::gfx::pixmap& px = *renderer.target_pixels(target);

    double cx = 0, cy = 0;
    int n = 0;
    for (int y = 0; y < px.h; ++y)
      for (int x = 0; x < px.w; ++x)
        if (px.at(x, y).a > 128) cx += x + 0.5, cy += y + 0.5, ++n;
    ASSERT_GT(n, 5000) << "a hand of a fair size";
    cx /= n, cy /= n;
    // The hand hangs away from the point it marks; the way from its middle to the origin is where it points.
    const double len = std::hypot(OX - cx, OY - cy);
    EXPECT_GT(len, 60);
    const double dx = (OX - cx) / len, dy = (OY - cy) / len;
    double reach = -1e9;
    for (int y = 0; y < px.h; ++y)
      for (int x = 0; x < px.w; ++x)
        if (px.at(x, y).a > 128) reach = std::max(reach, (x + 0.5 - OX) * dx + (y + 0.5 - OY) * dy);
    // Only the fingertip's outline (4 pixels, and its soft edge) lies past the point.
    EXPECT_LE(reach, 8) << "the hand reaches past its point";
    EXPECT_GE(reach, -2) << "the fingertip stops short of its point";
    // And the finger covers the point.
    EXPECT_GT(px.at(static_cast<int>(OX - 4 * dx), static_cast<int>(OY - 4 * dy)).a, 200);
  }
}

}  // namespace
}  // namespace cz_assets_test
