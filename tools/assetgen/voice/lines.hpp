// The spoken lines of the colouring stage, in the twenty languages, and which line each voice-over name speaks.
// A line is built from the language's pieces: the introduction puts the animal's name into the language's
// template ("{a}"), a part voice-over is the part's exclamation, the closing line is fixed. The texts are plain
// data (lines.cpp) for a native speaker to correct.
#pragma once

#include <string>
#include <vector>

namespace assetgen::voice {

// The version every voice pack carries in the index. An installed pack older than the source's is fetched again,
// so raise this whenever a line, a voice or the speaking rate changes.
constexpr int VOICE_PACK_VERSION = 2;

// Parts named by the voice-overs (some name a pair: "ears", "front_legs").
enum class part {
  head, ears, body, front_legs, back_legs, tail, mane, face, right_flipper, left_flipper, wing, other_wing, feet,
  shell, beak, trunk, nose, spines, horn, count
};

// The sixteen animals with voice-overs, in the menu's order.
enum class animal {
  bear, lion, rabbit, cat, dog, pig, lamb, seal, penguin, turtle, pelican, fox, hedgehog, rhino, zebra, elephant,
  count
};

struct language {
  std::string code;        // "fr"
  std::string espeak;      // espeak-ng voice, e.g. "roa/fr"
  std::string intro;       // template with "{a}" for the animal
  std::string outro;
  std::vector<std::string> animals;  // by `animal`
  std::vector<std::string> parts;    // by `part`
};

const std::vector<language>& languages();

enum class line_kind { intro, part, outro };

struct voiceover {
  std::string name;  // file name without extension, e.g. "bear_head"
  animal who;
  line_kind kind;
  part what = part::head;  // for line_kind::part
};

// Every voice-over name of the game's tables, each once.
const std::vector<voiceover>& voiceovers();

// The text of a voice-over in a language.
std::string line_text(const language& lang, const voiceover& v);

}  // namespace assetgen::voice
