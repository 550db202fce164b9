// A rig instance: one entity's pose and playback over shared rig data.
// Owns: the current animation and its time, bone locals and world transforms, slot colours, attachments and
// draw order, attachments made from images, the placement in force, and drawing through a rig_host.
// Not here: reading files (rig_loader), the data itself (rig_data, shared by every copy), the renderer.
//
// Copying gives an independent instance over the same data. The pose is kept in skeleton space (y up, skeleton
// at the origin, scaled by the placement's scales); the placement's position, angle and the flip to the screen's
// y down are applied when reading bone states and when drawing. Changing state (animation, time, attachments,
// placement) re-poses at once; draw() only reads.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/rig/rig_data.hpp"
#include "engine/rig/rig_host.hpp"

namespace engine {

// Where and how big the rig stands on screen: position in pixels (y down), scales, degrees counter-clockwise.
struct rig_placement {
  double x = 0, y = 0, xscale = 1, yscale = 1, angle = 0;
  bool operator==(const rig_placement&) const = default;
};

// A bone as the game sees it: screen position and angle for the pose and placement in force, plus the
// skeleton-space transform (y up, origin at the skeleton, placement scales applied).
struct rig_bone_state {
  double x = 0, y = 0, angle = 0;
  double xscale = 1, yscale = 1;  // world lengths of the bone's axes
  double a = 1, b = 0, c = 0, d = 1, world_x = 0, world_y = 0;
};

struct rig_bone_pose {
  double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1, shear_x = 0, shear_y = 0;  // local, animated
  double ax = 0, ay = 0, arotation = 0, ascale_x = 1, ascale_y = 1, ashear_x = 0, ashear_y = 0;  // after constraints
  double a = 1, b = 0, c = 0, d = 1, world_x = 0, world_y = 0;  // skeleton space
  // False once a constraint has moved the world transform directly: the applied locals are then read back from
  // it before anything works on them again.
  bool applied_valid = true;
};

struct rig_slot_pose {
  rig_color color, dark;
  std::string attachment_name;  // "" for none
  rig_attachment_ptr attachment;
  // What a change of animation restores: the setup attachment, or the last one the game set itself.
  std::string base_name;
  rig_attachment_ptr base;
  std::vector<float> deform;  // offsets for the current attachment's deform keys, empty for none
};

class rig {
 public:
  rig() = default;
  explicit rig(std::shared_ptr<const rig_data> data);

  // Replaces this instance's content by the rig in json_path (atlas beside it); false and logged on failure,
  // the instance then keeps what it had.
  bool load(const std::string& json_path, rig_host& host);
  bool valid() const { return data_ != nullptr; }
  const rig_data* data() const { return data_.get(); }

  // --- playback ----------------------------------------------------------------------------------------------
  // Starts the animation from time 0 after restoring the base pose. An unknown name logs, plays nothing and
  // leaves the base pose.
  bool set_animation(const std::string& name, bool loop = true);
  const std::string& animation_name() const;
  double duration() const;
  bool looping() const { return loop_; }

  void set_image_speed(double speed) { speed_ = speed; }
  double image_speed() const { return speed_; }
  // Advances the time by dt seconds; returns the number of completed loops (a non-looping animation completes
  // once when it reaches its end). Events passed are queued for take_events().
  int advance(double dt);
  // One game frame at fps frames per second: dt = image_speed / fps.
  int advance_frame(double fps) { return fps > 0 ? advance(speed_ / fps) : 0; }
  // Animation time in seconds within the animation (looped or clamped).
  double time() const;
  void set_time(double seconds);
  // Frame index = animation time × the game's frame rate.
  double image_index(double fps) const { return time() * fps; }
  void set_image_index(double index, double fps) { set_time(fps > 0 ? index / fps : 0); }
  std::vector<rig_event> take_events();
  // The frame loop's call for an entity showing this rig: a frame index the game wrote since the last call
  // moves the time there first (an index left over from before set_animation() does not); then one frame at
  // image_speed; image_index is written back. Returns the loops completed (each an animation-end notification).
  int step_frame(double& image_index, double image_speed, double fps);

  // --- skins and attachments ---------------------------------------------------------------------------------
  bool set_skin(const std::string& name);
  const std::string& skin_name() const;
  // Makes the attachment named `name` current on the slot ("" clears it); it also becomes what a change of
  // animation restores. False (and logged) for an unknown slot or attachment.
  bool set_attachment(const std::string& slot, const std::string& name);
  bool clear_attachment(const std::string& slot) { return set_attachment(slot, ""); }
  // A region attachment showing the whole image (width × height pixels), centred on (x, y) in the slot's bone,
  // made current on the slot like set_attachment. Skeleton units are twice atlas pixels in our rigs, so the game
  // passes scale 2 for an image drawn at its own size.
  bool create_attachment(const std::string& slot, const std::string& name, int image, int width, int height,
                         double x, double y, double scale_x, double scale_y, double rotation);
  // The same with the image's size asked of the host; false (logged) for an image the host does not know.
  bool create_attachment(const rig_host& host, const std::string& slot, const std::string& name, int image, double x,
                         double y, double scale_x, double scale_y, double rotation);

  // --- pose and placement ------------------------------------------------------------------------------------
  void set_placement(const rig_placement& p);
  const rig_placement& placement() const { return placement_; }
  bool bone_state(const std::string& bone, rig_bone_state& out) const;
  rig_bone_state bone_state(int bone) const;

  int bone_count() const { return static_cast<int>(bones_.size()); }
  int slot_count() const { return static_cast<int>(slots_.size()); }
  const rig_bone_pose& bone_pose(int i) const { return bones_[i]; }
  const rig_slot_pose& slot_pose(int i) const { return slots_[i]; }
  const std::vector<int>& draw_order() const { return draw_order_; }
  // False for a skin-required bone the skin in force does not bring in: it is not posed and its slots do not draw.
  bool bone_active(int i) const { return i >= 0 && i < bone_count() && bone_active_[i]; }

  // --- drawing -----------------------------------------------------------------------------------------------
  // Draws the current pose at the placement given (posing anew when it differs from the one in force), tinted
  // (0xRRGGBB) and with the opacity given, into the host's current target.
  void draw(rig_host& host, const rig_placement& at, uint32_t tint = 0xFFFFFF, double alpha = 1) const;
  // Draws the frame `frame` (at fps frames per second) of an animation, as this rig is dressed, leaving this
  // instance untouched (still pictures).
  void draw_frame(rig_host& host, const std::string& animation, double frame, double fps, const rig_placement& at,
                  uint32_t tint = 0xFFFFFF, double alpha = 1) const;

 private:
  const rig_attachment* find_attachment(int slot, const std::string& name, rig_attachment_ptr* owner) const;
  void reset_to_base();
  void apply_animation(double t);
  void fire_events(double from, double to);
  void pose();
  void set_slot_attachment(int slot, const std::string& name, rig_attachment_ptr att);
  void update_active();

  std::shared_ptr<const rig_data> data_;
  int skin_ = -1;
  int anim_ = -1;
  bool loop_ = true;
  bool ended_ = false;
  double time_ = 0;         // unwrapped seconds since the animation started
  double event_time_ = -1;  // animation time of the last event check; -1 before the first update
  double speed_ = 1;
  double reported_index_ = std::numeric_limits<double>::quiet_NaN();  // step_frame's last write-back
  std::vector<int> key_in_force_;  // per timeline of the current animation: key last applied (attachments)
  std::vector<rig_bone_pose> bones_;
  std::vector<rig_slot_pose> slots_;
  std::vector<int> draw_order_;
  std::vector<rig_ik_data> ik_;  // mixes and flags as the animation leaves them
  std::vector<rig_transform_constraint_data> transforms_;
  std::vector<rig_path_constraint_data> paths_;
  // What the skin set with set_skin() leaves active; before any, skin-required bones and constraints are off.
  bool skin_set_ = false;
  std::vector<char> bone_active_, ik_active_, transform_active_, path_active_;
  std::vector<std::map<std::string, rig_attachment_ptr>> custom_;  // per slot, attachments made from images
  std::vector<rig_event> events_;
  rig_placement placement_;
};

}  // namespace engine
