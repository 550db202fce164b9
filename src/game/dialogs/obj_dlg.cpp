/*
 * Puts a modal dialog on screen in two stages and takes it down in one sweep. Creation makes the
 * frame, the dimmer and the close button. A one-frame timer then reads the kind the opener has set
 * and creates the buttons, texts and pictures from the layout tables. Those pieces hold no link to
 * their dialog, so closing finds them by type and closes every open dialog at once. The same frame
 * object also carries the flag and timer that space out system messages.
 */
#include "game/dialogs/obj_dlg.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

constexpr double SCENE_X = 512, SCENE_Y = 287.5;

// Takes 0xRRGGBB; each cast keeps the low 8 bits, so 0x00FF00 becomes (0, 255, 0).
engine::gfx::rgba8 tint_of(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}

void draw_text_image(engine::world& w, int image, double x, double y, double scale, uint32_t tint, double alpha) {
  auto* r = w.ctx().gfx;
  if (!r || image < 0 || !r->image_exists(image)) return;
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(scale);
  p.tint = tint_of(tint);
  p.alpha = static_cast<float>(alpha);
  r->draw_image(engine::gfx::tex_ref::of_image(image), static_cast<float>(x), static_cast<float>(y), p);
}

// The box of an image drawn at (x, y) with its origin and scale.
bool image_box_hit(const engine::world& w, int image, double x, double y, double scale, double px, double py) {
  const auto* r = w.ctx().gfx;
  const auto* img = r ? r->image_get(image) : nullptr;
  if (!img) return false;
  // The origin scales with the image: 100 wide with origin 50, drawn at x 512 and scale 1.5, it
  // covers 437 up to but not including 587.
  const double left = x - img->xorig * scale, top = y - img->yorig * scale;
  return px >= left && py >= top && px < left + img->w() * scale && py < top + img->h() * scale;
}

int shared_text(const engine::world& w, int index) { return shared_text_image(w, index); }

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------------------------

void obj_dlg::on_create() {
  mtObj::on_create();
  track_back_key = true;
  set_sprite(*this, loadSprite(w(), "UI/dlg/spr_base_dlg7_7.png", "spr_base_dlg7_7"));
  x = SCENE_X;
  y = SCENE_Y;
  image_xscale = image_yscale = 1.5;
  depth = DLG_DEPTH_FRAME;

  scr = w().instance_create<obj_screen_locker>(0, 0);
  if (scr) {
    scr->depth = DLG_DEPTH_DIMMER;
    scr->obj = engine::handle<engine::entity>(this);
    // Hook 0 is close_dialog in run_hook; the close button below gets the same number.
    scr->ev = 0;
  }
  toast = true;

  const sprite_ref frame = cached_sprite(w(), "spr_base_dlg7_7");
  // Needs the sprite loaded and the scale set above. A frame 400 wide gives 400 * 1.5 / 2 = 300,
  // so the close button stands at x 512 + 300 - 15 = 797.
  const double half_w = sprite_width(w(), frame) * image_xscale / 2;
  const double half_h = sprite_height(w(), frame) * image_yscale / 2;
  ist = w().instance_create<obj_btn_close>(x + half_w - DLG_CLOSE_INSET, y - half_h + DLG_CLOSE_INSET);
  if (ist) {
    ist->depth = DLG_DEPTH_BUTTON;
    ist->obj = engine::handle<engine::entity>(this);
    ist->ev = 0;
  }
  // The opener sets the kind right after the creation; the pieces follow one frame later.
  name.clear();
  timer[1] = 1;
}

void obj_dlg::on_destroy() {
  // Each dialog takes its own dimmer and close button along, so closing two dialogs leaves no dimmer behind.
  if (scr) scr->instance_destroy();
  if (ist) ist->instance_destroy();
  mtObj::on_destroy();
}

void obj_dlg::on_timer(int n) {
  if (n == 1) build_dialog();
  // Ends the wait that dialog_message started.
  if (n == 2) toast = true;
}

void obj_dlg::on_step() {
  // One dialog runs the editing for all pieces, however many dialogs are open.
  if (w().first<obj_dlg>().get() == this) layout_edit_step(w());
}

void obj_dlg::run_hook(int n) {
  if (n == 0) close_dialog();
  if (n == 1) build_dialog();
}

void obj_dlg::build_dialog() {
  // The kind is still unknown in on_create, so what this dialog must not have is taken away here.
  if (name == "start_lang") {
    // Only its three buttons leave this dialog: no close button, no Back key, the backdrop does nothing.
    image_xscale = image_yscale = dialog_frame_scale(name);
    track_back_key = false;
    if (ist) ist->instance_destroy();
    if (scr) scr->obj = {};
  }
  get_dialog(w(), name);
}

void obj_dlg::close_dialog() {
  if (scr) scr->instance_destroy();
  if (ist) ist->instance_destroy();
  // Destroys this dialog too, so it stays the last step. The prefix is needed because the bare
  // name finds this member, which takes no argument.
  game::close_dialog(w());
}

void close_dialog(engine::world& w) {
  for (auto d : w.all<obj_dlg>()) d->instance_destroy();
  for (auto b : w.all<obj_dlg_btn>()) b->instance_destroy();
  for (auto t : w.all<obj_dlg_text>()) t->instance_destroy();
  for (auto p : w.all<obj_dlg_pic>()) p->instance_destroy();
}

// Only adds pieces and clears none: a second run for the same dialog would stack another set on
// the first.
void get_dialog(engine::world& w, const std::string& kind) {
  const dialog_kind_spec* layout = find_dialog_kind(kind);
  if (!layout) {
    // An empty kind means the opener set no name; it is passed over without a log line.
    if (!kind.empty()) engine::log_info(engine::str("dialog: unknown kind \"", kind, "\", an empty frame"));
    return;
  }
  for (const auto& b : layout->buttons) {
    const auto [bx, by] = get_btn_pos(b.ind);
    auto btn = w.instance_create<obj_dlg_btn>(bx, by);
    if (!btn) continue;
    btn->ind = b.ind;
    btn->use = b.use;
    btn->spr = shared_text(w, b.text);
    // Otherwise the button keeps the image its on_create gave it.
    if (b.long_image) set_sprite(*btn, loadSprite(w, "UI/dlg/btn_l_size.png", "spr_btn_long"));
  }
  for (const auto& t : layout->texts) {
    const auto [tx, ty] = get_text_pos(t.ind);
    auto txt = w.instance_create<obj_dlg_text>(tx, ty);
    if (!txt) continue;
    // Buttons set their depth in on_create; texts and pictures get theirs here.
    txt->depth = DLG_DEPTH_TEXT;
    txt->ind = t.ind;
    txt->spr_text = shared_text(w, t.text);
    txt->col = DLG_TEXT_COLOUR;
  }
  for (const auto& p : layout->pics) {
    const auto [px, py] = get_pic_pos(p.ind);
    auto pic = w.instance_create<obj_dlg_pic>(px, py);
    if (!pic) continue;
    pic->depth = DLG_DEPTH_PIC;
    pic->ind = p.ind;
    set_sprite(*pic, loadSprite(w, p.file, p.cache_name));
  }
}

bool dialog_message(engine::world& w, const std::string& text) {
  auto d = w.first<obj_dlg>();
  // With no dialog open there is no limiter and every message passes. With one open, a message 2
  // seconds after the last is dropped, not queued, and the caller gets false.
  if (d && !d->toast) return false;
  if (auto* s = w.ctx().services) s->push_toast(text);
  engine::log_info(engine::str("message: ", text));
  if (d) {
    d->toast = false;
    d->timer[2] = w.seconds_to_frames(DLG_MESSAGE_SECONDS);
  }
  return true;
}

// --- pieces --------------------------------------------------------------------------------------------------------

void obj_dlg_btn::on_create() {
  obj_btn::on_create();
  // The layout table already gives scene coordinates.
  btn_auto_align = false;
  depth = DLG_DEPTH_BUTTON;
  set_sprite(*this, load_named_sprite(w(), "spr_dlg_btn"));
}

void obj_dlg_btn::on_press() {
  if (dev_mode) return;
  obj_btn::on_press();
}

void obj_dlg_btn::on_click() {
  // The action may close the dialogs and this button with them, so nothing follows it.
  if (use && !dev_mode) use(w());
}

void obj_dlg_btn::on_draw() {
  if (dev_mode) {
    // Editing shows the buttons green; the tint is put back at once, the draw changes nothing that lasts.
    const uint32_t tint = image_blend;
    image_blend = 0x00FF00;
    draw_self();
    image_blend = tint;
  } else {
    draw_self();
  }
  // Drawn after the button's image to lie on top, at scale 1 whatever the button's own scale.
  draw_text_image(w(), spr, x, y, 1, DLG_TEXT_COLOUR, image_alpha);
  layout_draw_guides(w(), *this);
}

void obj_dlg_text::on_draw() {
  draw_text_image(w(), spr_text, x, y, image_xscale, col, image_alpha);
  layout_draw_guides(w(), *this);
}

// The text is not the entity's sprite, so the box is measured from spr_text with the scale on_draw
// uses.
bool obj_dlg_text::layout_hit(double px, double py) const {
  return image_box_hit(w(), spr_text, x, y, image_xscale, px, py);
}

void obj_dlg_pic::on_draw() {
  draw_self();
  layout_draw_guides(w(), *this);
}

bool obj_dlg_pic::layout_hit(double px, double py) const {
  return image_box_hit(w(), image.sprite, x, y, image_xscale, px, py);
}

}  // namespace game
