// Inventory of the interface images, sounds and voices the game's code and tables name: every one must exist in
// the generated asset tree (or, for voices of other languages, in its pack), so the game never meets a missing
// file. The list is written out here independently of the generator's own tables.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Both roots are macros the build must define. The trees are laid out differently: English voices
// lie under ASSETS in "sound/en", the other languages under PACKS in "sound/<code>".
const fs::path ASSETS = CZ_ASSETS_DIR;
const fs::path PACKS = CZ_PACKS_DIR;

// Builds paths relative to ASSETS, fixed names first and then numbered families made by loops. A
// path added here is picked up by EveryNamedImageExistsAndDecodes with no other change.
std::vector<std::string> image_paths() {
  std::vector<std::string> v = {
      "coloring_animal/bg_brivolo.png",
      "coloring_animal/sub_menu/btn_repaint.png",
      "coloring_animal/sub_menu/btn_dance.png",
      "background/bg_parental.png",
      "UI/dlg/spr_base_dlg7_7.png",
      "UI/dlg/btn_l_size.png",
      "UI/dlg/spr_dlg5_6.png",
      "UI/dlg/spr_pic_dlg7_7.png",
      "UI/spr_dlg_base.png",
      "menu/spr_btn_small.png",
      "lang/spr_no_wifi.png",
      "lang/spr_check.png",
      "lang/spr_download.png",
      "lang/progress_full.png",
      "lang/progress_empty.png",
  };
  const std::string rs = "coloring_animal/repaint_stage/";
  for (const char* f :
       {"right_side.png", "right_side_icon/select_icon.png", "mini_right_side.png", "graphite_pencil_color_base.png",
        "graphite_pencil_color.png", "graphite_pencil_r.png", "wax_pencil_color_base.png", "wax_pencil_color.png",
        "wax_pencil_r.png", "button_collor_base.png", "button_collor.png", "button_collor_r.png",
        "active_border.png", "bar_button_width.png", "base_width_bar.png", "fill_width_bar.png",
        "border_indicate_width.png", "indicate_width.png", "eraser.png", "btn_next_part.png", "btn_prev_part.png",
        "brushes/brush_0.png", "brushes/eraser.png", "brushes/graphite_pencil_brash_04.png",
        "brushes/wax_pencil_brush_03.png"}) {
    v.push_back(rs + f);
  }
  for (int i = 0; i < 5; ++i) v.push_back(rs + "right_side_icon/icon_" + std::to_string(i) + ".png");
  for (int i = 0; i < 6; ++i) v.push_back(rs + "stickers/sticker_" + std::to_string(i) + ".png");
  // Each pattern needs two files under the same number. The panel test below measures pattern_0 as
  // a strip item, while orig_pattern is a separate image that must exist as well.
  for (int i = 0; i < 7; ++i) {
    v.push_back(rs + "pattern/pattern_" + std::to_string(i) + ".png");
    v.push_back(rs + "pattern/orig_pattern_" + std::to_string(i) + ".png");
  }
  // The "0" is part of the name, so the loop gives 00 to 08 and works only for single digits.
  // Number 03 is also in the fixed list above, so it is simply checked twice.
  for (int i = 0; i < 9; ++i) v.push_back(rs + "brushes/wax_pencil_brush_0" + std::to_string(i) + ".png");
  for (int i = 0; i < 3; ++i) v.push_back("coloring_animal/dance_stage/btn_dance_" + std::to_string(i) + ".png");
  for (const char* code : {"ru", "en", "ar", "de", "es", "fa", "fr", "he", "id", "it", "ko", "nl", "pl", "pt", "ro",
                           "th", "tr", "uk", "vi", "zh"}) {
    v.push_back(std::string("lang/spr_lang_") + code + ".png");
  }
  return v;
}

// Names the game asks for as sprites, not by path.
const std::vector<std::string> SPRITE_NAMES = {
    "spr_mask_scr",     "spr_age_white_mask", "spr_age_grey_mask", "spr_age_window",  "spr_age_select",
    "spr_age_button",   "spr_age_ok_mask",    "spr_btn_sound",     "spr_btn_music",   "spr_btn_back",
    "spr_btn_close",    "spr_btn_parental",   "spr_dlg_btn",       "spr_btn_rate",    "spr_btn_other",
    "spr_btn_save_pictures"};

// The defaults describe a failed read: 0 x 0 and not ok. Callers that use only the size therefore
// see zero for an unreadable file.
struct png_info {
  int w = 0, h = 0;
  bool ok = false;
};

// Decodes the whole image instead of only looking for the file, so a damaged PNG counts as
// missing.
png_info read_png(const fs::path& p) {
  png_info info;
  // Cairo returns a surface object even on failure, never null, so success has to be read from its
  // status.
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    info = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), true};
  }
  // Runs on both paths, because an error surface may be destroyed like a good one. The sizes were
  // copied out before this point.
  cairo_surface_destroy(s);
  return info;
}

// Parsing runs with exceptions off. A missing or malformed file gives a discarded value, for which
// is_object() is false, and the tests check that to report the problem as a plain failure.
nlohmann::json read_json(const fs::path& p) {
  std::ifstream f(p);
  return nlohmann::json::parse(f, nullptr, false);
}

// Uses EXPECT throughout, so one run reports every missing image instead of stopping at the first.
TEST(RestInventory, EveryNamedImageExistsAndDecodes) {
  for (const auto& rel : image_paths()) {
    const auto info = read_png(ASSETS / rel);
    EXPECT_TRUE(info.ok) << "missing or unreadable: " << rel;
    EXPECT_GT(info.w * info.h, 0) << rel;
  }
}

// Follows each name through the index to its image file and compares the recorded frame sizes with
// the decoded picture, so the index and the art cannot drift apart unnoticed.
TEST(RestInventory, SpriteIndexNamesEveryBuiltInImageWithItsFrames) {
  const auto doc = read_json(ASSETS / "misc/sprites.json");
  ASSERT_TRUE(doc.is_object()) << "misc/sprites.json missing or not JSON";
  const auto& sprites = doc["sprites"];
  for (const auto& name : SPRITE_NAMES) {
    // This has to stop the test: the document is const, and looking up an absent key in a const
    // JSON object is not allowed.
    ASSERT_TRUE(sprites.contains(name)) << name;
    const auto& e = sprites[name];
    const auto info = read_png(ASSETS / e["file"].get<std::string>());
    ASSERT_TRUE(info.ok) << name << " -> " << e["file"];
    // A strip of frames: the file is exactly frames x frame_w wide, and the origin lies within a frame.
    EXPECT_EQ(info.w, e["frames"].get<int>() * e["frame_w"].get<int>()) << name;
    EXPECT_EQ(info.h, e["frame_h"].get<int>()) << name;
    EXPECT_GE(e["xorig"].get<double>(), 0) << name;
    // The bound is inclusive, so an origin exactly on the frame's right edge passes. It is
    // measured against one frame, not the whole strip.
    EXPECT_LE(e["xorig"].get<double>(), e["frame_w"].get<double>()) << name;
  }
  // The sprites looked up by name from here on are all in SPRITE_NAMES, so the loop above has
  // already proved that their keys exist.
  EXPECT_EQ(sprites["spr_btn_sound"]["frames"], 2);
  EXPECT_EQ(sprites["spr_btn_music"]["frames"], 2);
  // The dimmer scales its mask to the view from the view's corner: a unit square with its origin top-left.
  const auto& mask = sprites["spr_mask_scr"];
  EXPECT_EQ(mask["frame_w"], 1);
  EXPECT_EQ(mask["frame_h"], 1);
  EXPECT_EQ(mask["xorig"], 0);
  EXPECT_EQ(mask["yorig"], 0);
  // The age gate stretches its masks by 900 x 500; anything but a unit image would come out far too large.
  for (const char* m : {"spr_age_white_mask", "spr_age_grey_mask"}) {
    EXPECT_EQ(sprites[m]["frame_w"], 1) << m;
    EXPECT_EQ(sprites[m]["frame_h"], 1) << m;
  }
}

// Checks the layout table against the sprite index, then checks that certain button types occur
// somewhere in it.
TEST(RestInventory, LayoutTablePlacesTheOpenButtonsWithKnownSprites) {
  const auto layout = read_json(ASSETS / "misc/layout.json");
  // The plain auto copies the "sprites" part, which must outlive the temporary document it is
  // taken from.
  const auto sprites = read_json(ASSETS / "misc/sprites.json")["sprites"];
  ASSERT_TRUE(layout.is_object());
  // Types are gathered over all scenes together, so a required button needs a place in at least
  // one scene, not in each.
  std::set<std::string> types;
  for (const auto& [scene, buttons] : layout["scenes"].items()) {
    for (const auto& b : buttons) {
      types.insert(b["type"].get<std::string>());
      const std::string spr = b["sprite"];
      // An empty sprite name is accepted and skipped; any other name must be in the index.
      if (!spr.empty()) { EXPECT_TRUE(sprites.contains(spr)) << scene << " " << b["type"] << " uses " << spr; }
      // These limits apply to the button's position alone, not its extent, on a screen of 1024 x
      // 575 with the edges included.
      EXPECT_GE(b["x"].get<double>(), 0);
      EXPECT_LE(b["x"].get<double>(), 1024);
      EXPECT_GE(b["y"].get<double>(), 0);
      EXPECT_LE(b["y"].get<double>(), 575);
    }
  }
  for (const char* t : {"obj_btnBackParental", "obj_rate_it", "obj_btnOther", "obj_lang_menu", "obj_btn_loc_back",
                        "obj_btnSound", "obj_btnMusic", "obj_btnSavePictures"}) {
    EXPECT_TRUE(types.count(t)) << t << " has no place in the layout table";
  }
}

// The tool panel's layout rules turn image sizes into positions; these are the sizes that keep every control on a
// 575-high screen.
TEST(RestInventory, ToolPanelFitsTheReferenceHeight) {
  const std::string rs = "coloring_animal/repaint_stage/";
  const double bar_h = read_png(ASSETS / (rs + "right_side.png")).h;
  ASSERT_GT(bar_h, 0);
  // Scales the bar to fill the screen height. The check above keeps this from dividing by zero.
  const double sh = 575 / bar_h;
  double y = 50 * sh;
  // Starts at 50 and moves down by 10 plus the icon's height for each of the five icons, all
  // scaled. With a bar 1150 high, sh is 0.5, and icons 100 high give 25 + 5 * 55 = 300.
  for (int i = 0; i < 5; ++i) y += (10 + read_png(ASSETS / (rs + "right_side_icon/icon_" + std::to_string(i) + ".png")).h) * sh;
  const double eraser_h = read_png(ASSETS / (rs + "eraser.png")).h;
  // Here y is the eraser's centre, so half its height is added, and that half is taken at full
  // size, not multiplied by sh.
  EXPECT_LT(y + eraser_h / 2, 575) << "the eraser button would stand below the screen";

  // The strip has its own background and so its own scale. If that image cannot be read, its
  // height is 0 and the scale infinite, which makes the checks below fail.
  const double strip_sh = 575 / double(read_png(ASSETS / (rs + "mini_right_side.png")).h);
  struct strip {
    std::string item;
    int count;
    // The centre of the first item and the space between neighbours, both before scaling. A
    // negative gap lets neighbours overlap.
    double first, gap;
    bool scaled;  // bucket and patterns rest at the strip's scale; their gap is scaled once
  };
  const std::vector<strip> strips = {
      {"graphite_pencil_color_base.png", 11, 25, -5, false},
      {"wax_pencil_color_base.png", 11, 25, -5, false},
      {"button_collor_base.png", 8, 45, 5, true},
      {"stickers/sticker_0.png", 6, 70, 15, false},
      {"pattern/pattern_0.png", 7, 55, 12, true},
  };
  for (const auto& s : strips) {
    const double h = read_png(ASSETS / (rs + s.item)).h;
    const double scale = s.scaled ? strip_sh : 1;
    double cy = s.first * strip_sh;
    // Starts at 1 because cy already stands at the first item: 11 items take 10 steps, and cy ends
    // on the centre of the last one.
    for (int i = 1; i < s.count; ++i) {
      // Both forms come to (h + gap) * strip_sh. With h 60, gap 12 and a scale of 0.5, each step
      // is 36 either way. What the flag changes is the half height added in the check below.
      cy += s.scaled ? h * scale + s.gap * strip_sh : (h * scale + s.gap) * strip_sh;
    }
    EXPECT_LT(cy + h * scale / 2, 575) << s.item << ": the last item would leave the strip";
  }
}

// Dialog frames are drawn scaled at the scene centre; the pieces the layout tables place must lie inside them, and
// the gate's four answers must not overlap.
TEST(RestInventory, DialogAndGateFramesHoldTheirPieces) {
  struct box {
    double w, h;
  };
  // Gives the unscaled size as doubles, so the halves taken below are not rounded down.
  auto size = [](const std::string& rel) {
    const auto i = read_png(ASSETS / rel);
    return box{double(i.w), double(i.h)};
  };
  // The centre of the 1024 x 575 screen. Pieces are given in screen coordinates, so the frame's
  // edges are worked out from this point.
  const double cx = 512, cy = 287.5;
  const box frame = size("UI/dlg/spr_base_dlg7_7.png");
  const box own = size("UI/dlg/spr_dlg_btn.png"), lng = size("UI/dlg/btn_l_size.png");
  struct piece {
    double x, y;
    box b;
    // This multiplies the frame alone; the pieces are compared at their own size.
    double scale;  // the frame's scale in that kind
  };
  const std::vector<piece> pieces = {
      {373, 375.5, own, 1.5}, {656, 375.5, lng, 1.5}, {508, 354.5, lng, 1.5}, {516, 374.5, lng, 1.5},
      {277, 397.5, own, 2},   {511, 397.5, own, 2},   {746, 397.5, own, 2},
  };
  for (const auto& p : pieces) {
    // Half the frame's drawn size. A frame 400 wide at scale 1.5 reaches 300 to each side, from
    // 212 to 812. The pieces' centres all lie below the screen's centre, so only the sides and the
    // lower edge are compared.
    const double fw = frame.w * p.scale / 2, fh = frame.h * p.scale / 2;
    EXPECT_GE(p.x - p.b.w / 2, cx - fw) << p.x << "," << p.y;
    EXPECT_LE(p.x + p.b.w / 2, cx + fw) << p.x << "," << p.y;
    EXPECT_LE(p.y + p.b.h / 2, cy + fh) << p.x << "," << p.y;
  }
  // Neighbouring buttons of one kind do not overlap.
  EXPECT_LT(373 + own.w / 2, 656 - lng.w / 2);
  // The three buttons stand at 277, 511 and 746. The first gap, 234, is the narrower one, so
  // passing here covers the second pair too.
  EXPECT_LT(277 + own.w / 2, 511 - own.w / 2);
  const box gate = size("UI/spr_dlg_base.png"), answer = size("menu/spr_btn_small.png");
  // The outer answers are centred at 285 and 735, which leaves room for four at steps of 150.
  // Answers are drawn at 1.5 and the gate at 1.7, so each size needs its own factor.
  EXPECT_GE(285 - answer.w * 1.5 / 2, cx - gate.w * 1.7 / 2);
  EXPECT_LE(735 + answer.w * 1.5 / 2, cx + gate.w * 1.7 / 2);
  // In image pixels this means an answer must be less than 100 wide.
  EXPECT_LT(answer.w * 1.5, 150) << "answer buttons 150 apart would overlap";
  EXPECT_LE(cy + 60 + answer.h * 1.5 / 2, cy + gate.h * 1.7 / 2);
  // Language badges in columns 245 apart and rows 90 apart, with the badge mark at (x + 80, y - 20).
  const box badge = size("lang/spr_lang_en.png");
  EXPECT_LT(badge.w, 245);
  EXPECT_LT(badge.h, 90);
  // Compares the mark's left edge with the badge's right edge, both measured from the badge's
  // centre. A badge 160 wide and a mark 40 wide give 60 against 80, so they overlap.
  EXPECT_LE(80 - size("lang/spr_check.png").w / 2, badge.w / 2) << "the check mark would float off its badge";
}

TEST(RestInventory, EveryBuiltInSoundAndAnimationSoundExists) {
  for (const char* name : {"snd_click", "snd_logo", "snd_menu_bg", "menu_snd", "actions_snd"}) {
    EXPECT_TRUE(fs::exists(ASSETS / "misc/sound" / (std::string(name) + ".ogg"))) << name;
  }
  // Three of the sounds must also be reachable through this index, whose paths are relative to
  // ASSETS.
  const auto sounds = read_json(ASSETS / "misc/sounds.json");
  ASSERT_TRUE(sounds.is_object());
  for (const char* name : {"snd_logo", "menu_snd", "actions_snd"}) {
    ASSERT_TRUE(sounds.contains(name)) << name;
    EXPECT_TRUE(fs::exists(ASSETS / sounds[name].get<std::string>())) << name;
  }
  // Progress animations (without "") and dance lists, per animal.
  const std::vector<std::string> DANCE = {"final_idle", "final_action_1", "final_action_2", "final_action_3",
                                          "final_walk"};
  // The strings become file names letter for letter, "progess_1" of the seal included, so a
  // changed spelling here looks for a different file.
  const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
      {"hippo", {"action_1", "attention_menu_1", "action_2", "action_3", "action_4", "action_5", "action_6", "idle",
                 "attention_canvas", "button_2", "button_3", "tap_canvas"}},
      {"rabbit", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5"}},
      {"bear", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5"}},
      {"lion", {"progress_1", "progress_2", "progress_4", "progress_5", "progress_6", "fun_2"}},
      {"cat", {"progress_1", "progress_2", "progress_3", "progress_6", "progress_5", "progress_4"}},
      {"dog", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_6", "progress_5"}},
      {"pig", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5", "final_action_1"}},
      {"lamb", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5"}},
      {"seal", {"progess_1", "progress_2", "progress_3"}},
      {"pinguin", {"progress_1", "progress_2", "progress_3", "progress_4", "final_fun"}},
      {"turtle", {"progress_1", "progress_2", "progress_4", "progress_6", "fun_2"}},
      {"pelican", {"progress_1", "progress_2", "progress_3", "progress_4", "fun_1"}},
      {"fox", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5", "fun_2"}},
      {"hedgehog", {"progress_1", "progress_2", "progress_3", "final_fun"}},
      {"rhinoceros", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5", "progress_6"}},
      {"zebra", {"progress_1", "progress_2", "progress_3", "progress_4", "progress_5"}},
      {"elephant", {"progress_1", "progress_2", "progress_3", "progress_5", "progress_8", "progress_7", "progress_6"}},
  };
  for (const auto& [animal, anims] : table) {
    std::vector<std::string> all = anims;
    // The dance list is added for each animal except the hippo. The pig already has final_action_1
    // of its own, so that file is checked twice.
    if (animal != "hippo") all.insert(all.end(), DANCE.begin(), DANCE.end());
    for (const auto& a : all) {
      const auto rel = "coloring_animal/sound/" + animal + "_" + a + ".ogg";
      EXPECT_TRUE(fs::exists(ASSETS / rel)) << rel;
    }
  }
}

// Every voice-over name of the tables, for every language: English in the tree, the others in their packs.
std::vector<std::string> voice_names() {
  // The prefixes are not always those of the animation sounds above: hare, penguin and rhino here
  // are rabbit, pinguin and rhinoceros there.
  const std::vector<std::pair<std::string, std::vector<std::string>>> parts = {
      {"seal", {"body", "right_arm", "left_arm", "tail"}},
      {"bear", {"head", "ears", "body", "front_legs", "back_legs", "tail"}},
      {"lion", {"hair", "face", "ears", "body", "front_legs", "back_legs", "tail"}},
      {"hare", {"head", "ears", "body", "front_legs", "back_leg", "tail"}},
      {"cat", {"head", "ears", "body", "back_legs", "front_legs", "tail"}},
      {"dog", {"head", "ears", "body", "tail", "back_legs", "front_legs"}},
      {"pig", {"head", "ears", "body", "front_legs", "back_legs", "tail"}},
      {"lamb", {"head", "ears", "body", "front_legs", "back_legs"}},
      {"penguin", {"body", "wing_1", "wing_2", "legs"}},
      {"turtle", {"shell", "head", "leg_1", "leg_2", "tail"}},
      {"pelican", {"body", "neb", "wing", "leg", "tail"}},
      {"fox", {"head", "ears", "body", "front_legs", "back_leg", "tail"}},
      {"hedgehog", {"nose", "needles", "front_legs", "back_legs"}},
      {"rhino", {"head", "horn", "ears", "body", "front_legs", "back_legs", "tail"}},
      {"zebra", {"head", "hair", "ears", "body", "front_legs", "back_legs", "tail"}},
      {"elephant", {"head", "nose", "ears", "body", "tail", "back_legs", "front_legs"}},
  };
  std::vector<std::string> names;
  // Each animal gets an intro, an outro and one line per part: the seal's four parts make six
  // names, from seal_intro to seal_tail.
  for (const auto& [prefix, ps] : parts) {
    names.push_back(prefix + "_intro");
    names.push_back(prefix + "_outro");
    for (const auto& p : ps) names.push_back(prefix + "_" + p);
  }
  return names;
}

TEST(RestInventory, EveryVoiceOverExistsInEveryLanguage) {
  const auto names = voice_names();
  // Guards the table against a lost or extra entry: 16 animals with two lines each and 91 parts
  // make 123. The pack and sound tests count with the same number, so a new part means changing it
  // there too.
  ASSERT_EQ(names.size(), 123u);
  for (const auto& n : names) EXPECT_TRUE(fs::exists(ASSETS / "sound/en" / (n + ".ogg"))) << "en " << n;
  // These are the 19 languages besides English, which was checked in the asset tree just above.
  for (const char* code : {"ru", "ar", "de", "es", "fa", "fr", "he", "id", "it", "ko", "nl", "pl", "pt", "ro", "th",
                           "tr", "uk", "vi", "zh"}) {
    for (const auto& n : names) {
      EXPECT_TRUE(fs::exists(PACKS / "sound" / code / (n + ".ogg"))) << code << " " << n;
    }
  }
}

}  // namespace
