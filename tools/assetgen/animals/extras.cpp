// The rigs and images beside the animals: the prompt hand, the finale, the start logo and the image cache's
// built-ins (placeholder image, template rig, fallback rig). They reuse the animals' shapes and rig builder.
// Paths of the built-ins, which the image cache loads by these names:
//   misc/builtin/spr_gear.png
//   misc/builtin/spr_sprite_kind_spine_mesh.json (+ .atlas, page spr_sprite_kind_spine_mesh.png)
//   misc/builtin/skeleton_fake.json (+ .atlas, page skeleton_fake.png)
// The logo: misc/spr_logo.png, a horizontal strip of frames, described by misc/spr_logo.json in the same form
// as the interface's sprite index ({"file","frames","frame_w","frame_h","xorig","yorig"}) plus "image_speed".
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "animals/rig.hpp"
#include "common/files.hpp"
#include "generators.hpp"

namespace assetgen::animals {
namespace {

namespace fs = std::filesystem;
constexpr double PI = 3.14159265358979323846;

// With CZ_CONTACT_SHEET=FILE set (see the animals family), a strip of frames of each rig goes beside FILE as
// FILE's name + "_" + what + ".png", for looking at the art.
bool write_sheet(const std::string& what, const built_animal& a, double w, double h, double scale) {
  const char* f = std::getenv("CZ_CONTACT_SHEET");
  if (!f || !*f) return true;
  fs::path file(f);
  file.replace_filename(file.stem().string() + "_" + what + ".png");

  const int cells = static_cast<int>(a.animations.size()) * 3;
  common::surface s = common::make_surface(static_cast<int>(w * std::max(cells, 1)), static_cast<int>(h));
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
  cairo_paint(cr);
  int c = 0;
  for (const auto& an : a.animations)
    for (int k = 0; k < 3; ++k, ++c) draw_posed(cr, a, &an, an.duration * k / 2, w * (c + 0.5), h / 2, scale);
  cairo_destroy(cr);
  return common::save_png(s.get(), file);
}

bool write_rig(const fs::path& dir, const std::string& name, const built_animal& a) {
  bool ok = common::write_text_file(dir / (name + ".json"), skeleton_json(a));
  ok &= common::write_text_file(dir / (name + ".atlas"), common::atlas_text(a.page, a.regions));
  ok &= common::save_png(a.page.image.get(), dir / (a.page.name + ".png"));
  return ok;
}

double ease(double u) { return u <= 0 ? 0 : u >= 1 ? 1 : u * u * (3 - 2 * u); }

// --- prompt hand ------------------------------------------------------------------------------------------------
// A friendly cartoon hand: the index finger points up and a little to the left out of a soft fist, the thumb
// folded across it, a blue sleeve below. The fingertip is the rig's origin, so the hand points exactly where
// the prompt entity stands, and the body of the hand hangs below and to the right of the point, clear of it.
// The whole hand is one image drawn here (the animal shape set has no fingers); a stand-in piece of the same
// size gives it its place in the rig, and the drawing then replaces the stand-in's pixels.
constexpr double HAND_TILT = -24;  // degrees, turned counter-clockwise on screen from straight up
constexpr std::uint32_t HAND_SKIN = 0xFFD2AE;
constexpr std::uint32_t HAND_SLEEVE = 0x5FA8F5;

void hand_rrect(cairo_t* cr, double cx, double cy, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  const double x = cx - w / 2, y = cy - h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

// Outline first at twice its width, then the fill: neighbouring pieces meet along one dark edge.
void hand_fill(cairo_t* cr, common::rgba fill, double outline = 4) {
  common::set_source(cr, common::shade(fill, -0.58));
  cairo_set_line_width(cr, outline * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  common::set_source(cr, fill);
  cairo_fill(cr);
}

void hand_line(cairo_t* cr, common::rgba c, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  common::set_source(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The hand in its own frame: fingertip at (0, 0), the finger pointing up (y down). With draw false only the
// outer shapes are left on the context, for measuring.
void hand_shape(cairo_t* cr, bool draw) {
  const common::rgba skin = common::hex(HAND_SKIN);
  const common::rgba fold = common::shade(skin, -0.07);
  const common::rgba crease = common::shade(skin, -0.45);
  const common::rgba sleeve = common::hex(HAND_SLEEVE);
  auto piece = [&](auto&& path, common::rgba fill) {
    path();
    if (draw) hand_fill(cr, fill);
  };
  // The pointing finger, its base hidden in the fist.
  piece([&] { hand_rrect(cr, 0, 60, 38, 120, 19); }, skin);
  if (draw) {
    // Light down its left side, a nail at the tip, one joint crease.
    hand_rrect(cr, -8, 52, 8, 70, 4);
    common::set_source(cr, common::shade(skin, 0.45));
    cairo_fill(cr);
    hand_rrect(cr, 0, 17, 22, 24, 9);
    common::set_source(cr, common::hex(0xFFF1EA));
    cairo_fill_preserve(cr);
    common::set_source(cr, common::shade(skin, -0.25));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, -9, 62);
    cairo_curve_to(cr, -4, 66, 4, 66, 9, 62);
    hand_line(cr, crease, 2.5);
  }
  // The fist.
  piece([&] { hand_rrect(cr, 22, 152, 104, 104, 42); }, skin);
  // Three curled fingers, one above the other, their knuckles just past the fist's right edge.
  for (int i = 0; i < 3; ++i) piece([&] { hand_rrect(cr, 50, 118 + 31.0 * i, 58, 34, 17); }, i % 2 ? skin : fold);
  // The thumb folded across the front of the fist.
  if (draw) {
    cairo_move_to(cr, -24, 176);
    cairo_curve_to(cr, -26, 150, -8, 128, 16, 124);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    common::set_source(cr, common::shade(skin, -0.58));
    cairo_set_line_width(cr, 34 + 8);
    cairo_stroke_preserve(cr);
    common::set_source(cr, skin);
    cairo_set_line_width(cr, 34);
    cairo_stroke(cr);
    cairo_move_to(cr, 8, 118);
    cairo_curve_to(cr, 14, 122, 16, 128, 14, 134);
    hand_line(cr, crease, 2.5);
  } else {
    cairo_arc(cr, -22, 170, 21, 0, 2 * PI);
  }
  // The sleeve with its cuff.
  piece([&] { hand_rrect(cr, 24, 232, 118, 56, 16); }, sleeve);
  piece([&] { hand_rrect(cr, 24, 206, 124, 22, 11); }, common::shade(sleeve, 0.55));
}

bool generate_hand(const options& opt) {
  // Measure the turned drawing with its outline, about the fingertip.
  double x0, y0, x1, y1;
  {
    common::surface scratch = common::make_surface(1, 1);
    cairo_t* m = cairo_create(scratch.get());
    cairo_rotate(m, HAND_TILT * PI / 180.0);
    hand_shape(m, false);
    cairo_identity_matrix(m);
    cairo_set_line_width(m, 10);
    cairo_stroke_extents(m, &x0, &y0, &x1, &y1);
    cairo_destroy(m);
  }
  animal_art art;
  art.name = "anim_help_hand";
  art.bones = {{"main", "", 0, 0, 0}, {"hand", "main", 0, 0, 0}};
  // The stand-in: a box whose image comes out exactly as large as the measured drawing.
  constexpr double STAND_IN_OUTLINE = 8;
  art.pieces = {{"hand", "hand", shape::rrect, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0 - STAND_IN_OUTLINE,
                 y1 - y0 - STAND_IN_OUTLINE, HAND_SKIN, 0, 0, 0}};
  art.shadow = false;  // a hand in the air casts none
  built_animal a = build_animal(art, {});
  for (size_t i = 0; i < a.slots.size(); ++i) {
    if (a.slots[i].name != "hand") continue;
    cairo_surface_t* img = a.images[static_cast<size_t>(a.slots[i].region)].get();
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    cairo_t* cr = cairo_create(img);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Pixel (w/2, h/2) shows the middle of the measured box, as for every piece.
    cairo_translate(cr, w / 2.0 - (x0 + x1) / 2, h / 2.0 - (y0 + y1) / 2);
    cairo_rotate(cr, HAND_TILT * PI / 180.0);
    hand_shape(cr, true);
    cairo_destroy(cr);
    cairo_surface_flush(img);
  }
  a.page = common::pack_atlas(a.regions, art.name);
  auto anim = [](std::string name, double dur, std::function<void(double, pose_delta&)> f) {
    animation_def d;
    d.name = std::move(name);
    d.duration = dur;
    d.parts.push_back(std::move(f));
    return d;
  };
  // Every motion scales and turns about the fingertip (both bones sit on it), so the finger stays on its point.
  // Pressing: the hand comes down from a little above and larger (nearer), to rest size on the dot.
  a.animations.push_back(anim("action_2_0", 0.4, [](double t, pose_delta& d) {
    const double u = 1 - ease(t / 0.4);
    d["main"].sx += 0.25 * u;
    d["main"].sy += 0.25 * u;
    d["main"].ty += 30 * u;
    d["main"].tx += 20 * u;
  }));
  // Sliding: a small rock of the wrist while the finger rides along the dots.
  a.animations.push_back(anim("action_2_1", 0.3, [](double t, pose_delta& d) {
    d["hand"].rot += 4 * std::sin(2 * PI * t / 0.3);
  }));
  a.animations.push_back(anim("action_2_2", 0.4, [](double t, pose_delta& d) {
    const double u = ease(t / 0.4);
    d["main"].sx += 0.25 * u;
    d["main"].sy += 0.25 * u;
    d["main"].ty += 30 * u;
    d["main"].tx += 20 * u;
  }));
  a.animations.push_back(anim("action_0", 0.9, [](double t, pose_delta& d) {
    // Up, tap down twice, up.
    const double u = std::abs(std::cos(2 * PI * t / 0.9));
    d["main"].sx += 0.2 * u;
    d["main"].sy += 0.2 * u;
    d["main"].ty += 24 * u;
    d["main"].tx += 16 * u;
  }));
  return write_rig(opt.out / "prompt", "anim_help_hand", a) && write_sheet("hand", a, 240, 300, 1.0);
}

// --- finale -----------------------------------------------------------------------------------------------------
// A burst of stars and confetti over the whole 1024 x 575 scene, three seconds long; the rig's origin is the
// scene centre.
bool generate_finale(const options& opt) {
  animal_art art;
  art.name = "zastavka";
  art.bones = {{"main", "", 0, 0, 0}, {"burst", "main", 0, 0, 0}};
  art.pieces.push_back({"burst", "burst", shape::spiky, 0, 0, 360, 360, 0xFFD54A, 0, 12, 5});
  const std::uint32_t colours[] = {0xFF6B6B, 0x4ECDC4, 0xFFD93D, 0x6BCB77, 0x4D96FF, 0xC77DFF};
  constexpr int STARS = 10, CONFETTI = 28;
  for (int i = 0; i < STARS; ++i) {
    const double a = 2 * PI * i / STARS;
    const std::string b = "star" + std::to_string(i);
    const double x = std::cos(a) * 380, y = std::sin(a) * 200;
    art.bones.push_back({b, "main", x, y, 0});
    art.pieces.push_back({b, b, shape::star, x, y, 96, 96, colours[i % 6], 0, 5, 3});
  }
  for (int i = 0; i < CONFETTI; ++i) {
    const std::string b = "confetti" + std::to_string(i);
    const double x = -500 + 1000.0 * ((i * 37) % CONFETTI) / CONFETTI;
    const double y = -330 - (i * 53) % 120;
    art.bones.push_back({b, "main", x, y, 0});
    art.pieces.push_back({b, b, shape::rrect, x, y, 18, 30, colours[(i * 5) % 6], 0, 0, 4});
  }
  art.shadow = false;
  built_animal a = build_animal(art, {});
  animation_def d;
  d.name = "animation";
  d.duration = 3.0;
  d.parts.push_back([](double t, pose_delta& p) {
    // The burst pops up, overshoots a little, turns slowly and shrinks away at the end.
    const double pop = t < 0.5 ? ease(t / 0.5) * 1.15 : t < 0.8 ? 1.15 - 0.15 * ease((t - 0.5) / 0.3) : 1.0;
    const double out = t > 2.5 ? ease((t - 2.5) / 0.5) : 0;
    p["burst"].sx += pop * (1 - out) - 1;
    p["burst"].sy += pop * (1 - out) - 1;
    p["burst"].rot += 40 * t;
    for (int i = 0; i < STARS; ++i) {
      const std::string b = "star" + std::to_string(i);
      const double t0 = 0.1 * i;
      const double u = t < t0 ? 0 : std::min(1.0, (t - t0) / 0.4);
      const double s = ease(u) * (1 + 0.2 * std::sin(2 * PI * (t - t0) * 1.5)) * (1 - out);
      p[b].sx += s - 1;
      p[b].sy += s - 1;
      p[b].rot += 120 * t * (i % 2 ? 1 : -1);
    }
    for (int i = 0; i < CONFETTI; ++i) {
      const std::string b = "confetti" + std::to_string(i);
      const double speed = 260 + (i * 29) % 140;
      p[b].ty -= speed * t;  // y up: falling
      p[b].tx += 30 * std::sin(2 * PI * (t * 0.8 + i * 0.13));
      p[b].rot += 200 * t * (i % 2 ? 1 : -1);
    }
  });
  a.animations.push_back(d);
  return write_rig(opt.out / "UI/win_end", "zastavka", a) && write_sheet("finale", a, 520, 300, 0.5);
}

// --- start logo -------------------------------------------------------------------------------------------------
// "Crayon Zoo": a crayon draws a wavy line under the title while the letters pop in one by one. At image speed
// 0.25 the 36 frames last 2.4 s at 60 frames per second, the length of the logo sound.
bool generate_logo(const options& opt) {
  constexpr int W = 480, H = 240, FRAMES = 36;
  const std::string title = "Crayon Zoo";
  const std::uint32_t colours[] = {0xFF6B6B, 0xFFA94D, 0xFFD43B, 0x69DB7C, 0x4DABF7, 0x9775FA};
  common::surface strip = common::make_surface(W * FRAMES, H);
  cairo_t* cr = cairo_create(strip.get());
  cairo_select_font_face(cr, "Noto Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 64);
  double adv[16] = {0};
  double total = 0;
  for (size_t i = 0; i < title.size(); ++i) {
    cairo_text_extents_t e;
    const std::string ch(1, title[i]);
    cairo_text_extents(cr, ch.c_str(), &e);
    adv[i] = e.x_advance;
    total += e.x_advance;
  }
  for (int f = 0; f < FRAMES; ++f) {
    const double fx = f * W;
    const double u = static_cast<double>(f) / (FRAMES - 1);
    // Wavy crayon line, drawn left to right over the first two thirds.
    const double reach = std::min(1.0, u * 1.5);
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    common::set_source(cr, common::hex(0x4DABF7));
    cairo_move_to(cr, fx + 60, 175);
    double tip_x = fx + 60, tip_y = 175;
    for (int k = 1; k <= 60 * reach; ++k) {
      tip_x = fx + 60 + k * 6;
      tip_y = 175 + 8 * std::sin(k * 0.35);
      cairo_line_to(cr, tip_x, tip_y);
    }
    cairo_stroke(cr);
    // Letters pop in with a little overshoot.
    double x = fx + (W - total) / 2;
    for (size_t i = 0; i < title.size(); ++i) {
      const double t0 = 0.05 + 0.06 * i;
      const double k = u < t0 ? 0 : std::min(1.0, (u - t0) / 0.15);
      const double s = k < 1 ? ease(k) * 1.25 : 1.0;
      if (s > 0 && title[i] != ' ') {
        cairo_save(cr);
        cairo_translate(cr, x + adv[i] / 2, 130);
        cairo_scale(cr, s, s);
        const std::string ch(1, title[i]);
        cairo_move_to(cr, -adv[i] / 2, 0);
        cairo_text_path(cr, ch.c_str());
        common::set_source(cr, common::hex(0x3A2E39));
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        common::set_source(cr, common::hex(colours[i % 6]));
        cairo_fill(cr);
        cairo_restore(cr);
      }
      x += adv[i];
    }
    // The crayon itself at the tip of its line, until it is done.
    if (reach < 1) {
      cairo_save(cr);
      cairo_translate(cr, tip_x, tip_y);
      cairo_rotate(cr, -0.7);
      cairo_rectangle(cr, 0, -10, 70, 20);
      common::set_source(cr, common::hex(0x4DABF7));
      cairo_fill(cr);
      cairo_move_to(cr, 0, -10);
      cairo_line_to(cr, -18, 0);
      cairo_line_to(cr, 0, 10);
      cairo_close_path(cr);
      common::set_source(cr, common::hex(0xF1E3C8));
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  bool ok = common::save_png(strip.get(), opt.out / "misc/spr_logo.png");
  if (const char* f = std::getenv("CZ_CONTACT_SHEET"); f && *f) {
    fs::path file(f);
    file.replace_filename(file.stem().string() + "_logo.png");
    common::surface sheet = common::make_surface(W * 3, H);
    cairo_t* sc = cairo_create(sheet.get());
    cairo_set_source_rgb(sc, 1, 1, 1);
    cairo_paint(sc);
    for (int k = 0; k < 3; ++k) {
      cairo_set_source_surface(sc, strip.get(), W * k - W * (k * (FRAMES - 1) / 2), 0);
      cairo_rectangle(sc, W * k, 0, W, H);
      cairo_fill(sc);
    }
    cairo_destroy(sc);
    ok &= common::save_png(sheet.get(), file);
  }
  nlohmann::ordered_json j = {{"file", "misc/spr_logo.png"}, {"frames", FRAMES}, {"frame_w", W}, {"frame_h", H},
                              {"xorig", W / 2},              {"yorig", H / 2},   {"image_speed", 0.25}};
  ok &= common::write_text_file(opt.out / "misc/spr_logo.json", j.dump(1) + "\n");
  return ok;
}

// --- built-ins of the image cache -------------------------------------------------------------------------------
bool generate_builtins(const options& opt) {
  const fs::path dir = opt.out / "misc/builtin";
  // The placeholder: a friendly grey gear.
  common::surface gear = common::make_surface(64, 64);
  cairo_t* cr = cairo_create(gear.get());
  cairo_translate(cr, 32, 32);
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * PI * i / 16;
    const double r = i % 2 ? 22 : 29;
    if (i == 0)
      cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
    else
      cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 0, 0, 9, 0, -2 * PI);
  common::set_source(cr, common::hex(0x8A8F98));
  cairo_fill_preserve(cr);
  common::set_source(cr, common::hex(0x4A4F58));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_destroy(cr);
  bool ok = common::save_png(gear.get(), dir / "spr_gear.png");

  // The template rig is copied and then filled from a file; it only has to be a valid, tiny rig.
  animal_art tmpl;
  tmpl.name = "spr_sprite_kind_spine_mesh";
  tmpl.bones = {{"main", "", 0, 0, 0}};
  tmpl.pieces = {{"dot", "main", shape::ellipse, 0, 0, 8, 8, 0xFFFFFF, 0, 0, 0}};
  tmpl.shadow = false;
  built_animal t = build_animal(tmpl, {});
  ok &= write_rig(dir, tmpl.name, t);

  // The fallback rig stands in for an animal that cannot be loaded: a grey gear that idles and dances.
  animal_art fake;
  fake.name = "skeleton_fake";
  fake.bones = {{"main", "", 0, 0, 0}};
  fake.pieces = {{"gear", "main", shape::spiky, 0, 0, 160, 160, 0x8A8F98, 0, 8, 0}};
  fake.ground = 100;
  fake.width = 160;
  built_animal f = build_animal(fake, {"final_idle", "final_action_1", "final_action_2", "final_action_3",
                                       "final_walk"});
  for (auto& an : f.animations) an.parts.push_back([](double t, pose_delta& d) { d["main"].rot += 90 * t; });
  ok &= write_rig(dir, fake.name, f);
  return ok;
}

const registrar reg_hand{"hand", 11, &generate_hand};
const registrar reg_finale{"finale", 12, &generate_finale};
const registrar reg_logo{"logo", 13, &generate_logo};
const registrar reg_builtins{"builtins", 14, &generate_builtins};

}  // namespace
}  // namespace assetgen::animals
