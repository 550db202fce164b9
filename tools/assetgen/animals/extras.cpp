// The rigs and images beside the animals: the prompt hand, the finale, the start logo and the image cache's
// built-ins (placeholder image, template rig, fallback rig). They reuse the animals' shapes and rig builder.
// Paths of the built-ins, which the image cache loads by these names:
//   misc/builtin/spr_gear.png
//   misc/builtin/spr_sprite_kind_spine_mesh.json (+ .atlas, page spr_sprite_kind_spine_mesh.png)
//   misc/builtin/skeleton_fake.json (+ .atlas, page skeleton_fake.png)
// The logo: misc/spr_logo.png, a horizontal strip of frames, described by misc/spr_logo.json in the same form
// as the interface's sprite index ({"file","frames","frame_w","frame_h","xorig","yorig"}) plus "image_speed".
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
// The fingertip is the rig's origin, so the hand points exactly where the prompt entity stands.
bool generate_hand(const options& opt) {
  animal_art art;
  art.name = "anim_help_hand";
  art.bones = {{"main", "", 0, 0, 0}, {"hand", "main", 20, 110, -20}};
  const std::uint32_t skin = 0xFFD8B8;
  art.pieces = {
      {"finger", "hand", shape::rrect, 4, 48, 40, 104, skin, -20, 0, 1},
      {"palm", "hand", shape::rrect, 48, 130, 110, 104, skin, -20, 0, 0},
      {"thumb", "hand", shape::ellipse, -10, 128, 44, 70, skin, 30, 0, 2},
      {"knuckle1", "hand", shape::ellipse, 48, 96, 40, 34, skin, -20, 0, 2},
      {"knuckle2", "hand", shape::ellipse, 62, 128, 40, 34, skin, -20, 0, 2},
      {"knuckle3", "hand", shape::ellipse, 74, 158, 38, 32, skin, -20, 0, 2},
      {"cuff", "hand", shape::rrect, 80, 200, 120, 44, 0x6BB6FF, -20, 0, 3},
  };
  art.shadow = false;  // a hand in the air casts none
  built_animal a = build_animal(art, {});
  auto anim = [](std::string name, double dur, std::function<void(double, pose_delta&)> f) {
    animation_def d;
    d.name = std::move(name);
    d.duration = dur;
    d.parts.push_back(std::move(f));
    return d;
  };
  // Pressing: the hand comes down from a little above and larger (nearer), to rest size on the dot.
  a.animations.push_back(anim("action_2_0", 0.4, [](double t, pose_delta& d) {
    const double u = 1 - ease(t / 0.4);
    d["main"].sx += 0.25 * u;
    d["main"].sy += 0.25 * u;
    d["main"].ty += 30 * u;
    d["main"].tx += 20 * u;
  }));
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
