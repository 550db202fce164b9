// Loading shared rig data from a skeleton JSON file and its atlas.
// A fault that leaves no usable skeleton (unreadable file, malformed JSON, no bones, a bone whose parent is not
// defined before it) fails the load with one error line naming the file; smaller faults (an unknown attachment
// type, a missing region, a bad number, a timeline naming an absent bone) are logged and the rest loads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/rig/rig_atlas.hpp"
#include "engine/rig/rig_data.hpp"
#include "engine/rig/rig_host.hpp"

namespace engine {

// Reads json_path and the atlas beside it (same name, ".atlas"), loading the atlas pages through host, and
// tells the host which of them the new data draws from (rig_host::pages_used_by). Null on failure (already
// logged).
std::shared_ptr<const rig_data> load_rig_data(const std::string& json_path, rig_host& host);
std::shared_ptr<const rig_data> load_rig_data(const std::string& json_path, const std::string& atlas_path,
                                              rig_host& host);

// The JSON part alone, against an atlas whose pages are already loaded (or not: regions then have no image).
// `file` names the source in log lines.
std::shared_ptr<const rig_data> parse_rig_data(std::string_view json_text, const rig_atlas& atlas,
                                               const std::string& file);

// Loads every page of the atlas through host (dir is the atlas's folder); a page that fails is logged and its
// regions draw nothing.
void load_atlas_pages(rig_atlas& atlas, const std::string& dir, const std::string& atlas_file, rig_host& host);

}  // namespace engine

namespace engine {

// A region attachment showing the whole of an image (width × height pixels), centred on (x, y) in its bone's
// space, whatever the image's own origin; scale and rotation as for any region attachment.
rig_attachment_ptr make_image_attachment(const std::string& name, int image, int width, int height, double x,
                                         double y, double scale_x, double scale_y, double rotation);

// Lays out a region attachment's corners and corner uvs from its placement members and its atlas region (null:
// no region, the attachment keeps its size and draws nothing).
void layout_region(rig_attachment& a, const rig_atlas_region* region, int page_width, int page_height);

}  // namespace engine
