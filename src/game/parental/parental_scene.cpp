/*
 * Builds the grown-up scene and gives its buttons their behaviour. create_parental() sets the two
 * links at fixed places and asks the layout table for the other buttons, handing it a fallback
 * position for each. Whatever leaves the game goes through the host services, and the rating and
 * other-games buttons first check the network and open a dialog when there is none. Labels are
 * image indexes drawn by draw_text_image(), which skips an image that does not exist.
 */
#include "game/parental/parental_scene.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/dialog_actions.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/globals.hpp"
#include "game/locale/text_image.hpp"
#include "game/parental/save_pictures.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/layout_table.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"

namespace game {
namespace {

namespace bs = build_settings;

constexpr const char* SCENE = "rm_parental";
// The links' text: size 18 in the link style, fitted into 250 x 40.
constexpr int LINK_TEXT_SIZE = 18, LINK_STYLE = 22, LINK_BOX_W = 250, LINK_BOX_H = 40;
// Shared text images of the services host drawn on the buttons.
constexpr int TEXT_RATE_US = 6, TEXT_OTHER_GAMES = 3;
// Multiplied by the button's scale when drawn: 12 x 1.6 puts the label 19.2 below the button's
// centre.
constexpr double OTHER_TEXT_DY = 12;
// The other-games label is fitted into 110 x 20: the button, and the label with it, is shown this much larger.
constexpr double OTHER_SCALE = 1.6;

bool is_ios(const engine::world& w) { return G(w).os_type == "ios"; }

// Without host services the tap has no effect.
void open_address(engine::world& w, const std::string& address) {
  if (auto* s = w.ctx().services) s->open_url(address);
}

// Missing host services count as offline, so the buttons that ask here show the no-network dialog.
bool online(engine::world& w) {
  auto* s = w.ctx().services;
  return s && s->network_online();
}

void draw_text_image(engine::world& w, int image, double x, double y, double xscale, double yscale, uint32_t rgb,
                     double alpha) {
  auto* r = w.ctx().gfx;
  // A negative index stands for no image, and the existence test also catches one that has been
  // deleted since.
  if (!r || image < 0 || !r->image_exists(image)) return;
  engine::gfx::draw_params p;
  p.xscale = static_cast<float>(xscale);
  p.yscale = static_cast<float>(yscale);
  // The colour is packed as 0xRRGGBB, and each cast keeps the lowest byte: 0x3190DF gives 49, 144
  // and 223. Opacity travels separately in alpha.
  p.tint = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
  p.alpha = static_cast<float>(alpha);
  r->draw_image(engine::gfx::tex_ref::of_image(image), static_cast<float>(x), static_cast<float>(y), p);
}

// A shared text image (waiting for texts still being drawn), or -1 where there is none.
int shared_text(const engine::world& w, int index) { return shared_text_image(w, index); }

// Nothing ties the text in `type` to the class T, so each call must keep the two in step by hand.
template <class T>
engine::handle<T> place(engine::world& w, const char* type, std::pair<double, double> fallback) {
  const auto [x, y] = layout_position(w, SCENE, type, fallback);
  return w.instance_create<T>(x, y);
}

}  // namespace

// This address and the two below take the iOS variant only when os_type is exactly "ios"; any
// other value gets the second one.
std::string privacy_policy_address(const engine::world& w) {
  return std::string(is_ios(w) ? bs::PRIVACY_POLICY_URL_IOS : bs::PRIVACY_POLICY_URL);
}

std::string terms_of_use_address(const engine::world& w) {
  return std::string(is_ios(w) ? bs::TERMS_OF_USE_URL_IOS : bs::TERMS_OF_USE_URL);
}

std::string developer_page_address(const engine::world& w) {
  return std::string(is_ios(w) ? bs::DEVELOPER_PAGE_URL_IOS : bs::DEVELOPER_PAGE_URL_ANDROID);
}

// --- links ---------------------------------------------------------------------------------------------------------

void obj_frame_link::on_create() {
  obj_btn::on_create();
  btn_align_type = -1;
}

void obj_frame_link::on_destroy() {
  // The text image is the link's own, made when the scene was built.
  if (auto* r = w().ctx().gfx; r && image.sprite >= 0 && r->image_exists(image.sprite)) r->image_delete(image.sprite);
  // Cleared so that the base class's own clean-up no longer meets the deleted index.
  image.sprite = -1;
  obj_btn::on_destroy();
}

void obj_frame_link::on_click() {
  // Calling an empty std::function throws, so a link without an action has to be tested for.
  if (func_click) func_click(w());
}

void obj_frame_link::on_draw() {
  // With a separate text image the link's own image is its background, and only the text is
  // tinted. Otherwise the link's image is itself the text and takes the tint; create_parental()
  // fills that one.
  if (text_sprite >= 0) {
    draw_self();
    draw_text_image(w(), text_sprite, x, y, image_xscale, image_yscale, text_color, 1);
  } else {
    draw_text_image(w(), image.sprite, x, y, image_xscale, image_yscale, text_color, 1);
  }
}

// --- rating and other games ----------------------------------------------------------------------------------------

void obj_rate_it::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_rate"));
}

void obj_rate_it::on_click() {
  // Asked at each tap, since the connection can come and go while the scene is open.
  if (!online(w())) {
    open_dialog(w(), "no_inet");
    return;
  }
  scr_rate(w());
}

void obj_rate_it::on_draw() {
  draw_self();
  // The index is asked for at each draw and not kept, so no stale one is used; -1 simply leaves
  // the button without its label.
  draw_text_image(w(), shared_text(w(), TEXT_RATE_US), x, y, image_xscale, image_yscale, BUTTON_TEXT_COLOUR, 1);
}

void obj_btnOther::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_other"));
  // The label is drawn with the same scales, so button and text grow together.
  image_xscale = image_yscale = OTHER_SCALE;
}

void obj_btnOther::on_click() {
  if (!online(w())) {
    open_dialog(w(), "no_inet");
    return;
  }
  open_address(w(), developer_page_address(w()));
}

void obj_btnOther::on_draw() {
  draw_self();
  draw_text_image(w(), shared_text(w(), TEXT_OTHER_GAMES), x, y + OTHER_TEXT_DY * image_yscale, image_xscale,
                  image_yscale, BUTTON_TEXT_COLOUR, 1);
}

// --- back, language, pictures --------------------------------------------------------------------------------------

void obj_btnBackParental::on_create() {
  obj_btn::on_create();
  set_sprite(*this, load_named_sprite(w(), "spr_btn_back"));
}

void obj_btnBackParental::on_click() { room_goto_ext(w(), "rm_menu", 0, true); }

void obj_lang_menu::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  // Behind the links, which stand at -41 and -42.
  depth = -20;
  // The code comes from the settings file: only two lower-case letters may become part of the path.
  const std::string& code = G(*this).current_mod;
  // Only the picture's path falls back to English; current_mod itself stays as it is.
  const std::string flag = is_language_code(code) ? code : std::string("en");
  set_sprite(*this, loadSprite(w(), "lang/spr_lang_" + flag + ".png", "spr_lang_menu"));
}

// Recorded at the press and not at the click, so a press that never becomes a click counts too.
void obj_lang_menu::on_press() {
  obj_btn::on_press();
  set_metrica_flag(w(), "first_action_menu");
}

void obj_lang_menu::on_click() { room_goto_ext(w(), "rm_langSel", 0, true); }

void obj_btnSavePictures::on_create() {
  obj_btn::on_create();
  btn_auto_align = false;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_save_pictures"));
}

void obj_btnSavePictures::on_click() {
  // The result is back when the call returns, so the message can be built at once. It is logged in
  // any case, while the toast needs host services.
  const saved_pictures r = save_pictures(w(), pictures_target_folder(w()));
  const std::string text = saved_pictures_message(r);
  engine::log_info(engine::str("save pictures: ", text));
  if (auto* s = w().ctx().services) s->push_toast(text);
}

// --- the scene -----------------------------------------------------------------------------------------------------

void create_parental(engine::world& w) {
  struct link_row {
    const char* key;
    double x, y, depth;
    // A function and not a finished string, so the address is worked out when the link is tapped.
    std::string (*address)(const engine::world&);
  };
  const link_row links[] = {{"privacy_policy", 512, 370, -41, privacy_policy_address},
                            {"terms_of_use", 768, 370, -42, terms_of_use_address}};
  for (const link_row& l : links) {
    auto b = w.instance_create<obj_frame_link>(l.x, l.y);
    if (!b) continue;
    b->depth = l.depth;
    // Each link needs an image of its own here, because obj_frame_link::on_destroy() deletes it; a
    // shared one would vanish for its other users.
    b->image.sprite = ums_resize(w.ctx(), LINK_TEXT_SIZE, loc_text(w, l.key), LINK_STYLE, LINK_BOX_W, LINK_BOX_H);
    b->text_color = LINK_TEXT_COLOUR;
    // The table is local and gone by the time of a tap, so the lambda copies the function pointer
    // and must not refer to `l`.
    auto address = l.address;
    b->func_click = [address](engine::world& wd) { open_address(wd, address(wd)); };
  }
  // The fallbacks form three rows: y 50 for back, sound and music, 230 for rating, other games and
  // pictures, and 370 for the language button beside the links.
  place<obj_rate_it>(w, "obj_rate_it", {290, 230});
  place<obj_btnOther>(w, "obj_btnOther", {600, 230});
  place<obj_lang_menu>(w, "obj_lang_menu", {256, 370});
  place<obj_btnSavePictures>(w, "obj_btnSavePictures", {850, 230});
  place<obj_btnBackParental>(w, "obj_btnBackParental", {60, 50});
  place<obj_btnSound>(w, "obj_btnSound", {870, 50});
  place<obj_btnMusic>(w, "obj_btnMusic", {964, 50});
}

}  // namespace game
