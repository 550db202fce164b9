// Sampling the current animation's timelines into the instance's locals, slots and draw order, at full weight
// over the base pose (rig.cpp restores it on every change of animation).
// Before a timeline's first key its property keeps the base value; after the last key it holds the last one.
// Attachment keys take effect when the key in force changes, so an attachment the game sets between two keys
// stays until the next key (the game dresses its rigs while they play).
#include <algorithm>
#include <cmath>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_pose.hpp"

namespace engine {
namespace {

// Index of the last key at or before t, -1 before the first.
int key_before(const std::vector<double>& times, double t) {
  // A key exactly at t counts as reached, and of several keys at the same time the last one wins:
  // times 0, 0.5, 0.5, 1 at t = 0.5 give index 2. The binary search needs ascending times, which
  // key_time() in the loader ensures.
  return static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
}

// Fraction between key i and i + 1 after the curve, or 0 to hold key i.
double fraction(const rig_timeline& tl, int i, double t) {
  // The last key has no successor, so it is held. Returning exactly 0 also tells the callers not
  // to read key i + 1.
  if (i + 1 >= static_cast<int>(tl.times.size())) return 0;
  const double t0 = tl.times[i], t1 = tl.times[i + 1];
  // Guards the division below against a zero-length span. An index from key_before() has t0 <= t <
  // t1 and does not get here.
  if (t1 <= t0) return 1;
  // The curve belongs to the key that starts the span: with keys at 1 s and 3 s, t = 1.5 hands it
  // 0.25.
  return tl.curves[i].apply((t - t0) / (t1 - t0));
}

// Component k of key i, blended towards key i + 1. Values lie flat, stride numbers per key, so
// with stride 2 component 1 of key 3 is at index 7. The early return for f == 0 is needed as well
// as quick, because key i + 1 may not exist.
double value(const rig_timeline& tl, int i, int k, double f) {
  const double v0 = tl.values[static_cast<size_t>(i) * tl.stride + k];
  if (f == 0) return v0;
  const double v1 = tl.values[static_cast<size_t>(i + 1) * tl.stride + k];
  return v0 + (v1 - v0) * f;
}

}  // namespace

// Computes from the shared setup data and t rather than from the previous pose, so time may jump
// or run backwards. Attachment keys are the exception, as they act only when the key changes. It
// writes locals, slots, draw order and constraint settings but no world transforms.
void rig::apply_animation(double t) {
  if (!data_ || anim_ < 0) return;
  const rig_animation& anim = data_->animations[anim_];
  for (size_t n = 0; n < anim.timelines.size(); ++n) {
    const rig_timeline& tl = anim.timelines[n];
    // -1 before the first key. The cases must deal with that before indexing any per-key array.
    const int i = key_before(tl.times, t);
    switch (tl.type) {
      case rig_timeline_type::rotate:
      case rig_timeline_type::translate:
      case rig_timeline_type::scale:
      case rig_timeline_type::shear: {
        const rig_bone_data& bd = data_->bones[tl.target];
        rig_bone_pose& p = bones_[tl.target];
        // The setup value is written back explicitly because a loop or a seek can return to a time
        // before the first key, and the bone would otherwise keep what a later key left there.
        if (i < 0) {
          if (tl.type == rig_timeline_type::rotate) p.rotation = bd.rotation;
          if (tl.type == rig_timeline_type::translate) p.x = bd.x, p.y = bd.y;
          if (tl.type == rig_timeline_type::scale) p.scale_x = bd.scale_x, p.scale_y = bd.scale_y;
          if (tl.type == rig_timeline_type::shear) p.shear_x = bd.shear_x, p.shear_y = bd.shear_y;
          break;
        }
        const double f = fraction(tl, i, t);
        if (tl.type == rig_timeline_type::rotate) {
          // The short way round: the difference between keys is wrapped into [-180, 180].
          const double a0 = tl.values[i];
          // With f == 0 there may be no key i + 1, so a0 stands in for it and the difference
          // becomes 0.
          const double a1 = f == 0 ? a0 : tl.values[i + 1];
          // Keys at 170 and -170 differ by -340, which wraps to 20, so halfway the offset is 180
          // rather than 0.
          p.rotation = bd.rotation + a0 + wrap_degrees(a1 - a0) * f;
        } else if (tl.type == rig_timeline_type::translate) {
          p.x = bd.x + value(tl, i, 0, f);
          p.y = bd.y + value(tl, i, 1, f);
        } else if (tl.type == rig_timeline_type::scale) {
          // Scale keys are factors on the setup scale, unlike the offsets of the other bone
          // timelines: setup 0.5 with a key of 2 gives 1.
          p.scale_x = bd.scale_x * value(tl, i, 0, f);
          p.scale_y = bd.scale_y * value(tl, i, 1, f);
        } else {
          p.shear_x = bd.shear_x + value(tl, i, 0, f);
          p.shear_y = bd.shear_y + value(tl, i, 1, f);
        }
        break;
      }
      case rig_timeline_type::color:
      case rig_timeline_type::two_color: {
        rig_slot_pose& s = slots_[tl.target];
        const rig_slot_data& sd = data_->slots[tl.target];
        if (i < 0) {
          s.color = sd.color;
          s.dark = sd.dark;
          break;
        }
        const double f = fraction(tl, i, t);
        // Clamped because key values or a curve's fraction outside 0 to 1 would carry a channel
        // out of range. Colour keys replace the setup colour and are not relative to it.
        auto ch = [&](int k) { return static_cast<float>(std::clamp(value(tl, i, k, f), 0.0, 1.0)); };
        s.color = {ch(0), ch(1), ch(2), ch(3)};
        if (tl.type == rig_timeline_type::two_color) s.dark = {ch(4), ch(5), ch(6), 1};
        break;
      }
      case rig_timeline_type::attachment: {
        // Compares with the key applied last, not with the slot's content, which is what lets an
        // attachment set by the game survive until the next key.
        if (key_in_force_[n] == i) break;
        key_in_force_[n] = i;
        rig_slot_pose& s = slots_[tl.target];
        if (i < 0) {
          // Before the first key the slot shows its base, which may be something the game set
          // rather than the setup attachment.
          set_slot_attachment(tl.target, s.base_name, s.base);
          break;
        }
        rig_attachment_ptr owner;
        // A key without a name and a name that cannot be found both end in an empty slot.
        if (tl.names[i] && find_attachment(tl.target, *tl.names[i], &owner))
          set_slot_attachment(tl.target, *tl.names[i], owner);
        else
          set_slot_attachment(tl.target, "", nullptr);
        break;
      }
      case rig_timeline_type::deform: {
        rig_slot_pose& s = slots_[tl.target];
        // Offsets fit only the mesh they were made for, so they apply only while the slot shows an
        // attachment with that source. The attachment timelines must therefore have run already;
        // the loader puts slot timelines ahead of deform ones.
        if (!s.attachment || s.attachment->deform_source != tl.attachment) break;
        if (i < 0) {
          s.deform.clear();
          break;
        }
        const double f = fraction(tl, i, t);
        const std::vector<float>& k0 = tl.deforms[i];
        s.deform = k0;
        // Blends in place over the copy of k0. The size check covers a next key with fewer
        // offsets, where the rest keep k0's values.
        if (f != 0) {
          const std::vector<float>& k1 = tl.deforms[i + 1];
          for (size_t v = 0; v < s.deform.size() && v < k1.size(); ++v)
            s.deform[v] = static_cast<float>(k0[v] + (k1[v] - k0[v]) * f);
        }
        break;
      }
      case rig_timeline_type::draw_order: {
        // An empty order stands for the setup order, in which slot k is drawn at position k.
        if (i < 0 || tl.orders[i].empty()) {
          for (size_t k = 0; k < draw_order_.size(); ++k) draw_order_[k] = static_cast<int>(k);
        } else {
          draw_order_ = tl.orders[i];
        }
        break;
      }
      case rig_timeline_type::ik: {
        rig_ik_data& k = ik_[tl.target];
        const rig_ik_data& kd = data_->ik[tl.target];
        if (i < 0) {
          k = kd;
          break;
        }
        const double f = fraction(tl, i, t);
        k.mix = value(tl, i, 0, f);
        k.softness = value(tl, i, 1, f);
        // Flags cannot be blended, so they step with key i while mix and softness interpolate.
        k.bend_positive = tl.ik_flags[i][0];
        k.compress = tl.ik_flags[i][1];
        k.stretch = tl.ik_flags[i][2];
        break;
      }
      case rig_timeline_type::transform: {
        rig_transform_constraint_data& c = transforms_[tl.target];
        const rig_transform_constraint_data& cd = data_->transforms[tl.target];
        if (i < 0) {
          c = cd;
          break;
        }
        const double f = fraction(tl, i, t);
        c.rotate_mix = value(tl, i, 0, f);
        c.translate_mix = value(tl, i, 1, f);
        c.scale_mix = value(tl, i, 2, f);
        c.shear_mix = value(tl, i, 3, f);
        break;
      }
      case rig_timeline_type::path_position:
      case rig_timeline_type::path_spacing:
      case rig_timeline_type::path_mix: {
        rig_path_constraint_data& c = paths_[tl.target];
        const rig_path_constraint_data& cd = data_->paths[tl.target];
        // fraction() would index times[-1] before the first key, hence the test; f is not used in
        // that case.
        const double f = i < 0 ? 0 : fraction(tl, i, t);
        if (tl.type == rig_timeline_type::path_position) {
          c.position = i < 0 ? cd.position : value(tl, i, 0, f);
        } else if (tl.type == rig_timeline_type::path_spacing) {
          c.spacing = i < 0 ? cd.spacing : value(tl, i, 0, f);
        } else {
          c.rotate_mix = i < 0 ? cd.rotate_mix : value(tl, i, 0, f);
          c.translate_mix = i < 0 ? cd.translate_mix : value(tl, i, 1, f);
        }
        break;
      }
      // Events depend on the stretch of time passed over, not on a single t, so sampling a pose
      // does nothing with them.
      case rig_timeline_type::event:
        break;
    }
  }
}

}  // namespace engine
