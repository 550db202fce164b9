// The picker: strips built from their tables, how a chosen item shows itself (pencil out, bucket framed,
// sticker pulsing), the eraser switched off by any choice, and the random silent choice of every strip.
#include "tools_fixture.hpp"

#include <set>

#include "engine/gfx/renderer.hpp"
#include "game/shell/image_cache.hpp"
#include "game/tools/tool_tables.hpp"

namespace {

using namespace tools_test;
using game::obj_vemba_color_brush;

class picker_world : public tools_world {
 protected:
  // The first call makes the tool bar and waits for its felt-tip strip; later calls tap an icon
  // only when another strip is wanted. Asking for the strip that is already open therefore adds no
  // click, which the tests that count clicks rely on. It returns void because ASSERT_TRUE needs a
  // void function.
  void open(const std::string& tool) {
    if (!bar) {
      bar = game::create_tool_bar(h.w);
      ASSERT_TRUE(open_settled("felt_tip"));
    }
    if (picker()->old_active_type_brush != tool) {
      auto i = icon(tool);
      tap(i->x, i->y);
      ASSERT_TRUE(open_settled(tool));
    }
    step(10);  // the chosen item has settled
  }
  // An item of the open strip other than the chosen one.
  engine::handle<obj_vemba_color_brush> other_item() {
    // The first unchosen item in strip order: item 0, or item 1 when item 0 is the chosen one.
    // While the eraser is on nothing is chosen, so it is item 0.
    for (auto& it : picker()->items)
      if (!it->chosen()) return it;
    return {};
  }
  // Empty until the first open(), so a test that needs the eraser has to open a strip first.
  engine::handle<game::obj_vemba_right_side> bar;
};

TEST_F(picker_world, StripsFollowTheirTables) {
  struct row {
    std::string tool;
    size_t items;
    double x_offset, first_y, step;  // step between item centres at scale_height 1
    bool framed;
  };
  // The last item's centre follows from these numbers: for the pencils 25 + 10 * 47 = 495 below
  // the strip's top, for the stickers 70 + 5 * 87 = 505.
  for (const row& r : {row{"felt_tip", 11, 20, 25, 52 - 5, false}, row{"pencil", 11, 20, 25, 52 - 5, false},
                       row{"bucket", 8, -7, 45, 58 + 5, true}, row{"sticker", 6, -10, 70, 72 + 15, true},
                       row{"roller_patterns", 7, -7, 55, 62 + 12, true}}) {
    open(r.tool);
    auto p = picker();
    ASSERT_EQ(p->items.size(), r.items) << r.tool;
    // ystart is the strip's middle. The half is 287.5, and integer division would lose half a
    // pixel, far more than the tolerance below.
    const double top = p->ystart - 575.0 / 2;
    for (size_t i = 0; i < r.items; ++i) {
      auto& it = p->items[i];
      EXPECT_EQ(it->order_create, static_cast<int>(i));
      EXPECT_DOUBLE_EQ(it->x_binding_bar_offset, r.x_offset) << r.tool;
      EXPECT_NEAR(it->y, top + r.first_y + static_cast<double>(i) * r.step, 1e-6) << r.tool << " item " << i;
      EXPECT_EQ(!it->spr_active_border.none(), r.framed) << r.tool;
      EXPECT_DOUBLE_EQ(it->depth, p->depth - 5);
    }
    const auto* t = game::find_strip(r.tool);
    // A strip with a colour table hands its colours out in item order, rainbow first; in a strip
    // without one no item may carry a colour.
    if (t->colours) {
      for (size_t i = 0; i < r.items; ++i) EXPECT_EQ(p->items[i]->color_item, (*t->colours)[i]);
      EXPECT_EQ(p->items[0]->color_item, game::RAINBOW_COLOR);
    } else {
      for (auto& it : p->items) EXPECT_EQ(it->color_item, game::NO_COLOR);
    }
  }
}

TEST_F(picker_world, AChosenPencilStandsTwentyPixelsOut) {
  open("pencil");
  auto c = chosen_items();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_DOUBLE_EQ(c[0]->x, c[0]->click_x - 20);
  auto o = other_item();
  tap(o->x, o->y);
  // Making the bar and the strip's own first choice are silent, so only the two taps count.
  EXPECT_EQ(clicks(), 2) << "the icon's tap and the item's";
  step(10);
  EXPECT_DOUBLE_EQ(o->x, o->click_x - 20);
  EXPECT_DOUBLE_EQ(c[0]->x, c[0]->click_x) << "the previous pencil went back into line";
  EXPECT_TRUE(c[0]->state == &obj_vemba_color_brush::follow);
}

TEST_F(picker_world, AChosenBucketColourStaysInLineAndShowsItsFrame) {
  // The canvas exists before the strip opens, so it can be told of the choices that follow.
  auto canvas = h.w.instance_create<fake_canvas>(0, 0);
  open("bucket");
  auto o = other_item();
  tap(o->x, o->y);
  step(5);
  ASSERT_TRUE(o->chosen());
  EXPECT_DOUBLE_EQ(o->x, o->click_x);
  EXPECT_EQ(canvas->state.colour, o->color_item);
  EXPECT_EQ(canvas->state.item.get(), o.get());
  EXPECT_EQ(canvas->state.tool, "bucket");
  // The frame (76 px) shows around the chosen button (58 px) only: compare the ring beside two buttons.
  auto u = other_item();
  // The pixels are read from the main target, so a frame has to be drawn after the choice.
  h.frames(1);
  const auto& px = h.gfx.target_pixels(h.gfx.main_target());
  ASSERT_NE(px, nullptr);
  int differ = 0;
  // The button reaches 29 px from its centre and the frame 38, so columns 33 to 36 on either side
  // lie in the frame but outside the button. That makes 75 rows by 8 columns, 600 pairs of pixels.
  for (int dy = -37; dy <= 37; ++dy)
    for (int dx : {-36, -35, -34, -33, 33, 34, 35, 36}) {
      const auto a = px->at(static_cast<int>(o->x) + dx, static_cast<int>(o->y) + dy);
      const auto b = px->at(static_cast<int>(u->x) + dx, static_cast<int>(u->y) + dy);
      // The three channel differences are added up: 12 + 10 + 9 = 31 counts as different, 10 + 10
      // + 10 = 30 does not.
      differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
    }
  EXPECT_GT(differ, 60) << "the ring around the chosen button differs from its neighbour's";
}

TEST_F(picker_world, AChosenStickerPulsesBetween75And100PercentWithoutAFrame) {
  open("sticker");
  auto c = chosen_items();
  ASSERT_EQ(c.size(), 1u);
  // Both start outside the range of the pulse, so the first step replaces them.
  double lo = 2, hi = 0;
  bool grew_after_low = false;
  for (int i = 0; i < 120; ++i) {
    step();
    lo = std::min(lo, c[0]->image_xscale);
    hi = std::max(hi, c[0]->image_xscale);
    // lo keeps the minimum, so once 0.75 has been reached this waits for a later step above 0.9.
    // It shows that the sticker grows again and does not merely shrink once.
    if (lo <= 0.75 + 1e-9 && c[0]->image_xscale > 0.9) grew_after_low = true;
    EXPECT_DOUBLE_EQ(c[0]->image_xscale, c[0]->image_yscale);
  }
  EXPECT_NEAR(lo, 0.75, 1e-9);
  EXPECT_NEAR(hi, 1, 1e-9);
  EXPECT_TRUE(grew_after_low);
  EXPECT_DOUBLE_EQ(c[0]->x, c[0]->click_x);
  // Another sticker chosen: the first returns to its resting scale.
  auto o = other_item();
  tap(o->x, o->y);
  step(3);
  EXPECT_DOUBLE_EQ(c[0]->image_xscale, c[0]->start_scale);
}

TEST_F(picker_world, TheSilentChoiceOfANewStripIsRandomAndCanBeTheRainbow) {
  std::set<int> seen;
  // The first open() starts from the felt-tip strip and the rounds alternate, so each of the
  // fourteen rounds really opens a new strip.
  for (int round = 0; round < 14; ++round) {
    open(round % 2 ? "pencil" : "bucket");
    auto c = chosen_items();
    ASSERT_EQ(c.size(), 1u);
    // The 100 keeps the two strips apart: item 3 is 3 for the bucket and 103 for the pencil. A
    // fixed choice in each strip would leave only two values in the set.
    seen.insert(c[0]->order_create + (round % 2 ? 100 : 0));
  }
  EXPECT_GE(seen.size(), 5u) << "fourteen strips should not all choose the same few items";
  EXPECT_EQ(clicks(), 14) << "only the icon taps click";
}

TEST_F(picker_world, AChoiceSwitchesTheEraserOffAndAnotherToolsPickerDoesToo) {
  open("felt_tip");
  auto er = bar->eraser;
  tap(er->x, er->y);
  // The slide takes 35 / 5 = 7 of these steps, which leaves 13 for the press animation and the
  // click.
  step(20);  // the press animation, on_click, then 35 px at 5 a frame
  EXPECT_EQ(picker()->active_type_brush, "eraser");
  EXPECT_DOUBLE_EQ(er->x, er->xstart - 35);
  // Switching the eraser on takes the choice away from the strip's item, though the strip stays
  // open.
  EXPECT_TRUE(chosen_items().empty());
  auto o = other_item();
  tap(o->x, o->y);
  step(10);
  EXPECT_EQ(picker()->active_type_brush, "felt_tip");
  EXPECT_DOUBLE_EQ(er->x, er->xstart);

  // On again, then another tool's icon: its strip's own choice switches the eraser off.
  tap(er->x, er->y);
  step(20);
  // The checks below mean something only if the eraser is on again, so the test stops here
  // otherwise.
  ASSERT_EQ(picker()->active_type_brush, "eraser");
  auto felt = icon("felt_tip");
  tap(felt->x, felt->y);
  EXPECT_EQ(picker()->active_type_brush, "eraser") << "the open tool's icon ignores taps while the eraser is on";
  auto b = icon("bucket");
  tap(b->x, b->y);
  ASSERT_TRUE(open_settled("bucket"));
  step(10);
  EXPECT_EQ(picker()->active_type_brush, "bucket");
  EXPECT_DOUBLE_EQ(er->x, er->xstart);
}

TEST_F(picker_world, TheEraserTappedAgainChoosesTheItemFromBefore) {
  auto canvas = h.w.instance_create<fake_canvas>(0, 0);
  open("pencil");
  // Kept from before the eraser goes on, because afterwards no item counts as chosen and it could
  // not be found that way.
  auto before = chosen_items()[0];
  auto er = bar->eraser;
  tap(er->x, er->y);
  step(20);
  EXPECT_EQ(er->last_use_element.get(), before.get());
  EXPECT_EQ(canvas->state.tool, "eraser");
  EXPECT_EQ(canvas->state.item.get(), before.get()) << "the pencil stays the brush while the eraser is on";
  // Wiped so that the checks below pass only if the second tap tells the canvas the item and tool
  // afresh, not on values left from before.
  canvas->state = {};
  tap(er->x, er->y);
  step(20);
  EXPECT_TRUE(before->chosen());
  EXPECT_EQ(canvas->state.item.get(), before.get());
  EXPECT_EQ(canvas->state.tool, "pencil");
  EXPECT_EQ(picker()->active_type_brush, "pencil");
  EXPECT_DOUBLE_EQ(er->x, er->xstart);
}

TEST_F(picker_world, ARollerPatternGivesThePickerItsPatternTexture) {
  open("roller_patterns");
  auto c = chosen_items()[0];
  // The pattern's number is the item's place in the strip: item 3 uses spr_orig_pattern_3.
  auto want = game::cached_sprite(h.w, "spr_orig_pattern_" + std::to_string(c->order_create));
  // Without this, two missing sprites could compare equal below and the test would pass with no
  // pattern at all.
  ASSERT_FALSE(want.none());
  EXPECT_EQ(picker()->active_sprite_pattern, want);
  EXPECT_EQ(h.gfx.image_get(want.image)->w(), 128);
}

// The canvas paints with what the tools tell it, so every change must reach it: the strip's slides, the tool,
// the chosen item's brush and colour, the pattern, and the strip's going.
TEST_F(picker_world, EveryChangeOfTheToolsReachesTheCanvas) {
  auto canvas = h.w.instance_create<fake_canvas>(0, 0);
  open("pencil");
  auto item = chosen_items()[0];
  EXPECT_TRUE(canvas->state.picker);
  EXPECT_FALSE(canvas->state.picker_sliding);
  EXPECT_EQ(canvas->state.tool, "pencil");
  EXPECT_EQ(canvas->state.item.get(), item.get());
  EXPECT_EQ(canvas->state.finger, item->my_type_brush);
  EXPECT_EQ(canvas->state.colour, item->color_item);
  EXPECT_FALSE(canvas->state.slider) << "no slider in this world";
  // The strip, item and colour are all known by now, yet painting stays refused in this world
  // without a slider.
  EXPECT_FALSE(canvas->state.can_paint());

  auto other = other_item();
  tap(other->x, other->y);
  EXPECT_EQ(canvas->state.item.get(), other.get()) << "at the tap, not a frame later";
  EXPECT_EQ(canvas->state.colour, other->color_item);

  auto rollers = icon("roller_patterns");
  tap(rollers->x, rollers->y);
  // The slide has to be caught before open_settled(), which waits until the new strip stands
  // still.
  ASSERT_TRUE(steps_until([&] { return canvas->state.picker_sliding; }, 60)) << "the old strip slides away";
  ASSERT_TRUE(open_settled("roller_patterns"));
  step(10);
  EXPECT_EQ(canvas->state.tool, "roller_patterns");
  EXPECT_FALSE(canvas->state.pattern.none()) << "the chosen swatch's pattern";
  EXPECT_EQ(canvas->state.pattern, picker()->active_sprite_pattern);
  EXPECT_EQ(canvas->state.item.get(), chosen_items()[0].get());

  picker()->instance_destroy();
  // No step runs after the destroy, so the canvas has to be told during the call itself.
  EXPECT_FALSE(canvas->state.picker);
  EXPECT_FALSE(canvas->state.item) << "no brush once the strip and its items are gone";
}

}  // namespace
