// The tool bar: its layout by the bar's vertical scale, the silent felt-tip opening, which taps count, the
// hand-over between pickers (the latest tap wins), and the end of the stage in its order.
#include "tools_fixture.hpp"

namespace {

using namespace tools_test;
using game::obj_vemba_paint_icon;

TEST_F(tools_world, StageOpensWithTheFeltTipPickerSilentlyAndOneItemChosen) {
  auto canvas = h.w.instance_create<fake_canvas>(0, 0);
  auto bar = game::create_tool_bar(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  auto p = picker();
  EXPECT_EQ(p->active_type_brush, "felt_tip");
  EXPECT_EQ(p->items.size(), 11u);
  auto chosen = chosen_items();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(canvas->state.item.get(), chosen[0].get());
  EXPECT_EQ(canvas->state.colour, chosen[0]->color_item);
  EXPECT_EQ(canvas->state.finger, chosen[0]->my_type_brush);
  EXPECT_EQ(clicks(), 0) << "neither the program's icon press nor its item press may click";
  EXPECT_TRUE(chosen[0]->need_snd) << "the program's press sets need_snd back";
  auto felt = icon("felt_tip");
  EXPECT_TRUE(felt->state == &obj_vemba_paint_icon::selected);
  EXPECT_DOUBLE_EQ(felt->x, felt->xstart - 35);
  EXPECT_DOUBLE_EQ(p->x, p->goal_x);
  EXPECT_EQ(events, std::vector<std::string>{"gameconter felt_tip"});
}

TEST_F(tools_world, IconsAreLaidOutByTheBarScaleWithTheirSizeClampedTo1To1Point2) {
  struct row {
    double game_height, want_sh, want_icon_scale;
  };
  for (const row r : {row{575, 1, 1}, row{460, 0.8, 1}, row{800, 800.0 / 575, 1.2}}) {
    h.g().game_height = r.game_height;
    auto bar = game::create_tool_bar(h.w);
    EXPECT_NEAR(bar->scale_height, r.want_sh, 1e-9);
    const double top = bar->y - 575 * r.want_sh / 2;
    double y = top + 50 * r.want_sh;
    // 14 and 37 right of the bar, or less where the icon (96 wide) or the eraser (80 wide) would cross the
    // screen's right edge.
    const double right = h.g().view_x + h.g().game_width;
    for (size_t i = 0; i < bar->icons.size(); ++i) {
      auto& ic = bar->icons[i];
      EXPECT_NEAR(ic->y, y, 1e-6) << "icon " << i << " at game height " << r.game_height;
      EXPECT_DOUBLE_EQ(ic->xstart, std::min(bar->x + 14, right - 48 * r.want_icon_scale));
      EXPECT_DOUBLE_EQ(ic->point_link, ic->xstart - bar->x);
      EXPECT_DOUBLE_EQ(ic->image_xscale, r.want_icon_scale);
      y += (10 + 78) * r.want_sh;  // the icon images are 78 high
    }
    EXPECT_NEAR(bar->eraser->y, y, 1e-6);
    EXPECT_DOUBLE_EQ(bar->eraser->x, std::min(bar->x + 37, right - 40));
    for (auto& p : h.w.all<game::obj_vemba_mini_right_side>()) p->instance_destroy();
    bar->instance_destroy();
    for (auto& e : h.w.all<game::obj_vemba_eraser>()) e->instance_destroy();
  }
}

TEST_F(tools_world, TapsOnTheOpenToolOnASlidingIconAndDuringSlidesAreIgnored) {
  game::create_tool_bar(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  auto felt = icon("felt_tip"), pencil = icon("pencil"), bucket = icon("bucket");

  // The open tool's own icon.
  tap(felt->x, felt->y);
  step(5);
  EXPECT_EQ(clicks(), 0);
  EXPECT_FALSE(felt->is_need_delete_mini_side);
  EXPECT_EQ(picker()->old_active_type_brush, "felt_tip");

  // A tap on pencil starts the closing; the felt-tip icon then slides back in and ignores taps meanwhile.
  tap(pencil->x, pencil->y);
  EXPECT_EQ(clicks(), 1);
  ASSERT_TRUE(steps_until([&] { return felt->state == &obj_vemba_paint_icon::unselected && felt->x < felt->xstart; }));
  tap(felt->x, felt->y);
  EXPECT_EQ(clicks(), 1) << "an icon still sliding back ignores the tap";

  // The new strip slides out; an item tapped during the slide stays unchosen.
  ASSERT_TRUE(steps_until([&] {
    return picker() && picker()->old_active_type_brush == "pencil" && picker()->is_show && picker()->x < picker()->goal_x + 30;
  }));
  ASSERT_TRUE(picker()->is_show);
  auto it = picker()->items[3];
  tap(it->x - 40, it->y);  // the pencil's left end, clear of the icons
  EXPECT_EQ(clicks(), 1);
  ASSERT_TRUE(open_settled("pencil"));
  EXPECT_TRUE(pencil->state == &obj_vemba_paint_icon::selected);
  (void)bucket;
}

TEST_F(tools_world, TwoIconsTappedDuringOneClosingOpenTheLaterOne) {
  game::create_tool_bar(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  auto pencil = icon("pencil"), bucket = icon("bucket");
  tap(pencil->x, pencil->y);
  tap(bucket->x, bucket->y);
  EXPECT_EQ(events.back(), "gameconter bucket");
  ASSERT_TRUE(open_settled("bucket"));
  step(40);
  EXPECT_EQ(picker()->old_active_type_brush, "bucket");
  EXPECT_EQ(h.w.count<game::obj_vemba_mini_right_side>(), 1);
  EXPECT_FALSE(pencil->is_need_new_mini_side) << "the earlier request is dropped, not left to fire later";
  EXPECT_TRUE(bucket->state == &obj_vemba_paint_icon::selected);
  EXPECT_TRUE(pencil->state == &obj_vemba_paint_icon::follow);
}

// A tool tapped while a strip is still sliding sends its items home from where they stand: none of them jumps
// out to where it stood when the strip was open, not even for one frame.
TEST_F(tools_world, ATapDuringASlideNeverShowsTheWholeStripAgain) {
  game::create_tool_bar(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  struct row {
    const char* when;
    bool closing;  // tapped while the pencil strip slides back in (else while it slides out)
  };
  for (const row r : {row{"sliding in", true}, row{"sliding out", false}}) {
    auto pencil = icon("pencil"), felt = icon("felt_tip"), bucket = icon("bucket");
    if (picker()->old_active_type_brush != "pencil") {
      tap(pencil->x, pencil->y);
      if (!r.closing) {
        // Caught a few frames into its slide out.
        ASSERT_TRUE(steps_until([&] {
          auto p = picker();
          return p && p->old_active_type_brush == "pencil" && p->is_show && p->x < p->xstart - 15;
        })) << r.when;
      } else {
        ASSERT_TRUE(open_settled("pencil")) << r.when;
        step(10);
      }
    }
    auto strip = picker();
    ASSERT_EQ(strip->old_active_type_brush, "pencil");
    if (r.closing) {
      tap(felt->x, felt->y);
      ASSERT_TRUE(steps_until([&] { return strip && strip->is_hide && strip->x > strip->goal_x + 40; })) << r.when;
    }
    const auto items = strip->items;
    // Each frame is looked at, the very frame of the press included.
    down(bucket->x, bucket->y);
    int frames = 0;
    for (; strip && frames < 300; ++frames) {
      if (frames == 1) up();
      for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        // An item rides the strip, the chosen one at most 20 px out of it.
        const double in_line = strip->x + items[i]->x_binding_bar_offset;
        EXPECT_GE(items[i]->x, in_line - 20 - 1e-6)
            << "pencil " << i << " stands out of the strip " << r.when << ", frame " << frames;
      }
      if (frames != 0) step();
    }
    EXPECT_FALSE(strip) << r.when;
    ASSERT_TRUE(open_settled("bucket")) << r.when;
    tap(felt->x, felt->y);
    ASSERT_TRUE(open_settled("felt_tip")) << r.when;
  }
}

TEST_F(tools_world, EndOfStageClosesThePickerSlidesTheBarAwayAndHandsOver) {
  auto ctl = h.w.instance_create<fake_controller>(0, 0);
  auto part_button = h.w.instance_create<game::obj_btn_brivolo>(h.g().view_x + 574, h.g().view_y + 40);
  auto bar = game::create_tool_bar(h.w);
  auto slider = game::create_width_slider(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  const double bar_x = bar->x, slider_y = slider->y, eraser_y = bar->eraser->y;
  const auto icons = bar->icons;
  auto eraser = bar->eraser;

  ctl->level_ended = true;
  game::tools_finish_coloring(h.w);
  tap(icons[3]->x, icons[3]->y);
  EXPECT_EQ(clicks(), 0) << "no icon reacts after the last part";

  // The picker closes first; the bar does not move while it exists.
  ASSERT_TRUE(steps_until([&] { return !picker(); }));
  EXPECT_DOUBLE_EQ(bar->x, bar_x);
  EXPECT_TRUE(ctl->calls.empty());
  double last_x = bar->x;
  int slide_frames = 0;
  for (; bar && slide_frames < 400; ++slide_frames) {
    last_x = bar->x;
    step();
  }
  ASSERT_FALSE(bar);
  EXPECT_NEAR(last_x, bar_x + 250, 1) << "the bar has slid 250 px to the right when it goes";
  EXPECT_GT(slide_frames, 2);
  EXPECT_EQ(ctl->calls, (std::vector<std::string>{"dance", engine::str("next_animal ", 924, " ", 475, " ", -100)}));
  for (auto& i : icons) EXPECT_FALSE(i) << "the icons go with the bar";
  EXPECT_EQ(h.w.count<game::obj_vemba_mini_right_side>(), 0);

  // The slider has flown off the top with the part button; the eraser has fallen off the bottom.
  step(200);
  EXPECT_NEAR(slider->y, h.g().view_y - 100, 1e-6);
  EXPECT_LT(slider->y, slider_y);
  EXPECT_NEAR(part_button->y, slider->y + (40 - 52), 1e-6);
  EXPECT_NEAR(eraser->y, h.g().view_y + h.g().game_height + 100, 1e-6);
  EXPECT_GT(eraser->y, eraser_y);
}

TEST_F(tools_world, WithoutAControllerTheHandOverIsLogged) {
  auto bar = game::create_tool_bar(h.w);
  ASSERT_TRUE(open_settled("felt_tip"));
  game::tools_finish_coloring(h.w);
  ASSERT_TRUE(steps_until([&] { return !bar; }, 500));
  EXPECT_TRUE(h.logged("no stage controller, so no dance buttons"));
  EXPECT_TRUE(h.logged("no stage controller to place the next-animal button at 924, 475"));
}

}  // namespace
