// The voice-over names of the colouring stage: each animal's introduction, the line naming each part as it comes
// up, and the closing line. Plain data (voiceover_tables.cpp), one row per animal, readable against the design's
// table line by line. A name is a recording's file name without extension; "" always means: play nothing.
#pragma once

#include <string>

namespace game {

// The introduction, or "" for an animal without voice-overs.
std::string get_intro_voiceover(const std::string& animal);
// The line for part `part` (index in the animal's part list), or "" for a gap, an index past the parts or an
// animal without voice-overs.
std::string get_part_voiceover(const std::string& animal, int part);
// The closing line, or "".
std::string get_outro_voiceover(const std::string& animal);

}  // namespace game
