// What each animal looks like: sizes, places and colours of its pieces, as data. Four-legged animals share one
// layout (body, head in front at the left, ears on the head, two near and two far legs, tail at the right);
// each adds its own details. Far legs and the far ear are a shade darker so the child sees depth.
#include <map>

#include "animals/art.hpp"

namespace assetgen::animals {
namespace {

// Layers, back to front.
constexpr int Z_TAIL = 10, Z_FAR_LEG = 20, Z_EAR = 30, Z_BODY = 40, Z_BODY_DETAIL = 41, Z_NEAR_LEG = 50,
              Z_HAIR = 60, Z_HEAD = 70, Z_FACE = 71, Z_TOP = 80;

// Places a part by its centre and full width and height, in the absolute pixels of the whole
// picture. The body, head and tail are given this way; ears are offsets from the head instead, so
// moving a head carries its ears along but not its tail or its hand-placed face pieces.
struct box {
  double cx, cy, w, h;
};

// The measurements quadruped() turns into bones and pieces. The name, fur, body and head have no
// usable defaults, so an animal must set them before the call; the rest can stay as they are.
// Empty slot names switch parts off: no ears, no tail, or one leg fewer.
struct quad {
  std::string name;
  std::uint32_t fur;
  box body, head;
  // These default slot names are also what lamb() searches for when it restyles the finished body
  // and head. Give an animal other names here and a search like that finds nothing, without any
  // error.
  std::string head_slot = "head", body_slot = "body";
  // Ears: centres relative to the head centre, the left one mirrored for the right.
  shape ear_kind = shape::ellipse;
  // A positive tilt leans the ear tops away from the head and a negative one leans them inwards,
  // which swings the lower ends out, as on the dog. With dx 75 on a head centred at -130 the ears
  // stand at -205 and -55.
  double ear_w = 80, ear_h = 80, ear_dx = 75, ear_dy = -90, ear_tilt = 15;
  // Zero means "use the fur", so pure black cannot be asked for here; a near black such as INK
  // can. The leg and tail fills follow the same rule.
  std::uint32_t ear_fill = 0;  // 0 = fur
  std::string ear_l, ear_r;     // "" = no ears
  // Legs: near front, far front, near back, far back.
  double leg_w = 70, leg_h = 120, leg_top = 100;
  // The index ties leg_x, legs and the bone names together, and even indexes are the near legs.
  // The defaults suit bodies about 300 to 340 wide; the 400 and wider ones set their own
  // positions.
  double leg_x[4] = {-90, -40, 110, 160};
  std::string legs[4];
  std::uint32_t leg_fill = 0;
  shape tail_kind = shape::ellipse;
  box tail{0, 0, 0, 0};
  // Two separate angles with opposite signs: the tilt turns the drawn shape clockwise, while the
  // rotation gives the tail bone its setup angle counter-clockwise. Setting one does not change
  // the other.
  double tail_tilt = 0, tail_rot = 0;
  std::string tail_slot;
  std::uint32_t tail_fill = 0;
};

// Scales red, green and blue to 86 percent, rounding down, and puts them back in their places: the
// bear's 0xB5784A becomes 0x9B673F. Bits above the low 24 are dropped.
std::uint32_t darker(std::uint32_t c) {
  auto ch = [&](int s) { return static_cast<std::uint32_t>(((c >> s) & 255) * 0.86) << s; };
  return ch(16) | ch(8) | ch(0);
}

// Builds the shared skeleton and plain pieces from the measurements; the animal then adds its
// details to the result. Later additions land on top of the basic pieces in the same layer,
// because equal layers keep list order. That is how an inner ear shows on its ear and a hoof on
// its leg.
animal_art quadruped(const quad& q) {
  animal_art a;
  a.name = q.name;
  const box& b = q.body;
  const box& h = q.head;
  // The head turns about a point low and to the right of its centre, on the side of the body, so a
  // nod swings from the neck. For the bear this is (-130 + 24, -70 + 75.25), that is (-106, 5.25).
  a.bones = {
      {"main", "", 0, 0, 0},
      {"body", "main", b.cx, b.cy, 0},
      {"head", "body", h.cx + h.w * 0.1, h.cy + h.h * 0.35, 0},
  };
  a.pieces.push_back({q.body_slot, "body", shape::ellipse, b.cx, b.cy, b.w, b.h, q.fur, 0, 0, Z_BODY});
  a.pieces.push_back({q.head_slot, "head", shape::ellipse, h.cx, h.cy, h.w, h.h, q.fur, 0, 0, Z_HEAD});
  const std::uint32_t ear = q.ear_fill ? q.ear_fill : q.fur;
  // The left slot alone decides whether there are ears, so both names must be set together. Ears
  // default to a layer behind the body and head, which cover their lower ends; lion() and dog()
  // raise them afterwards.
  if (!q.ear_l.empty()) {
    const double lx = h.cx - q.ear_dx, rx = h.cx + q.ear_dx, ey = h.cy + q.ear_dy;
    // Ear bones lean outwards with the ears, so a flap swings them about their base.
    a.bones.push_back({"ear_l", "head", lx, ey + q.ear_h * 0.4, q.ear_tilt});
    a.bones.push_back({"ear_r", "head", rx, ey + q.ear_h * 0.4, -q.ear_tilt});
    // The piece tilt is the bone angle with its sign changed, since tilts run clockwise and bone
    // rotations counter-clockwise. The two must stay opposite for the art and its bone to lean the
    // same way.
    a.pieces.push_back({q.ear_l, "ear_l", q.ear_kind, lx, ey, q.ear_w, q.ear_h, ear, -q.ear_tilt, 0, Z_EAR});
    a.pieces.push_back({q.ear_r, "ear_r", q.ear_kind, rx, ey, q.ear_w, q.ear_h, darker(ear), q.ear_tilt, 0, Z_EAR});
  }
  const char* bones[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};
  const std::uint32_t leg = q.leg_fill ? q.leg_fill : q.fur;
  for (int i = 0; i < 4; ++i) {
    // An unnamed leg gets neither bone nor piece. on_feet() makes no such check, so an animal that
    // calls it needs all four legs named.
    if (q.legs[i].empty()) continue;
    const bool near = i % 2 == 0;
    // Far legs start 12 pixels higher, and being equally long they also end 12 higher, which reads
    // as standing further back. The bear's near legs run from 100 to 220 and its far ones from 88
    // to 208. The pivot lies 12 below each leg's own top.
    const double top = q.leg_top - (near ? 0 : 12);
    a.bones.push_back({bones[i], "body", q.leg_x[i], top + 12, 0});
    a.pieces.push_back({q.legs[i], bones[i], shape::leg, q.leg_x[i], top + q.leg_h / 2, q.leg_w, q.leg_h,
                        near ? leg : darker(leg), 0, 0, near ? Z_NEAR_LEG : Z_FAR_LEG});
  }
  if (!q.tail_slot.empty()) {
    const box& t = q.tail;
    // The tail swings from just inside the body's right edge, slightly above its middle. For the
    // bear that is (168.6, 38.5), with the edge at 195. The pivot follows the body box while the
    // tail's art follows its own box, so check both when resizing a body.
    a.bones.push_back({"tail", "body", b.cx + b.w * 0.42, b.cy - b.h * 0.05, q.tail_rot});
    a.pieces.push_back({q.tail_slot, "tail", q.tail_kind, t.cx, t.cy, t.w, t.h, q.tail_fill ? q.tail_fill : q.fur,
                        q.tail_tilt, 0, Z_TAIL});
  }
  // The ground is the bottom of the near legs, the lowest feet, and the shadow is a tenth wider
  // than the body. The bear gets 220 and 363.
  a.ground = q.leg_top + q.leg_h;
  a.width = b.w * 1.1;
  return a;
}

// Appends without sorting, so for pieces in one layer the order of the calls is the order of
// drawing: a nose must be added after the cheeks it sits on.
void add(animal_art& a, piece_spec p) { a.pieces.push_back(std::move(p)); }

// Two eyes on a head box: slots l and r.
void eyes(animal_art& a, const std::string& l, const std::string& r, double cx, double cy, double gap, double size,
          const std::string& bone = "head") {
  // The gap is measured between the eye centres, not their edges. The bear's 80 around -130 puts
  // them at -170 and -90, and a size of 44 makes each 37.4 wide and 44 high.
  add(a, {l, bone, shape::eye, cx - gap / 2, cy, size * 0.85, size, 0xFFFFFF, 0, 0, Z_FACE});
  add(a, {r, bone, shape::eye, cx + gap / 2, cy, size * 0.85, size, 0xFFFFFF, 0, 0, Z_FACE});
}

// One detail piece per leg (hooves, socks, stripes), centred at dy below the leg's top, on the leg's bone.
void on_feet(animal_art& a, const quad& q, const char* const names[4], shape kind, double dy, double w, double h,
             std::uint32_t fill, double p) {
  const char* bones[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};
  for (int i = 0; i < 4; ++i) {
    const bool near = i % 2 == 0;
    // This repeats the leg top, the 12 pixel lift and the near and far layers of quadruped(), and
    // leg_x supplies the same centres. Change them in both places together, or hooves and stripes
    // come away from their legs.
    const double top = q.leg_top - (near ? 0 : 12);
    add(a, {names[i], bones[i], kind, q.leg_x[i], top + dy, w, h, fill, 0, p, near ? Z_NEAR_LEG : Z_FAR_LEG});
  }
}

constexpr std::uint32_t INK = 0x3A2E39, PINK = 0xF4A6B8, CREAM = 0xFFF3DC, WHITE = 0xFFFFFF;

animal_art bear() {
  quad q;
  q.name = "bear";
  q.fur = 0xB5784A;
  q.body = {30, 50, 330, 230};
  q.head = {-130, -70, 240, 215};
  q.ear_l = "hear-1";
  q.ear_r = "hear-2";
  q.ear_w = q.ear_h = 86;
  q.ear_dy = -88;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {200, 20, 84, 80};
  animal_art a = quadruped(q);
  // Details are placed in whole-picture pixels, so these centres are worked out by hand: -130 - 75
  // = -205 and -70 - 88 = -158 for the left ear. After moving the head or the ears, work them out
  // again. Hanging them on the ear bones makes them flap with the ears.
  add(a, {"bear-ear", "ear_l", shape::ellipse, -205, -158, 46, 46, PINK, 0, 0, Z_EAR});
  add(a, {"bear-ear2", "ear_r", shape::ellipse, -55, -158, 46, 46, PINK, 0, 0, Z_EAR});
  eyes(a, "eye1", "eye2", -130, -95, 80, 44);
  add(a, {"mouth1", "head", shape::snout, -130, -25, 110, 80, 0xE8C9A0, 0, 1, Z_FACE});
  return a;
}

animal_art rabbit() {
  quad q;
  q.name = "rabbit";
  q.fur = 0xD8D2EC;
  q.body = {40, 70, 300, 210};
  q.head = {-110, -40, 210, 190};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_w = 66;
  q.ear_h = 180;
  q.ear_dx = 45;
  q.ear_dy = -155;
  q.ear_tilt = 10;
  q.leg_h = 100;
  q.leg_top = 130;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tale";
  q.tail = {195, 40, 80, 80};
  q.tail_kind = shape::cloud;
  q.tail_fill = WHITE;
  animal_art a = quadruped(q);
  // The pink sits 5 pixels below the ear centres, which are at y -195, and repeats the ears' 10
  // degree tilts with the same signs as quadruped() uses: minus for the left, plus for the right.
  add(a, {"rabbit-ear-1", "ear_l", shape::ellipse, -155, -190, 32, 120, PINK, -10, 0, Z_EAR});
  add(a, {"rabbit-ear-2", "ear_r", shape::ellipse, -65, -190, 32, 120, PINK, 10, 0, Z_EAR});
  eyes(a, "eye1", "eye2", -110, -65, 74, 42);
  // The white base goes in before the nose because both share the face layer; swapped, it would
  // cover the nose.
  add(a, {"nosebase", "head", shape::cheeks, -110, 0, 100, 56, WHITE, 0, 0, Z_FACE});
  add(a, {"nose", "head", shape::nose, -110, -20, 34, 24, PINK, 0, 0, Z_FACE});
  return a;
}

animal_art lion() {
  quad q;
  q.name = "lion";
  q.fur = 0xF3C24F;
  q.body = {40, 60, 320, 210};
  q.head = {-130, -60, 200, 185};
  q.ear_l = "hear-1";
  q.ear_r = "hear-2";
  q.ear_w = q.ear_h = 64;
  q.ear_dx = 72;
  q.ear_dy = -80;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {260, -10, 120, 160};
  q.tail_kind = shape::tail_tuft;
  animal_art a = quadruped(q);
  // The mane shares the head's centre and is larger than it, 330 by 310 against 200 by 185, so
  // about 65 pixels show all round. Its layer is behind the head but in front of the body. At
  // their usual layer the ears would be hidden by it, hence the change to 61, between mane at 60
  // and head at 70.
  add(a, {"hair", "head", shape::spiky, -130, -60, 330, 310, 0xD9782D, 0, 16, Z_HAIR});
  // The ears sit on the mane, in front of it.
  for (auto& p : a.pieces)
    if (p.slot == "hear-1" || p.slot == "hear-2") p.z = Z_HAIR + 1;
  eyes(a, "eyes_1", "eyes_2", -130, -80, 70, 40);
  add(a, {"lion-face", "head", shape::snout, -130, -15, 96, 66, 0xFBE3A6, 0, 1, Z_FACE});
  return a;
}

animal_art cat() {
  quad q;
  q.name = "cat";
  q.fur = 0xF2A04E;
  q.body = {40, 60, 300, 200};
  q.head = {-120, -60, 220, 190};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_kind = shape::ear_point;
  q.ear_w = 84;
  q.ear_h = 100;
  q.ear_dx = 66;
  q.ear_dy = -95;
  q.leg_w = 62;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {230, -60, 80, 230};
  q.tail_kind = shape::ellipse;
  q.tail_tilt = 20;
  q.tail_rot = 70;
  animal_art a = quadruped(q);
  add(a, {"cat-body", "body", shape::ellipse, 10, 95, 170, 110, CREAM, 0, 0, Z_BODY_DETAIL});
  // A pale tip for the tail, on the tail's bone and with its tilt of 20 so that both move as one.
  // The tail is 230 long about (230, -60), which puts its end near (269, -168); the patch is
  // centred just short of that.
  add(a, {"cat-tale", "tail", shape::ellipse, 268, -160, 52, 60, CREAM, 20, 0, Z_TAIL});
  add(a, {"cat-face", "head", shape::face_pair, -120, -70, 110, 44, 0x6BB34A, 0, 0, Z_FACE});
  add(a, {"cat-nose", "head", shape::whiskers, -120, -10, 150, 50, PINK, 0, 0, Z_FACE});
  return a;
}

animal_art dog() {
  quad q;
  q.name = "dog";
  q.fur = 0xD9A066;
  q.body = {40, 60, 310, 200};
  q.head = {-120, -60, 210, 200};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_w = 76;
  q.ear_h = 150;
  q.ear_dx = 105;
  q.ear_dy = -20;
  // Negative, so the lower ends of the ears point outwards. With ear_dx at 105, half the head's
  // width, the ears are centred on the sides of the head rather than on top.
  q.ear_tilt = -20;
  q.ear_fill = 0x8A5A35;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tale";
  q.tail = {225, -40, 60, 150};
  q.tail_kind = shape::teardrop;
  q.tail_tilt = 30;
  q.tail_rot = 60;
  animal_art a = quadruped(q);
  // Floppy ears hang in front of the head.
  for (auto& p : a.pieces)
    if (p.slot == "ear-1" || p.slot == "ear-2") p.z = Z_FACE + 1;
  // These two slots hold the dog's eyes, whatever their names suggest. They are placed directly at
  // 40 by 46, and the ears at layer 72 pass in front of them where they overlap.
  add(a, {"ear-dog", "head", shape::eye, -155, -85, 40, 46, WHITE, 0, 0, Z_FACE});
  add(a, {"ear-dog-2", "head", shape::eye, -85, -85, 40, 46, WHITE, 0, 0, Z_FACE});
  add(a, {"dog-nose", "head", shape::snout, -120, -10, 100, 70, CREAM, 0, 2, Z_FACE});
  return a;
}

animal_art pig() {
  quad q;
  q.name = "pig";
  q.fur = 0xF7A9BA;
  q.body = {40, 60, 330, 220};
  q.head = {-125, -50, 220, 190};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_kind = shape::ear_point;
  q.ear_w = 76;
  q.ear_h = 80;
  q.ear_dx = 70;
  q.ear_dy = -92;
  q.ear_tilt = 25;
  q.leg_w = 64;
  q.leg_h = 100;
  q.leg_top = 120;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tale";
  q.tail = {235, 10, 90, 90};
  q.tail_kind = shape::tail_curl;
  animal_art a = quadruped(q);
  const char* feet[4] = {"pig-foot4", "pig-foot2", "pig-foot", "pig-foot3"};  // on leg-1 .. leg-4
  // The hoof is 24 high and centred 12 above the leg's end, so the two finish level: near hooves
  // are centred at 120 + 88 = 208 and reach from 196 to 220, the ground line.
  on_feet(a, q, feet, shape::hoof, q.leg_h - 12, q.leg_w, 24, 0x9B5B6B, 0);
  eyes(a, "eye", "eye2", -125, -85, 80, 38);
  add(a, {"nose", "head", shape::snout, -125, -20, 96, 64, 0xF58CA6, 0, 0, Z_FACE});
  add(a, {"mounth1", "head", shape::smile, -125, 30, 70, 26, INK, 0, 0, Z_FACE});
  return a;
}

animal_art lamb() {
  quad q;
  q.name = "lamb";
  q.fur = 0xF7F2E6;
  q.body = {40, 40, 340, 240};
  q.head = {-140, -60, 170, 170};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_w = 100;
  q.ear_h = 50;
  q.ear_dx = 100;
  q.ear_dy = -40;
  q.ear_tilt = 20;
  q.ear_fill = 0x8C7B74;
  q.leg_w = 54;
  q.leg_h = 110;
  q.leg_top = 120;
  q.leg_fill = 0x8C7B74;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "lamb-tail";  // our own slot: the lamb's tail is no part to colour
  q.tail = {215, 0, 70, 60};
  q.tail_kind = shape::cloud;
  animal_art a = quadruped(q);
  // quadruped() draws the body as a plain ellipse in the fur colour, so the wool outline and the
  // darker face are set on the finished pieces. The comma keeps both body changes under the one
  // condition; splitting it into two statements without braces would give every piece the
  // parameter 11.
  for (auto& p : a.pieces) {
    if (p.slot == "body") p.kind = shape::cloud, p.p = 11;
    if (p.slot == "head") p.fill = 0xD9CFC8;
  }
  // The tuft spans y -175 to -105 and the head's top is at -145, so it straddles the edge like a
  // cap. It lies in the face layer to stay in front of the head.
  add(a, {"lamb-wool", "head", shape::cloud, -140, -140, 130, 70, 0xF7F2E6, 0, 5, Z_FACE});
  const char* feet[4] = {"foot-lamp", "foot-lamp3", "foot-lamp2", "foot-lamp4"};  // on leg-1 .. leg-4
  on_feet(a, q, feet, shape::hoof, q.leg_h - 12, q.leg_w, 24, 0x4A3B38, 0);
  eyes(a, "eye", "eye2", -140, -70, 64, 36);
  add(a, {"nose", "head", shape::nose, -140, -20, 36, 24, 0x6A4A48, 0, 0, Z_FACE});
  add(a, {"mouth1", "head", shape::smile, -140, 5, 50, 20, INK, 0, 0, Z_FACE});
  return a;
}

animal_art fox() {
  quad q;
  q.name = "fox";
  q.fur = 0xEE7A31;
  q.body = {40, 60, 310, 190};
  q.head = {-120, -55, 210, 180};
  q.ear_l = "ear-1";
  q.ear_r = "ear-2";
  q.ear_kind = shape::ear_point;
  q.ear_w = 84;
  q.ear_h = 120;
  q.ear_dx = 64;
  q.ear_dy = -110;
  q.ear_tilt = 12;
  q.leg_w = 58;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {265, -30, 120, 260};
  q.tail_kind = shape::teardrop;
  q.tail_tilt = 35;
  q.tail_rot = 55;
  animal_art a = quadruped(q);
  add(a, {"shell_face", "head", shape::cheeks, -120, 0, 170, 80, WHITE, 0, 0, Z_FACE});
  add(a, {"Nose_mouth1", "head", shape::nose, -120, -5, 36, 26, INK, 0, 0, Z_FACE});
  eyes(a, "eye1", "eye2", -120, -75, 70, 40);
  const char* socks[4] = {"shell_foot4", "shell_foot", "shell_foot2", "shell_foot3"};  // on leg-1 .. leg-4
  // Socks are taller than hooves, 36 pixels, so their centre is half of that, 18, above the leg's
  // end. Keep the offset at half the height to leave the bottoms level.
  on_feet(a, q, socks, shape::hoof, q.leg_h - 18, q.leg_w, 36, 0x4A3338, 0);
  // The white tail tip shares the tail's bone, tilt and layer, and covers the tail because it is
  // added later. Its centre was set from the tail's box, so a change to q.tail or q.tail_tilt
  // means moving it too.
  add(a, {"shell_end_part", "tail", shape::ellipse, 322, -138, 62, 70, WHITE, 35, 0, Z_TAIL});
  return a;
}

animal_art rhinoceros() {
  quad q;
  q.name = "rhinoceros";
  q.fur = 0x9EA8B4;
  q.body = {60, 40, 420, 260};
  q.head = {-200, -20, 250, 200};
  q.ear_l = "hear-1";
  q.ear_r = "hear-2";
  q.ear_kind = shape::ear_point;
  q.ear_w = 70;
  q.ear_h = 90;
  q.ear_dx = 80;
  q.ear_dy = -95;
  q.ear_tilt = 25;
  q.leg_w = 90;
  q.leg_h = 130;
  q.leg_top = 120;
  // The 420 wide body needs its legs further apart than the defaults. Legs 90 wide with 60 between
  // near and far leave only a strip of each far leg in view.
  q.leg_x[0] = -100; q.leg_x[1] = -40; q.leg_x[2] = 170; q.leg_x[3] = 230;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {300, 50, 110, 130};
  q.tail_kind = shape::tail_tuft;
  animal_art a = quadruped(q);
  // The top layer keeps the horn in front of the whole head, including the face pieces. It hangs
  // on the head bone and so follows a nod.
  add(a, {"horn", "head", shape::horn, -270, -120, 100, 150, 0xF1E8D2, 0, 0, Z_TOP});
  add(a, {"eyes", "head", shape::face_pair, -190, -50, 120, 36, 0x3A2E39, 0, 0, Z_FACE});
  add(a, {"mouth", "head", shape::smile, -230, 40, 90, 30, INK, 0, 0, Z_FACE});
  return a;
}

animal_art zebra() {
  quad q;
  q.name = "zebra";
  q.fur = 0xFAFAFA;
  q.body = {60, 30, 400, 230};
  q.head = {-200, -110, 170, 250};
  q.ear_l = "hear-1";
  q.ear_r = "hear-2";
  q.ear_kind = shape::ear_point;
  q.ear_w = 56;
  q.ear_h = 100;
  q.ear_dx = 55;
  q.ear_dy = -130;
  q.ear_tilt = 18;
  q.leg_w = 60;
  q.leg_h = 170;
  q.leg_top = 100;
  q.leg_x[0] = -80; q.leg_x[1] = -30; q.leg_x[2] = 170; q.leg_x[3] = 220;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tail";
  q.tail = {300, 40, 100, 150};
  q.tail_kind = shape::tail_tuft;
  animal_art a = quadruped(q);
  // The mane's layer puts it behind the head and in front of the body, and the negative tilt turns
  // it counter-clockwise, along the neck side of the long head.
  add(a, {"mane", "head", shape::zigzag, -120, -120, 120, 240, 0x3B3B45, -35, 7, Z_HAIR});
  // The stripes reuse the body's box exactly, (60, 30) and 400 by 230, so any change to q.body has
  // to be repeated here. The leg stripes below take their size from q instead and follow by
  // themselves.
  add(a, {"shell_body", "body", shape::stripes, 60, 30, 400, 230, 0x2F2F38, 0, 7, Z_BODY_DETAIL});
  // The face stripes cover the upper head only, y -225 to -95. The muzzle and eyes are added
  // afterwards in the same layer so that they stay on top.
  add(a, {"shell_face", "head", shape::stripes, -200, -160, 170, 130, 0x2F2F38, 0, 3, Z_FACE});
  add(a, {"mouth", "head", shape::snout, -200, 0, 130, 80, 0x8E8E9A, 0, 2, Z_FACE});
  add(a, {"nose", "head", shape::smile, -200, 25, 60, 20, INK, 0, 0, Z_FACE});
  eyes(a, "eye1", "eye2", -200, -100, 80, 40);
  const char* st[4] = {"shell_leg3", "shell_leg4", "shell_leg", "shell_leg2"};  // on leg-1 .. leg-4
  on_feet(a, q, st, shape::leg_stripes, q.leg_h / 2, q.leg_w, q.leg_h, 0x2F2F38, 4);
  return a;
}

animal_art elephant() {
  quad q;
  q.name = "elephant";
  q.fur = 0x93AECF;
  q.body = {70, 30, 420, 270};
  q.head = {-170, -60, 240, 230};
  q.ear_l = "uho-1";
  q.ear_r = "uho-2";
  q.ear_w = 170;
  q.ear_h = 210;
  q.ear_dx = 120;
  q.ear_dy = -10;
  q.ear_tilt = 10;
  q.leg_w = 96;
  q.leg_h = 130;
  q.leg_top = 130;
  q.leg_x[0] = -80; q.leg_x[1] = -20; q.leg_x[2] = 180; q.leg_x[3] = 240;
  q.legs[0] = "leg-1"; q.legs[1] = "leg-2"; q.legs[2] = "leg-3"; q.legs[3] = "leg-4";
  q.tail_slot = "tale";
  q.tail = {310, 40, 90, 120};
  q.tail_kind = shape::tail_tuft;
  animal_art a = quadruped(q);
  // The trunk gets a bone of its own under the head, so it can swing while still following the
  // head. It is added after its parent, the order kept by the other bone lists here. Its pivot at
  // y 0 is near the top of the art, which reaches from -20 to 200.
  a.bones.push_back({"trunk", "head", -170, 0, 0});
  add(a, {"hobot", "trunk", shape::trunk, -200, 90, 140, 220, 0x93AECF, 0, 0, Z_FACE + 2});
  eyes(a, "eye1", "eye2", -170, -90, 90, 40);
  // One layer above the trunk, which is itself above the eyes and cheeks, so the trunk cannot hide
  // the smile.
  add(a, {"smile", "head", shape::smile, -95, 25, 70, 26, INK, -20, 0, Z_FACE + 3});
  add(a, {"elephant-cheeks", "head", shape::blush, -170, -35, 220, 34, 0xF6B5C7, 0, 0, Z_FACE});
  return a;
}

animal_art hippo() {
  quad q;
  q.name = "hippo";
  q.fur = 0xA78FC6;
  q.body = {60, 40, 400, 250};
  q.head = {-170, -80, 230, 190};
  q.ear_l = "ear1";
  q.ear_r = "ear2";
  q.ear_w = 60;
  q.ear_h = 70;
  q.ear_dx = 70;
  q.ear_dy = -85;
  q.leg_w = 90;
  q.leg_h = 110;
  q.leg_top = 130;
  q.leg_x[0] = -80; q.leg_x[1] = -20; q.leg_x[2] = 170; q.leg_x[3] = 230;
  q.legs[0] = "leg1"; q.legs[1] = "leg2"; q.legs[2] = "leg3"; q.legs[3] = "leg4";
  q.tail_slot = "tail";
  q.tail = {290, 20, 80, 70};
  q.tail_kind = shape::teardrop;
  q.tail_tilt = 70;
  animal_art a = quadruped(q);
  // The muzzle is wider than the head, 250 against 230, and hangs 70 pixels below it. Tongue and
  // nostrils lie one layer higher to show on it; the eyes stay clear above, ending at -110 where
  // the muzzle starts at -65.
  add(a, {"mouth", "head", shape::ellipse, -180, 10, 250, 150, 0xBCA6D8, 0, 0, Z_FACE});
  add(a, {"tongue", "head", shape::smile, -180, 50, 110, 36, 0xE86A8A, 0, 0, Z_FACE + 1});
  add(a, {"nose", "head", shape::face_pair, -180, -20, 110, 26, 0x6E5A8A, 0, 0, Z_FACE + 1});
  eyes(a, "eye1", "eye2", -170, -130, 80, 40);
  add(a, {"ear2_pink2", "ear_l", shape::ellipse, -240, -165, 30, 36, PINK, 0, 0, Z_EAR});
  add(a, {"ear2_pink", "ear_r", shape::ellipse, -100, -165, 30, 36, PINK, 0, 0, Z_EAR});
  const char* soles[4] = {"leg1_pink", "leg1_pink3", "leg1_pink4", "leg1_pink2"};  // on leg1 .. leg4
  // Narrower than the leg at four fifths of its width, and 20 high on a 12 pixel offset, so a
  // strip of 2 pixels of leg remains beneath.
  on_feet(a, q, soles, shape::hoof, q.leg_h - 12, q.leg_w * 0.8, 20, 0xE7A3C0, 0);
  return a;
}

// Built by hand, since the seal has no legs for quadruped() to place. The body piece also forms
// the head: the head bone carries just the eyes and whiskers, so turning it moves the face over a
// still body.
animal_art seal() {
  animal_art a;
  a.name = "seal";
  a.bones = {{"main", "", 0, 0, 0},   {"body", "main", 20, 40, 0},      {"head", "body", -140, -30, 0},
             {"arm_l", "body", -60, 90, -30}, {"arm_r", "body", 0, 80, -30}, {"tail", "body", 200, 90, 0}};
  add(a, {"body", "body", shape::teardrop, 10, 20, 260, 480, 0x7FA0BE, -75, 0.2, Z_BODY});
  // The flippers tilt 30 clockwise and their bones are set to -30 counter-clockwise, the same lean
  // in both conventions. The right one goes behind the body and the left in front.
  add(a, {"flipper-2", "arm_r", shape::teardrop, 20, 130, 70, 140, 0x6B8CAA, 30, 0, Z_FAR_LEG});
  add(a, {"flipper-1", "arm_l", shape::teardrop, -50, 140, 80, 150, 0x7FA0BE, 30, 0, Z_NEAR_LEG});
  add(a, {"tail", "tail", shape::fin, 245, 95, 130, 110, 0x7FA0BE, 0, 0, Z_TAIL});
  eyes(a, "eye1", "eye2", -150, -40, 64, 38, "head");
  add(a, {"mouth_nose_1", "head", shape::whiskers, -195, 5, 120, 50, 0x3A2E39, 0, 0, Z_FACE});
  a.ground = 190;
  a.width = 480;
  return a;
}

// Seen from the front, so the wings, feet and eyes mirror about x 0. As with the seal, no separate
// head piece exists; the face pieces ride on the head bone over the single body ellipse.
animal_art pinguin() {
  animal_art a;
  a.name = "pinguin";
  a.bones = {{"main", "", 0, 0, 0},         {"body", "main", 0, 60, 0},          {"head", "body", 0, -80, 0},
             {"arm_l", "body", -130, -50, -15}, {"arm_r", "body", 130, -50, 15},   {"leg_fl", "body", -60, 180, 0},
             {"leg_fr", "body", 60, 180, 0},     {"tail", "body", 90, 160, -30}};
  add(a, {"pinguin-tail", "tail", shape::teardrop, 120, 175, 50, 80, 0x2C3E50, 120, 0, Z_TAIL - 1});
  add(a, {"body", "body", shape::ellipse, 0, 0, 300, 420, 0x34495E, 0, 0, Z_BODY});
  add(a, {"pinguin-body", "body", shape::ellipse, 0, 45, 210, 310, WHITE, 0, 0, Z_BODY_DETAIL});
  add(a, {"wing-1", "arm_l", shape::teardrop, -160, 20, 80, 220, 0x34495E, -15, 0, Z_EAR});
  add(a, {"wing-2", "arm_r", shape::teardrop, 160, 20, 80, 220, 0x2C3E50, 15, 0, Z_EAR});
  // The feet use the tail layer to slip behind the body, which ends at y 210 and covers their
  // upper part. They reach 235, the ground value below, and the tail is one layer further back so
  // the feet cover it.
  add(a, {"foot-1", "leg_fl", shape::ellipse, -60, 210, 120, 50, 0xF5A623, 0, 0, Z_TAIL});
  add(a, {"foot-2", "leg_fr", shape::ellipse, 60, 210, 120, 50, 0xF5A623, 0, 0, Z_TAIL});
  add(a, {"face_1", "head", shape::eye, -45, -120, 40, 48, WHITE, 0, 0, Z_FACE});
  add(a, {"face_2", "head", shape::eye, 45, -120, 40, 48, WHITE, 0, 0, Z_FACE});
  add(a, {"face_3", "head", shape::beak, 0, -75, 70, 44, 0xF5A623, 0, 0, Z_FACE + 1});
  add(a, {"face_4", "head", shape::ellipse, -80, -70, 40, 24, PINK, 0, 0, Z_FACE});
  add(a, {"face_5", "head", shape::ellipse, 80, -70, 40, 24, PINK, 0, 0, Z_FACE});
  a.ground = 235;
  a.width = 320;
  return a;
}

// The shell is the body and the flippers hang on the leg bones, so the usual leg bone names still
// apply. Far flippers sit 10 pixels higher in a colour written out by hand, not taken from
// darker().
animal_art turtle() {
  animal_art a;
  a.name = "turtle";
  a.bones = {{"main", "", 0, 0, 0},          {"body", "main", 30, 20, 0},       {"head", "body", -160, 40, 0},
             {"leg_fl", "body", -110, 80, 0}, {"leg_fr", "body", -60, 70, 0},   {"leg_bl", "body", 140, 80, 0},
             {"leg_br", "body", 190, 70, 0},  {"tail", "body", 210, 60, -20}};
  add(a, {"shell", "body", shape::shell, 30, -10, 400, 250, 0x5FAF5A, 0, 0, Z_BODY});
  add(a, {"head", "head", shape::ellipse, -235, 10, 160, 130, 0xA9D86E, 0, 0, Z_HEAD});
  add(a, {"flipper-1", "leg_fl", shape::teardrop, -120, 140, 80, 130, 0xA9D86E, 20, 0, Z_NEAR_LEG});
  add(a, {"flipper-3", "leg_fr", shape::teardrop, -60, 130, 80, 130, 0x91C25C, 20, 0, Z_FAR_LEG});
  add(a, {"flipper-2", "leg_bl", shape::teardrop, 140, 140, 80, 130, 0xA9D86E, -20, 0, Z_NEAR_LEG});
  add(a, {"flipper-4", "leg_br", shape::teardrop, 200, 130, 80, 130, 0x91C25C, -20, 0, Z_FAR_LEG});
  add(a, {"tail", "tail", shape::teardrop, 250, 80, 60, 90, 0xA9D86E, 100, 0, Z_TAIL});
  eyes(a, "eye1", "eye2", -250, -15, 60, 36);
  add(a, {"smile", "head", shape::smile, -255, 35, 70, 26, INK, 0, 0, Z_FACE});
  a.ground = 200;
  a.width = 460;
  return a;
}

// A side view facing left, with one eye and one wing. The wing lies in the body detail layer, in
// front of the body but behind the near foot and the head.
animal_art pelican() {
  animal_art a;
  a.name = "pelican";
  a.bones = {{"main", "", 0, 0, 0},         {"body", "main", 40, 40, 0},        {"head", "body", -40, -80, 0},
             {"arm_l", "body", 20, -10, -10}, {"leg_fl", "body", 0, 140, 0},      {"leg_fr", "body", 90, 140, 0},
             {"tail", "body", 190, 30, 0}};
  add(a, {"body", "body", shape::ellipse, 50, 40, 330, 250, 0xF2F2F2, 0, 0, Z_BODY});
  add(a, {"face", "head", shape::ellipse, -60, -120, 150, 150, WHITE, 0, 0, Z_HEAD});
  add(a, {"pelican-eye", "head", shape::eye, -70, -140, 36, 42, WHITE, 0, 0, Z_FACE});
  add(a, {"beak", "head", shape::pouch_beak, -210, -80, 240, 130, 0xF7B73D, 0, 0, Z_FACE + 1});
  add(a, {"mouth", "head", shape::smile, -215, -110, 170, 20, 0xB7752A, 0, 0, Z_FACE + 2});
  add(a, {"wing", "arm_l", shape::teardrop, 90, 20, 130, 250, 0xDCDCE4, 80, 0, Z_BODY_DETAIL});
  // The fins are turned upside down by the 180 degree tilt, which leaves their boxes in place. The
  // near one therefore ends at 200 + 50 = 250, the ground line, and the far one 5 pixels higher.
  add(a, {"foot", "leg_fl", shape::fin, 0, 200, 100, 100, 0xF39C32, 180, 0, Z_NEAR_LEG});
  add(a, {"foot2", "leg_fr", shape::fin, 90, 195, 100, 100, 0xE08A28, 180, 0, Z_FAR_LEG});
  add(a, {"tail", "tail", shape::teardrop, 230, 10, 90, 140, 0xDCDCE4, 70, 0, Z_TAIL});
  a.ground = 250;
  a.width = 360;
  return a;
}

animal_art hedgehog() {
  animal_art a;
  a.name = "hedgehog";
  a.bones = {{"main", "", 0, 0, 0},        {"body", "main", 40, 40, 0},       {"head", "body", -110, 60, 0},
             {"leg_fl", "body", -60, 120, 0}, {"leg_fr", "body", -10, 110, 0}, {"leg_bl", "body", 120, 120, 0},
             {"leg_br", "body", 170, 110, 0},  {"tail", "body", 250, 60, 0}};
  add(a, {"hedgehog-tail", "tail", shape::teardrop, 262, 70, 40, 60, 0x8A5A3C, 110, 0, Z_TAIL});
  add(a, {"igolki", "body", shape::quills, 50, 0, 420, 300, 0x8A5A3C, 0, 18, Z_BODY});
  add(a, {"head", "head", shape::teardrop, -160, 60, 170, 230, 0xF1D2A6, -95, 0, Z_HEAD});
  add(a, {"face_1", "head", shape::eye, -150, 30, 38, 44, WHITE, 0, 0, Z_FACE});
  add(a, {"face_2", "head", shape::nose, -262, 60, 40, 32, INK, 0, 0, Z_FACE});
  add(a, {"face_3", "head", shape::ellipse, -120, 90, 44, 26, PINK, 0, 0, Z_FACE});
  // Three parallel lists, matched by index. The x values repeat those of the leg bones above and
  // must change with them, or a leg turns about a point beside itself.
  const char* legs[4] = {"leg-1", "leg-2", "leg-3", "leg-4"};
  const double xs[4] = {-60, -10, 120, 170};
  const char* bones[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};
  for (int i = 0; i < 4; ++i) {
    const bool near = i % 2 == 0;
    // Near legs span y 115 to 205, down to the ground, and far ones end 10 higher. The u suffixes
    // and decimal points matter: these choices are made at run time, and plain int values would be
    // a narrowing conversion inside the braces, which does not compile.
    add(a, {legs[i], bones[i], shape::leg, xs[i], near ? 160.0 : 150.0, 60, 90, near ? 0xD9B68Au : 0xC4A47Cu, 0, 0,
            near ? Z_NEAR_LEG : Z_FAR_LEG});
  }
  a.ground = 205;
  a.width = 420;
  return a;
}

}  // namespace

// Looks up a finished animal by the name set in its function. The returned reference stays valid
// until the program ends, and an unknown name throws std::out_of_range.
const animal_art& art_of(const std::string& name) {
  // The table is built once, on the first call, and is not changed afterwards. Names must differ:
  // emplace keeps the first entry for a name and ignores later ones. A new animal has to be added
  // to this list to be found.
  static const std::map<std::string, animal_art> all = [] {
    std::map<std::string, animal_art> m;
    for (animal_art a : {bear(), rabbit(), lion(), cat(), dog(), pig(), lamb(), fox(), rhinoceros(), zebra(),
                         elephant(), hippo(), seal(), pinguin(), turtle(), pelican(), hedgehog()})
      m.emplace(a.name, std::move(a));
    return m;
  }();
  return all.at(name);
}

}  // namespace assetgen::animals
