/*
 * Asks a small addition and reports a right answer to the entity that opened the gate. captcha()
 * closes any open gate and creates a new one, whose on_create() builds the dimmer, the close
 * button, the question and the answers; only then are the caller and its hook number stored. A
 * tapped answer copies its number into otvet and calls check_answer(), which passes or closes the
 * gate. The dimmer and the close button come back through run_hook() instead. The font is kept in
 * the shared game state, and without it no text is drawn.
 */
#include "game/parental/captcha.hpp"

#include <algorithm>
#include <utility>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/runtime/random.hpp"
#include "game/globals.hpp"
#include "game/locale/fonts.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

// The gate's fixed centre: captcha() creates it at 0, 0 and on_create() moves it here.
constexpr double SCENE_X = 512, SCENE_Y = 287.5;
// Inclusive upper bound of the sum as well as of the wrong answers.
constexpr int LARGEST = 10;
// The answers stand in one row under the question, 150 apart from x 285.
constexpr double ANSWER_X0 = 285, ANSWER_DX = 150, ANSWER_DY = 60;
// The question's centre, from the gate's centre.
constexpr double QUESTION_DX = 15, QUESTION_DY = -78.33;
constexpr double CLOSE_INSET = 15;
const engine::gfx::rgba8 TEXT_COLOUR{49, 144, 223, 255};

// fnt_default, rasterised once per run the first time a gate opens, and kept with the game's state.
const engine::gfx::bitmap_font* gate_font(engine::world& w) {
  game_globals& g = G(w);
  // Without a text service the pointer stays null, and draw_fitted() then draws nothing.
  if (!g.fnt_default && w.ctx().text) {
    g.fnt_default = std::make_shared<engine::gfx::bitmap_font>(make_fnt_default(*w.ctx().text));
    if (auto* r = w.ctx().gfx) g.fnt_default->upload(*r);
  }
  return g.fnt_default.get();
}

// The drawn size of an entity's image, in world units.
std::pair<double, double> drawn_size(const engine::entity& e) {
  const sprite_ref s{e.image.sprite, -1};
  // A mirrored image has a negative scale, so the absolute value keeps the size positive.
  return {sprite_width(e.w(), s) * std::abs(e.image_xscale), sprite_height(e.w(), s) * std::abs(e.image_yscale)};
}

void draw_fitted(engine::world& w, const std::string& text, double x, double y, double box_w, double box_h,
                 double extra_scale) {
  auto* r = w.ctx().gfx;
  const auto& font = G(w).fnt_default;
  // Callers take a margin off the image size, so a very small image can leave no box at all;
  // nothing is drawn then.
  if (!r || !font || box_w <= 0 || box_h <= 0) return;
  // The extra factor is applied after the fit, so a value above 1 lets the text grow past the box.
  const double s = font->text_scale_box(box_w, box_h, text) * extra_scale;
  font->draw(*r, static_cast<float>(x), static_cast<float>(y), text, static_cast<float>(s), static_cast<float>(s),
             TEXT_COLOUR, 1, engine::gfx::halign::centre, engine::gfx::valign::middle);
}

}  // namespace

gate_question draw_gate_question(engine::random_gen& rng) {
  gate_question q;
  q.num1 = static_cast<int>(rng.irandom(LARGEST));
  // The range shrinks with the first addend to keep the sum within 10: num1 = 7 leaves 0 to 3 for
  // num2, and num1 = 10 leaves only 0.
  q.num2 = static_cast<int>(rng.irandom(LARGEST - q.num1));
  q.num3 = q.num1 + q.num2;
  std::vector<int> list{q.num3};
  // The sum is already in the list, so a wrong answer can never repeat it. The loop can always
  // finish, as 0 to 10 offers eleven different values for four places.
  while (list.size() < q.answers.size()) {
    const int n = static_cast<int>(rng.irandom(LARGEST));
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  }
  // Each pass walks from the last place down to the second and swaps it with a place at or before
  // it. Stopping at i > 0 also keeps the unsigned index from wrapping round.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = list.size() - 1; i > 0; --i)
      std::swap(list[i], list[static_cast<size_t>(rng.irandom(static_cast<long>(i)))]);
  std::copy(list.begin(), list.end(), q.answers.begin());
  return q;
}

std::string gate_task_string(int num1, int num2) {
  return std::to_string(num1) + " + " + std::to_string(num2) + " = ?";
}

// --- the gate ------------------------------------------------------------------------------------------------------

void obj_captcha::on_create() {
  mtObj::on_create();
  engine::world& wd = w();
  track_back_key = true;
  set_sprite(*this, loadSprite(wd, "UI/spr_dlg_base.png", "spr_frame_captcha"));
  x = SCENE_X;
  y = SCENE_Y;
  // Set before drawn_size() is asked below, which would otherwise put the close button on the
  // corner of the unenlarged frame.
  image_xscale = image_yscale = GATE_SCALE;
  depth = GATE_DEPTH;
  gate_font(wd);

  // The dimmer gets this gate as its target and GATE_CLOSE as its hook, so it ends in run_hook()
  // and close_gate(), just like the close button.
  ist = wd.instance_create<obj_screen_locker>(0, 0);
  if (ist) {
    ist->depth = GATE_DEPTH_DIMMER;
    ist->obj = engine::handle<engine::entity>(this);
    ist->ev = GATE_CLOSE;
  }
  const auto [fw, fh] = drawn_size(*this);
  // The button sits 15 inside the top right corner: a frame drawn 680 wide puts it at x 512 + 340
  // - 15 = 837.
  istt = wd.instance_create<obj_btn_close>(x + fw / 2 - CLOSE_INSET, y - fh / 2 + CLOSE_INSET);
  if (istt) {
    istt->depth = GATE_DEPTH_BUTTON;
    istt->obj = engine::handle<engine::entity>(this);
    istt->ev = GATE_CLOSE;
  }

  const gate_question q = draw_gate_question(wd.rng());
  num1 = q.num1;
  num2 = q.num2;
  num3 = q.num3;
  task_string = gate_task_string(num1, num2);
  for (size_t i = 0; i < q.answers.size(); ++i) {
    // The four buttons land at x 285, 435, 585 and 735, all at y 287.5 + 60 = 347.5.
    auto b = wd.instance_create<obj_capBtn>(ANSWER_X0 + ANSWER_DX * static_cast<double>(i), y + ANSWER_DY);
    if (!b) continue;
    b->depth = GATE_DEPTH_BUTTON;
    b->num = q.answers[i];
    b->ind = std::to_string(q.answers[i]);
  }
  // No sum is negative, so a check made before any answer was tapped closes the gate.
  otvet = -1;
  // A grown-up reads the question off the screen; a scripted run reads it here (--verbose).
  engine::log_debug(engine::str("parental gate: ", task_string, " answers ", q.answers[0], " ", q.answers[1], " ",
                                q.answers[2], " ", q.answers[3], " at x ", ANSWER_X0, " + 150 i, y ", y + ANSWER_DY));
}

// The answer buttons are not held by the gate; close_gate() and pass_gate() destroy them.
void obj_captcha::on_destroy() {
  if (ist) ist->instance_destroy();
  if (istt) istt->instance_destroy();
  mtObj::on_destroy();
}

void obj_captcha::run_hook(int n) {
  if (n == GATE_CLOSE) close_gate();
  if (n == GATE_PASS) pass_gate();
  if (n == GATE_CHECK) check_answer();
}

void obj_captcha::check_answer() {
  if (otvet == num3)
    pass_gate();
  else
    close_gate();
}

void obj_captcha::pass_gate() {
  // The caller first: it may change the scene, which then ends the gate's pieces anyway.
  const engine::handle<engine::entity> caller = obj;
  // Target, hook and world are copied to locals because the caller's hook may destroy this gate,
  // after which its members must not be read.
  const int hook = ev;
  engine::world& wd = w();
  // The qualifier is needed: inside the class the plain name finds the member run_hook(int), which
  // hides the free function.
  game::run_hook(caller, hook);
  for (auto g : wd.all<obj_captcha>()) g->instance_destroy();
  for (auto b : wd.all<obj_capBtn>()) b->instance_destroy();
}

// Ends the gate without running the caller's hook, so the caller is not told of a wrong answer or
// a cancel.
void obj_captcha::close_gate() {
  engine::world& wd = w();
  for (auto g : wd.all<obj_captcha>()) g->instance_destroy();
  for (auto b : wd.all<obj_capBtn>()) b->instance_destroy();
}

void obj_captcha::on_draw() {
  draw_self();
  // Fitted into the frame's own size, then enlarged with it (x 1.7) and brought down to 60 %: fitted into the
  // drawn frame, the enlargement would carry the question past the frame's edges and onto the answers.
  const sprite_ref frame{image.sprite, -1};
  // The unscaled size less 20 leaves a margin of 10 on each side. The factor passed on is 1.7 x
  // 0.6 = 1.02, so the question ends up 2 % larger than that fit.
  const double fw = sprite_width(w(), frame), fh = sprite_height(w(), frame);
  draw_fitted(w(), task_string, x + QUESTION_DX, y + QUESTION_DY, fw - 20, fh - 20, GATE_SCALE * 0.6);
}

// --- answers -------------------------------------------------------------------------------------------------------

void obj_capBtn::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  set_sprite(*this, loadSprite(w(), "menu/spr_btn_small.png", "spr_btn_captcha"));
  image_xscale = image_yscale = GATE_ANSWER_SCALE;
}

void obj_capBtn::on_click() {
  auto gate = w().first<obj_captcha>();
  // A tap that arrives once the gate is gone does nothing.
  if (!gate) return;
  gate->otvet = num;
  // Has to stay the last statement: either outcome destroys every answer button, this one
  // included.
  gate->check_answer();
}

void obj_capBtn::on_draw() {
  draw_self();
  // Here the box comes from the enlarged button, so the number needs no further factor.
  const auto [bw, bh] = drawn_size(*this);
  draw_fitted(w(), ind, x, y, bw - 20, bh - 20, 1);
}

engine::handle<obj_captcha> captcha(engine::world& w, engine::entity& caller, int ev) {
  // The hook of the earlier caller does not run when its gate is replaced.
  for (auto g : w.all<obj_captcha>()) g->close_gate();
  auto gate = w.instance_create<obj_captcha>(0, 0);
  if (gate) {
    gate->obj = engine::handle<engine::entity>(&caller);
    gate->ev = ev;
  }
  return gate;
}

}  // namespace game
