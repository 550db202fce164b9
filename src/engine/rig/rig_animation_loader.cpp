// Reading the animations of a skeleton JSON file: every timeline kind of the format, with curves and defaults,
// validated against the bones, slots, skins and constraints already read.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/rig/rig_json_reader.hpp"

namespace engine::rig_json {
namespace {


// Reads the curve for the span from this key to the next. Whatever the input, it returns a usable
// curve, so callers can push one per key and keep curves parallel to times.
rig_curve read_curve(reader& r, const json& key, const std::string& where) {
  const json* c = member(key, "curve");
  if (!c) return rig_curve::linear();
  if (c->is_string()) {
    if (c->get<std::string>() == "stepped") return rig_curve::stepped();
    if (c->get<std::string>() != "linear") r.warn(str(where, ": unknown curve ", describe(*c)));
    return rig_curve::linear();
  }
  // A numeric "curve" is the first of four control values, and the others sit beside it as c2, c3
  // and c4. Left out, they default to 0, 1 and 1, so a key with only "curve": 0.25 becomes
  // bezier(0.25, 0, 1, 1).
  if (c->is_number()) {
    return rig_curve::bezier(r.num(key, "curve", 0, where), r.num(key, "c2", 0, where), r.num(key, "c3", 1, where),
                             r.num(key, "c4", 1, where));
  }
  // Older exports write the four control values as an array.
  std::vector<float> v;
  // An array of any other length falls through to the warning and plays as linear.
  if (read_float_array(c, v) && v.size() == 4) return rig_curve::bezier(v[0], v[1], v[2], v[3]);
  r.warn(str(where, ": unreadable curve ", describe(*c)));
  return rig_curve::linear();
}

// Key times: clamped to >= 0 and kept in order, since the player searches them.
double key_time(reader& r, const json& key, double previous, const std::string& where) {
  // A key without a time is at 0.
  double t = std::max(0.0, r.num(key, "time", 0, where));
  // A key at 1.2 s after one at 1.5 s is moved to 1.5 s rather than dropped, so the arrays
  // parallel to times stay complete. Equal times pass without a warning.
  if (t < previous) {
    r.warn(str(where, ": key at ", t, " s comes after one at ", previous, " s"));
    t = previous;
  }
  return t;
}

// Bone, slot colour and constraint timelines: each key gives `names.size()` numbers with these defaults.
bool read_value_timeline(reader& r, const json& keys, rig_timeline& tl, const std::vector<const char*>& names,
                         const std::vector<double>& defaults, const std::string& where) {
  // Returning false makes the caller drop the timeline, so none is stored without keys. The size
  // limit bounds what one file can make the loader allocate here.
  if (!keys.is_array() || keys.empty() || keys.size() > MAX_ITEMS) {
    r.warn(str(where, ": no keys"));
    return false;
  }
  // The player uses stride to find a key's numbers in the flat array, so it must equal the count
  // pushed per key below.
  tl.stride = static_cast<int>(names.size());
  double prev = 0;
  for (const json& k : keys) {
    // prev carries the corrected time forward, not the one in the file, so one late key cannot let
    // the following ones slip out of order.
    prev = key_time(r, k, prev, where);
    tl.times.push_back(prev);
    // Components are interleaved key by key: translate keys (1, 2) and (3, 4) are stored as 1, 2,
    // 3, 4. names and defaults must have the same length.
    for (size_t i = 0; i < names.size(); ++i) tl.values.push_back(r.num(k, names[i], defaults[i], where));
    tl.curves.push_back(read_curve(r, k, where));
  }
  return true;
}

// Stores colours in the same flat layout as read_value_timeline(): r, g, b, a per key, followed by
// the dark r, g, b when two is set. The player reads the channels by these positions.
bool read_color_timeline(reader& r, const json& keys, rig_timeline& tl, bool two, const std::string& where) {
  if (!keys.is_array() || keys.empty() || keys.size() > MAX_ITEMS) {
    r.warn(str(where, ": no keys"));
    return false;
  }
  tl.stride = two ? 7 : 4;
  double prev = 0;
  for (const json& k : keys) {
    prev = key_time(r, k, prev, where);
    tl.times.push_back(prev);
    const rig_color light = r.color(k, two ? "light" : "color", {}, where);
    tl.values.insert(tl.values.end(), {light.r, light.g, light.b, light.a});
    if (two) {
      const rig_color dark = r.color(k, "dark", {0, 0, 0, 1}, where);
      // The dark alpha is not stored, which is why the stride is 7 and not 8; the player sets it
      // to 1.
      tl.values.insert(tl.values.end(), {dark.r, dark.g, dark.b});
    }
    tl.curves.push_back(read_curve(r, k, where));
  }
  return true;
}

// Turns each known bone's timelines into separate rig_timeline entries. An unknown bone or type
// costs only itself: it is logged and skipped, and the rest of the animation still loads.
void read_bone_timelines(reader& r, const json& bones, const rig_data& d, rig_animation& anim) {
  if (!bones.is_object()) return;
  for (auto& [bone_name, timelines] : bones.items()) {
    const int bone = d.find_bone(bone_name);
    if (bone < 0) {
      r.warn(str("animation ", anim.name, ": unknown bone \"", bone_name, "\""));
      continue;
    }
    if (!timelines.is_object()) continue;
    for (auto& [type, keys] : timelines.items()) {
      const std::string where = str("animation ", anim.name, ", bone ", bone_name, ", ", type);
      rig_timeline tl;
      tl.target = bone;
      // Stays false for an unknown type or unusable keys, so a half-filled timeline is not stored.
      bool ok = false;
      if (type == "rotate") {
        tl.type = rig_timeline_type::rotate;
        ok = read_value_timeline(r, keys, tl, {"angle"}, {0}, where);
      } else if (type == "translate") {
        tl.type = rig_timeline_type::translate;
        ok = read_value_timeline(r, keys, tl, {"x", "y"}, {0, 0}, where);
      } else if (type == "scale") {
        tl.type = rig_timeline_type::scale;
        // Scale defaults to 1 because the player multiplies it into the setup scale. The other
        // bone timelines are added to the setup values, so their neutral default is 0.
        ok = read_value_timeline(r, keys, tl, {"x", "y"}, {1, 1}, where);
      } else if (type == "shear") {
        tl.type = rig_timeline_type::shear;
        ok = read_value_timeline(r, keys, tl, {"x", "y"}, {0, 0}, where);
      } else {
        r.warn(str(where, ": unknown bone timeline"));
      }
      if (ok) anim.timelines.push_back(std::move(tl));
    }
  }
}

void read_slot_timelines(reader& r, const json& slots, const rig_data& d, rig_animation& anim) {
  if (!slots.is_object()) return;
  for (auto& [slot_name, timelines] : slots.items()) {
    const int slot = d.find_slot(slot_name);
    if (slot < 0) {
      r.warn(str("animation ", anim.name, ": unknown slot \"", slot_name, "\""));
      continue;
    }
    if (!timelines.is_object()) continue;
    for (auto& [type, keys] : timelines.items()) {
      const std::string where = str("animation ", anim.name, ", slot ", slot_name, ", ", type);
      rig_timeline tl;
      tl.target = slot;
      bool ok = false;
      if (type == "attachment") {
        tl.type = rig_timeline_type::attachment;
        // Attachment keys switch without blending, so they carry no values or curves, only one
        // name per time.
        if (keys.is_array() && !keys.empty() && keys.size() <= MAX_ITEMS) {
          double prev = 0;
          for (const json& k : keys) {
            prev = key_time(r, k, prev, where);
            tl.times.push_back(prev);
            const json* n = member(k, "name");
            // A missing, null or non-string name becomes nullopt, the deliberate way to empty a
            // slot. It is kept apart from a name that exists nowhere, which is worth a warning.
            tl.names.push_back(n && n->is_string() ? std::optional<std::string>(n->get<std::string>()) : std::nullopt);
            // A key naming nothing shows an empty slot; say so once here rather than at every loop.
            if (tl.names.back()) {
              bool found = false;
              // Looks through all skins because the skin worn at playback is not known while
              // loading. The key is kept even when nothing is found, since names must stay
              // parallel to times.
              for (const rig_skin& skin : d.skins) found = found || skin.find(slot, *tl.names.back()) != nullptr;
              if (!found)
                r.warn(str(where, ": key at ", prev, " s names attachment \"", *tl.names.back(), "\" (missing)"));
            }
          }
          ok = true;
        }
      } else if (type == "color") {
        tl.type = rig_timeline_type::color;
        ok = read_color_timeline(r, keys, tl, false, where);
      } else if (type == "twoColor") {
        tl.type = rig_timeline_type::two_color;
        ok = read_color_timeline(r, keys, tl, true, where);
      } else {
        r.warn(str(where, ": unknown slot timeline"));
      }
      if (ok) anim.timelines.push_back(std::move(tl));
    }
  }
}

// Resolves constraints by name to their index in d, which the player uses for both the shared data
// and the instance's own copy. It takes the whole animation object because the three kinds sit
// under separate members of it.
void read_constraint_timelines(reader& r, const json& anim_json, const rig_data& d, rig_animation& anim) {
  if (const json* ik = member(anim_json, "ik"); ik && ik->is_object()) {
    for (auto& [name, keys] : ik->items()) {
      const std::string where = str("animation ", anim.name, ", ik ", name);
      // The init-capture gives the lambda an ordinary reference, as structured bindings could not
      // be captured directly before C++20.
      auto it = std::find_if(d.ik.begin(), d.ik.end(), [&name = name](const rig_ik_data& k) { return k.name == name; });
      if (it == d.ik.end()) {
        r.warn(str(where, ": unknown constraint"));
        continue;
      }
      rig_timeline tl;
      tl.type = rig_timeline_type::ik;
      tl.target = static_cast<int>(it - d.ik.begin());
      // This call also establishes that keys is a non-empty array, so it has to come before the
      // loop over the flags.
      if (!read_value_timeline(r, keys, tl, {"mix", "softness"}, {1, 0}, where)) continue;
      // A second pass adds one flag triple per key, parallel to times. The flags are kept out of
      // values because they are not interpolated.
      for (const json& k : keys)
        tl.ik_flags.push_back({r.flag(k, "bendPositive", true), r.flag(k, "compress", false),
                               r.flag(k, "stretch", false)});
      anim.timelines.push_back(std::move(tl));
    }
  }
  if (const json* tc = member(anim_json, "transform"); tc && tc->is_object()) {
    for (auto& [name, keys] : tc->items()) {
      const std::string where = str("animation ", anim.name, ", transform ", name);
      auto it = std::find_if(d.transforms.begin(), d.transforms.end(),
                             [&name = name](const rig_transform_constraint_data& t) { return t.name == name; });
      if (it == d.transforms.end()) {
        r.warn(str(where, ": unknown constraint"));
        continue;
      }
      rig_timeline tl;
      tl.type = rig_timeline_type::transform;
      tl.target = static_cast<int>(it - d.transforms.begin());
      if (read_value_timeline(r, keys, tl, {"rotateMix", "translateMix", "scaleMix", "shearMix"}, {1, 1, 1, 1}, where))
        anim.timelines.push_back(std::move(tl));
    }
  }
  // Path constraints nest one level deeper than the other two: name, then timeline type, then
  // keys. One constraint can therefore yield up to three timelines of different types.
  if (const json* pc = member(anim_json, "path"); pc && pc->is_object()) {
    for (auto& [name, timelines] : pc->items()) {
      auto it = std::find_if(d.paths.begin(), d.paths.end(),
                             [&name = name](const rig_path_constraint_data& p) { return p.name == name; });
      if (it == d.paths.end() || !timelines.is_object()) {
        r.warn(str("animation ", anim.name, ", path ", name, ": unknown constraint"));
        continue;
      }
      for (auto& [type, keys] : timelines.items()) {
        const std::string where = str("animation ", anim.name, ", path ", name, ", ", type);
        rig_timeline tl;
        tl.target = static_cast<int>(it - d.paths.begin());
        bool ok = false;
        if (type == "position") {
          tl.type = rig_timeline_type::path_position;
          ok = read_value_timeline(r, keys, tl, {"position"}, {0}, where);
        } else if (type == "spacing") {
          tl.type = rig_timeline_type::path_spacing;
          ok = read_value_timeline(r, keys, tl, {"spacing"}, {0}, where);
        } else if (type == "mix") {
          tl.type = rig_timeline_type::path_mix;
          // One timeline holds both mixes with stride 2, rotation first, matching the component
          // numbers the player asks for.
          ok = read_value_timeline(r, keys, tl, {"rotateMix", "translateMix"}, {1, 1}, where);
        } else {
          r.warn(str(where, ": unknown path timeline"));
        }
        if (ok) anim.timelines.push_back(std::move(tl));
      }
    }
  }
}

// Walks skin, slot and attachment name down to the key list. The skin matters because the same
// attachment name can stand for a different mesh in each skin.
void read_deform_timelines(reader& r, const json& deform, const rig_data& d, rig_animation& anim) {
  if (!deform.is_object()) return;
  for (auto& [skin_name, slots] : deform.items()) {
    const int skin = d.find_skin(skin_name);
    if (skin < 0 || !slots.is_object()) {
      r.warn(str("animation ", anim.name, ": deform names unknown skin \"", skin_name, "\""));
      continue;
    }
    for (auto& [slot_name, atts] : slots.items()) {
      const int slot = d.find_slot(slot_name);
      if (slot < 0 || !atts.is_object()) continue;
      for (auto& [att_name, keys] : atts.items()) {
        const std::string where = str("animation ", anim.name, ", deform ", slot_name, "/", att_name);
        const rig_attachment* a = d.skins[skin].find(slot, att_name);
        // An attachment without vertices has nothing to deform, so keys for it are refused like
        // those for a missing one.
        if (!a || a->vertices.empty() || !keys.is_array() || keys.empty() || keys.size() > MAX_ITEMS) {
          r.warn(str(where, ": no such mesh or no keys"));
          continue;
        }
        rig_timeline tl;
        tl.type = rig_timeline_type::deform;
        tl.target = slot;
        // A plain pointer into the skin's attachment, which the player compares with deform_source
        // to recognise the mesh. It relies on that attachment staying alive and in place as long
        // as the timeline does.
        tl.attachment = a;
        const size_t len = a->deform_length();
        double prev = 0;
        for (const json& k : keys) {
          prev = key_time(r, k, prev, where);
          tl.times.push_back(prev);
          tl.curves.push_back(read_curve(r, k, where));
          // Each key is expanded to the full length, with zeros where the file gives nothing. A
          // key without "vertices" thus means the undeformed mesh, and neighbouring keys can be
          // blended index by index.
          std::vector<float> offsets(len, 0.0f);
          std::vector<float> given;
          if (read_float_array(member(k, "vertices"), given)) {
            const double start = r.num(k, "offset", 0, where);
            // The offset is the index of the first value given: with length 8, offset 2 and three
            // values, entries 2 to 4 are filled. A negative offset counts as 0.
            const size_t at = start > 0 ? static_cast<size_t>(start) : 0;
            // Values beyond the mesh are cut off and reported below, while those that fit are
            // still used.
            for (size_t i = 0; i < given.size() && at + i < len; ++i) offsets[at + i] = given[i];
            if (at + given.size() > len) r.warn(str(where, ": key has more vertex values than the mesh"));
          }
          tl.deforms.push_back(std::move(offsets));
        }
        anim.timelines.push_back(std::move(tl));
      }
    }
  }
}

// Converts the file's sparse slot shifts into a full order per key, where order[position] is the
// slot drawn there. The player can then copy it without further checks.
void read_draw_order(reader& r, const json& keys, const rig_data& d, rig_animation& anim) {
  if (!keys.is_array() || keys.empty() || keys.size() > MAX_ITEMS) return;
  const int n = static_cast<int>(d.slots.size());
  rig_timeline tl;
  tl.type = rig_timeline_type::draw_order;
  const std::string where = str("animation ", anim.name, ", drawOrder");
  double prev = 0;
  for (const json& k : keys) {
    prev = key_time(r, k, prev, where);
    tl.times.push_back(prev);
    const json* offsets = member(k, "offsets");
    std::vector<int> order;
    if (offsets && offsets->is_array() && !offsets->empty()) {
      // -1 marks a position not yet taken, and placed marks slots that already have one. Both are
      // needed to fill the gaps afterwards.
      order.assign(n, -1);
      std::vector<bool> placed(n, false);
      bool ok = true;
      for (const json& o : *offsets) {
        const int slot = d.find_slot(r.text(o, "slot", ""));
        const double off = r.num(o, "offset", 0, where);
        // The offset is relative to the slot's setup position, so slot 3 with offset -2 goes to
        // position 1.
        const long long pos = slot + static_cast<long long>(off);
        // Refuses an unknown slot, a position out of range, one already taken, and a slot listed
        // twice. The tests run in this order because the later ones use pos and slot as indices.
        if (slot < 0 || pos < 0 || pos >= n || order[pos] >= 0 || placed[slot]) {
          ok = false;
          break;
        }
        order[pos] = slot;
        placed[slot] = true;
      }
      if (ok) {
        // Slots not mentioned fill the free positions in setup order. With four slots and slot 3
        // moved to position 1, the order becomes 0, 3, 1, 2. There are as many unplaced slots as
        // free positions, so next stays within range.
        int next = 0;
        for (int pos = 0; pos < n; ++pos) {
          if (order[pos] >= 0) continue;
          while (placed[next]) ++next;
          order[pos] = next;
          placed[next] = true;
        }
      } else {
        r.warn(str(where, ": key at ", prev, " s has offsets that do not fit; setup order used"));
        // One bad offset discards the whole key's order, since a partly filled one would still
        // contain -1 as a slot.
        order.clear();
      }
    }
    // Pushed even when empty, which the player reads as setup order, so that orders keeps one
    // entry per time.
    tl.orders.push_back(std::move(order));
  }
  anim.timelines.push_back(std::move(tl));
}

void read_event_keys(reader& r, const json& keys, const rig_data& d, rig_animation& anim) {
  if (!keys.is_array() || keys.empty() || keys.size() > MAX_ITEMS) return;
  rig_timeline tl;
  tl.type = rig_timeline_type::event;
  const std::string where = str("animation ", anim.name, ", events");
  double prev = 0;
  for (const json& k : keys) {
    const std::string name = r.text(k, "name", "");
    auto it = std::find_if(d.events.begin(), d.events.end(), [&](const rig_event_data& e) { return e.name == name; });
    // An unknown event is skipped before key_time() runs, so its time does not affect the ordering
    // of the keys after it.
    if (it == d.events.end()) {
      r.warn(str(where, ": unknown event \"", name, "\""));
      continue;
    }
    prev = key_time(r, k, prev, where);
    rig_event e;
    e.name = name;
    e.time = prev;
    // Fields the key leaves out take the value from the event's definition.
    e.int_value = static_cast<int>(r.num(k, "int", it->int_value, where));
    e.float_value = r.num(k, "float", it->float_value, where);
    e.string_value = r.text(k, "string", it->string_value);
    // The audio comes from the definition alone, while a key can override volume and balance.
    e.audio = it->audio;
    e.volume = r.num(k, "volume", it->volume, where);
    e.balance = r.num(k, "balance", it->balance, where);
    tl.times.push_back(prev);
    tl.events.push_back(std::move(e));
  }
  // If every key named an unknown event nothing is left, and a timeline without times is not
  // stored.
  if (!tl.times.empty()) anim.timelines.push_back(std::move(tl));
}

}  // namespace

// Appends the animations to d. Bones, slots, skins, constraints and events must already be in d,
// because the readers resolve names against them and store indices and attachment pointers.
void read_animations(reader& r, const json& root, rig_data& d) {
  const json* anims = member(root, "animations");
  if (!anims || !anims->is_object()) return;
  for (auto& [name, a] : anims->items()) {
    rig_animation anim;
    anim.name = name;
    if (!a.is_object()) {
      r.warn(str("animation ", name, " is not an object"));
      continue;
    }
    if (const json* m = member(a, "bones")) read_bone_timelines(r, *m, d, anim);
    // Slot timelines have to be added before the deform ones: the player runs them in list order
    // and tests a deform against the attachment then on the slot.
    if (const json* m = member(a, "slots")) read_slot_timelines(r, *m, d, anim);
    read_constraint_timelines(r, a, d, anim);
    if (const json* m = member(a, "deform")) read_deform_timelines(r, *m, d, anim);
    // Both spellings of the key are accepted; "drawOrder" wins when a file has both.
    if (const json* m = member(a, "drawOrder")) read_draw_order(r, *m, d, anim);
    else if (const json* m2 = member(a, "draworder")) read_draw_order(r, *m2, d, anim);
    if (const json* m = member(a, "events")) read_event_keys(r, *m, d, anim);
    // The animation lasts until the latest key of any timeline, events included: timelines ending
    // at 1.2 s and 2 s give 2 s.
    for (const rig_timeline& tl : anim.timelines) anim.duration = std::max(anim.duration, tl.last_time());
    d.animations.push_back(std::move(anim));
  }
}

}  // namespace engine::rig_json
