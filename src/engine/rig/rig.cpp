// Rig instance: playback, attachments, placement (see rig.hpp). Timeline sampling lives in rig_animation.cpp,
// bone maths in rig_pose.cpp, drawing in rig_draw.cpp.
#include "engine/rig/rig.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/rig/rig_loader.hpp"
#include "engine/rig/rig_pose.hpp"
#include "engine/runtime/log.hpp"

namespace engine {
namespace {
// The name getters return references, so the empty answer needs an object that outlives the call.
const std::string EMPTY;
}

// Null data makes a rig without bones or slots. Otherwise the constraints are copied out of the
// shared data, since each rig changes its own. The base attachments are found before
// reset_to_base() shows them, and the active flags are set before pose() reads them.
rig::rig(std::shared_ptr<const rig_data> data) : data_(std::move(data)) {
  if (!data_) return;
  skin_ = data_->default_skin;
  ik_ = data_->ik;
  transforms_ = data_->transforms;
  paths_ = data_->paths;
  bones_.resize(data_->bones.size());
  slots_.resize(data_->slots.size());
  custom_.resize(data_->slots.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    // The setup key is kept even when no skin in force has it: another skin may.
    rig_slot_pose& s = slots_[i];
    s.base_name = data_->slots[i].attachment;
    if (!s.base_name.empty()) find_attachment(static_cast<int>(i), s.base_name, &s.base);
  }
  update_active();
  reset_to_base();
  pose();
}

// Decides which bones and constraints take part under the current skin. Bones come first, because
// a constraint is off whenever its target bone is. Until set_skin() has chosen a skin, nothing
// marked skin_required is brought in, not even by the default skin.
void rig::update_active() {
  const rig_skin* skin = skin_set_ && skin_ >= 0 ? &data_->skins[skin_] : nullptr;
  const size_t nb = data_->bones.size();
  bone_active_.assign(nb, 1);
  for (size_t i = 0; i < nb; ++i) bone_active_[i] = !data_->bones[i].skin_required;
  // A bone the skin brings in brings its parents with it.
  if (skin)
    for (int b : skin->bones)
      for (int k = b; k >= 0; k = data_->bones[k].parent) bone_active_[k] = 1;
  // The pointer to member lets one search serve the three constraint lists; without a skin nothing
  // is listed.
  auto listed = [&](const std::vector<int> rig_skin::*list, size_t i) {
    return skin && std::find((skin->*list).begin(), (skin->*list).end(), static_cast<int>(i)) != (skin->*list).end();
  };
  ik_active_.assign(data_->ik.size(), 1);
  for (size_t i = 0; i < data_->ik.size(); ++i)
    ik_active_[i] = bone_active_[data_->ik[i].target] && (!data_->ik[i].skin_required || listed(&rig_skin::ik, i));
  transform_active_.assign(data_->transforms.size(), 1);
  for (size_t i = 0; i < data_->transforms.size(); ++i)
    transform_active_[i] = bone_active_[data_->transforms[i].target] &&
                           (!data_->transforms[i].skin_required || listed(&rig_skin::transforms, i));
  path_active_.assign(data_->paths.size(), 1);
  // A path's target is a slot, not a bone, so the bone is looked up through that slot.
  for (size_t i = 0; i < data_->paths.size(); ++i)
    path_active_[i] = bone_active_[data_->slots[data_->paths[i].target].bone] &&
                      (!data_->paths[i].skin_required || listed(&rig_skin::paths, i));
}

bool rig::load(const std::string& json_path, rig_host& host) {
  auto data = load_rig_data(json_path, host);
  // A failed load leaves the rig as it was. A successful one replaces all of it, including the
  // placement, the animation and the attachments the game made.
  if (!data) return false;
  *this = rig(std::move(data));
  return true;
}

// ----- attachments ---------------------------------------------------------------------------------------------

const rig_attachment* rig::find_attachment(int slot, const std::string& name, rig_attachment_ptr* owner) const {
  // Without data custom_ is empty, so this range test also keeps the code below from reading null
  // data.
  if (slot < 0 || slot >= static_cast<int>(custom_.size())) return nullptr;
  // Attachments made by the game come first, then the skin in force, then the default skin, and
  // the first match wins. The owner is written only on a match.
  if (auto it = custom_[slot].find(name); it != custom_[slot].end()) {
    *owner = it->second;
    return owner->get();
  }
  for (int skin : {skin_, data_->default_skin}) {
    if (skin < 0) continue;
    const auto& map = data_->skins[skin].attachments[slot];
    if (auto it = map.find(name); it != map.end()) {
      *owner = it->second;
      return owner->get();
    }
  }
  return nullptr;
}

void rig::set_slot_attachment(int slot, const std::string& name, rig_attachment_ptr att) {
  rig_slot_pose& s = slots_[slot];
  // Deform keys belong to one mesh; another attachment starts undeformed.
  if (!att || !s.attachment || att->deform_source != s.attachment->deform_source) s.deform.clear();
  // The name depends on att, so it is set before att is moved away.
  s.attachment_name = att ? name : "";
  s.attachment = std::move(att);
}

bool rig::set_attachment(const std::string& slot_name, const std::string& name) {
  if (!data_) return false;
  const int slot = data_->find_slot(slot_name);
  if (slot < 0) {
    log_warn(str("rig ", data_->file, ": no slot \"", slot_name, "\" to set attachment \"", name, "\" on (missing)"));
    return false;
  }
  rig_attachment_ptr owner;
  if (!name.empty() && !find_attachment(slot, name, &owner)) {
    log_warn(str("rig ", data_->file, ": slot ", slot_name, " has no attachment \"", name, "\" (missing)"));
    return false;
  }
  // The choice also becomes the slot's base, so the reset in set_animation() returns to it. An
  // empty name gives an empty base, which keeps the slot bare.
  slots_[slot].base_name = owner ? name : "";
  slots_[slot].base = owner;
  set_slot_attachment(slot, name, owner);
  return true;
}

bool rig::create_attachment(const std::string& slot_name, const std::string& name, int image, int width, int height,
                            double x, double y, double scale_x, double scale_y, double rotation) {
  if (!data_) return false;
  const int slot = data_->find_slot(slot_name);
  if (slot < 0 || name.empty()) {
    log_warn(str("rig ", data_->file, ": cannot make attachment \"", name, "\" on slot \"", slot_name,
                 "\" (missing slot or empty name)"));
    return false;
  }
  auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  // Numbers that are not finite become neutral ones, 0 for offset and rotation and 1 for scale.
  // The entry replaces an earlier one of the same name, and set_attachment() finds it first
  // because custom attachments have priority.
  custom_[slot][name] = make_image_attachment(name, image, width, height, finite(x, 0), finite(y, 0),
                                              finite(scale_x, 1), finite(scale_y, 1), finite(rotation, 0));
  return set_attachment(slot_name, name);
}

bool rig::create_attachment(const rig_host& host, const std::string& slot, const std::string& name, int image,
                            double x, double y, double scale_x, double scale_y, double rotation) {
  int w = 0, h = 0;
  if (!data_) return false;
  // The size comes from the host, so an unknown image is refused before anything is stored.
  if (!host.image_size(image, w, h)) {
    log_warn(str("rig ", data_->file, ": attachment \"", name, "\" for slot ", slot, " names image ", image,
                 " which does not exist (missing)"));
    return false;
  }
  return create_attachment(slot, name, image, w, h, x, y, scale_x, scale_y, rotation);
}

bool rig::set_skin(const std::string& name) {
  if (!data_) return false;
  const int skin = data_->find_skin(name);
  if (skin < 0) {
    log_warn(str("rig ", data_->file, ": no skin \"", name, "\" (missing)"));
    return false;
  }
  skin_ = skin;
  skin_set_ = true;
  update_active();
  // Base keys (the setup one or the game's) now resolve in the new skin first, then in the default one; a slot
  // showing its base shows the new base (a setup attachment only this skin has appears), another attachment is
  // swapped for the new skin's one of the same key when it has one.
  for (int i = 0; i < slot_count(); ++i) {
    rig_slot_pose& s = slots_[i];
    // Taken before the base is replaced, to tell a slot showing its base from one showing
    // something else. Two nulls count as equal, so an empty slot can gain an attachment that only
    // the new skin has.
    const rig_attachment* old_base = s.base.get();
    rig_attachment_ptr base, cur;
    if (!s.base_name.empty()) find_attachment(i, s.base_name, &base);
    s.base = base;
    if (s.attachment.get() == old_base)
      set_slot_attachment(i, s.base_name, s.base);
    else if (!s.attachment_name.empty() && find_attachment(i, s.attachment_name, &cur))
      set_slot_attachment(i, s.attachment_name, cur);
  }
  pose();
  return true;
}

const std::string& rig::skin_name() const {
  return data_ && skin_ >= 0 ? data_->skins[skin_].name : EMPTY;
}

// ----- playback ------------------------------------------------------------------------------------------------

void rig::reset_to_base() {
  // Restores the local values, the draw order and the constraints, so nothing the last animation
  // changed stays behind where the next one has no keys. World values stay old until pose() runs.
  for (size_t i = 0; i < bones_.size(); ++i) {
    const rig_bone_data& b = data_->bones[i];
    rig_bone_pose& p = bones_[i];
    p.x = b.x;
    p.y = b.y;
    p.rotation = b.rotation;
    p.scale_x = b.scale_x;
    p.scale_y = b.scale_y;
    p.shear_x = b.shear_x;
    p.shear_y = b.shear_y;
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    rig_slot_pose& s = slots_[i];
    s.color = data_->slots[i].color;
    s.dark = data_->slots[i].dark;
    set_slot_attachment(static_cast<int>(i), s.base_name, s.base);
    // Cleared here as well, because set_slot_attachment() keeps the deform when the attachment has
    // the same source.
    s.deform.clear();
  }
  draw_order_.resize(slots_.size());
  for (size_t i = 0; i < draw_order_.size(); ++i) draw_order_[i] = static_cast<int>(i);
  ik_ = data_->ik;
  transforms_ = data_->transforms;
  paths_ = data_->paths;
}

bool rig::set_animation(const std::string& name, bool loop) {
  if (!data_) return false;
  const int anim = data_->find_animation(name);
  if (anim < 0) log_warn(str("rig ", data_->file, ": no animation \"", name, "\" (missing); playing nothing"));
  // An unknown name still takes effect: the index becomes -1 and the rig stands in its base pose.
  anim_ = anim;
  loop_ = loop;
  ended_ = false;
  time_ = 0;
  // Below zero means nothing has been played yet, so the first forward step also fires events
  // keyed at time 0.
  event_time_ = -1;
  events_.clear();
  key_in_force_.assign(anim >= 0 ? data_->animations[anim].timelines.size() : 0, -2);
  reset_to_base();
  apply_animation(0);
  pose();
  return anim >= 0;
}

const std::string& rig::animation_name() const {
  return data_ && anim_ >= 0 ? data_->animations[anim_].name : EMPTY;
}

double rig::duration() const { return data_ && anim_ >= 0 ? data_->animations[anim_].duration : 0; }

double rig::time() const {
  const double d = duration();
  if (d <= 0) return 0;
  // Without looping the time stops at the end, so the last pose holds.
  if (!loop_) return std::clamp(time_, 0.0, d);
  // fmod keeps the sign, so a negative time is lifted into the loop: -0.5 in a 2 second animation
  // becomes 1.5.
  const double t = std::fmod(time_, d);
  return t < 0 ? t + d : t;
}

// Moves the clock by dt seconds, poses the rig and returns how many loops were completed, or 1
// when a single run ends. A negative dt plays backwards and fires no events.
int rig::advance(double dt) {
  if (!data_ || anim_ < 0 || !std::isfinite(dt) || dt == 0) return 0;
  const double d = duration();
  const double before = time_;
  const double wrapped_before = time();
  // Keep the unwrapped clock bounded; whole loops carry no information.
  time_ += dt;
  int completed = 0;
  if (loop_) {
    if (d <= 0) {
      completed = 1;
    } else {
      // Counts the loop ends crossed: with a duration of 2, going from 1.5 to 4.5 gives
      // floor(2.25) - floor(0.75) = 2. Backward crossings count too, and the cap keeps the cast
      // within an int.
      const double loops = std::floor(time_ / d) - std::floor(before / d);
      completed = static_cast<int>(std::min(std::fabs(loops), 1e6));
      if (std::fabs(time_) > 1e6 * d) time_ = std::fmod(time_, d);
    }
  } else if (!ended_ && time_ >= d) {
    // The flag makes the end count once, however long the rig is advanced afterwards.
    ended_ = true;
    completed = 1;
  }
  const double now = time();
  if (dt > 0) {
    if (loop_ && completed > 0 && d > 0) {
      // A step over the loop's end is split in two. With a duration of 2, going from 1.5 to 2.5
      // fires the keys after 1.5 up to 2, then those from the start up to 0.5; the lower bound of
      // -1 lets a key at 0 in.
      fire_events(event_time_ < 0 ? -1 : wrapped_before, d);
      fire_events(-1, now);
    } else {
      fire_events(event_time_ < 0 ? -1 : wrapped_before, now);
    }
  }
  event_time_ = now;
  apply_animation(now);
  pose();
  return completed;
}

void rig::set_time(double seconds) {
  if (!data_ || !std::isfinite(seconds)) return;
  time_ = seconds;
  // A jump to the end or past it counts as ended, so advance() does not report it; a jump back
  // lets the end be reported again.
  ended_ = !loop_ && seconds >= duration() && anim_ >= 0;
  // Events between the old and the new time are skipped, and the next step fires only those after
  // the new time.
  event_time_ = time();
  if (anim_ >= 0) apply_animation(time());
  pose();
}

int rig::step_frame(double& index, double speed, double fps) {
  // Written this way round so that NaN is refused along with zero and negative rates.
  if (!(fps > 0)) return 0;
  // The game wrote the index when it differs from what this call reported last time (within a thousandth of a
  // frame: it went through a double). Comparing with the report rather than with the time keeps a fresh
  // set_animation() at time 0 even when the entity's index still holds the old animation's frame.
  const double known = std::isnan(reported_index_) ? image_index(fps) : reported_index_;
  // If 5 was reported and the index is now 8, the rig jumps to frame 8 before it advances; 5.0004
  // passes as rounding.
  if (std::isfinite(index) && std::fabs(index - known) > 1e-3) set_image_index(index, fps);
  speed_ = std::isfinite(speed) ? speed : 0;
  const int loops = advance_frame(fps);
  index = reported_index_ = image_index(fps);
  return loops;
}

// Leaves the list empty, so an event is handed over once.
std::vector<rig_event> rig::take_events() { return std::exchange(events_, {}); }

void rig::fire_events(double from, double to) {
  if (anim_ < 0) return;
  for (const rig_timeline& tl : data_->animations[anim_].timelines) {
    if (tl.type != rig_timeline_type::event) continue;
    // The range leaves out its start and includes its end, so adjoining steps fire a shared key
    // once: a key at 0.4 belongs to the step from 0.2 to 0.4, not to the one from 0.4 to 0.6.
    for (size_t i = 0; i < tl.times.size(); ++i)
      if (tl.times[i] > from && tl.times[i] <= to) events_.push_back(tl.events[i]);
  }
}

// ----- placement and bone states -------------------------------------------------------------------------------

void rig::set_placement(const rig_placement& p) {
  rig_placement q = p;
  auto finite = [](double& v, double fallback) {
    if (!std::isfinite(v)) v = fallback;
  };
  finite(q.x, 0);
  finite(q.y, 0);
  finite(q.xscale, 1);
  finite(q.yscale, 1);
  finite(q.angle, 0);
  // Only the scale goes into the world transforms. Position and angle are added in bone_state(),
  // so moving or turning the rig needs no new pose.
  const bool rescale = q.xscale != placement_.xscale || q.yscale != placement_.yscale;
  placement_ = q;
  if (rescale) pose();
}

// Works out the bones' world transforms from their local values, so it has to run after any change
// to those, the constraints, the active flags or the scale.
void rig::pose() {
  if (!data_) return;
  update_world_transforms(*data_, bones_, slots_,
                          {ik_, transforms_, paths_, &bone_active_, &ik_active_, &transform_active_, &path_active_},
                          placement_.xscale, placement_.yscale);
}

rig_bone_state rig::bone_state(int bone) const {
  rig_bone_state s;
  if (bone < 0 || bone >= bone_count()) return s;
  const rig_bone_pose& p = bones_[bone];
  s.a = p.a;
  s.b = p.b;
  s.c = p.c;
  s.d = p.d;
  s.world_x = p.world_x;
  s.world_y = p.world_y;
  // Lengths of the matrix columns, so a mirrored bone still gives a positive scale.
  s.xscale = std::sqrt(p.a * p.a + p.c * p.c);
  s.yscale = std::sqrt(p.b * p.b + p.d * p.d);
  // Turn by the placement's angle in the skeleton's y-up space, then flip to the screen's y down: a
  // counter-clockwise turn stays counter-clockwise on screen.
  const double r = placement_.angle * std::numbers::pi / 180;
  const double cs = std::cos(r), sn = std::sin(r);
  // With the placement at (100, 50) turned by 90 degrees, a bone at (10, 0) lands at (100, 40),
  // above the origin on screen.
  s.x = placement_.x + cs * p.world_x - sn * p.world_y;
  s.y = placement_.y - (sn * p.world_x + cs * p.world_y);
  s.angle = wrap_degrees(std::atan2(p.c, p.a) * 180 / std::numbers::pi + placement_.angle);
  return s;
}

bool rig::bone_state(const std::string& bone, rig_bone_state& out) const {
  const int i = data_ ? data_->find_bone(bone) : -1;
  // A failed lookup leaves the caller's state untouched.
  if (i < 0) {
    log_warn(str("rig ", data_ ? data_->file : std::string("(none)"), ": no bone \"", bone, "\" (missing)"));
    return false;
  }
  out = bone_state(i);
  return true;
}

}  // namespace engine
