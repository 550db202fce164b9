// The voice-over names of every animal: its introduction, the part voice-overs in part order (a pair of parts is
// named once, by its first part) and its closing line. Names are the recordings' file names; three animals use a
// name of their own ("hare", "penguin", "rhino").
#include "voice/lines.hpp"

namespace assetgen::voice {

// The table is built on the first call and then kept for the whole run. C++ makes that first call
// safe from several threads, and callers may hold pointers to entries, as the voice family's jobs
// do.
const std::vector<voiceover>& voiceovers() {
  static const std::vector<voiceover> table = [] {
    // The prefix and each suffix make up the file name, while who and the part choose the text, so
    // the two can differ.
    struct row {
      const char* prefix;
      animal who;
      std::vector<std::pair<const char*, part>> parts;
    };
    // The suffix does not decide what is spoken: "nose" is part::trunk for the elephant but
    // part::nose for the hedgehog. Changing a suffix renames the recording; changing the part
    // changes its words.
    const std::vector<row> rows = {
        {"seal", animal::seal,
         {{"body", part::body}, {"right_arm", part::right_flipper}, {"left_arm", part::left_flipper},
          {"tail", part::tail}}},
        {"bear", animal::bear,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"front_legs", part::front_legs},
          {"back_legs", part::back_legs}, {"tail", part::tail}}},
        {"lion", animal::lion,
         {{"hair", part::mane}, {"face", part::face}, {"ears", part::ears}, {"body", part::body},
          {"front_legs", part::front_legs}, {"back_legs", part::back_legs}, {"tail", part::tail}}},
        {"hare", animal::rabbit,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"front_legs", part::front_legs},
          {"back_leg", part::back_legs}, {"tail", part::tail}}},
        {"cat", animal::cat,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"back_legs", part::back_legs},
          {"front_legs", part::front_legs}, {"tail", part::tail}}},
        {"dog", animal::dog,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"tail", part::tail},
          {"back_legs", part::back_legs}, {"front_legs", part::front_legs}}},
        {"pig", animal::pig,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"front_legs", part::front_legs},
          {"back_legs", part::back_legs}, {"tail", part::tail}}},
        {"lamb", animal::lamb,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"front_legs", part::front_legs},
          {"back_legs", part::back_legs}}},
        {"penguin", animal::penguin,
         {{"body", part::body}, {"wing_1", part::wing}, {"wing_2", part::other_wing}, {"legs", part::feet}}},
        {"turtle", animal::turtle,
         {{"shell", part::shell}, {"head", part::head}, {"leg_1", part::front_legs}, {"leg_2", part::back_legs},
          {"tail", part::tail}}},
        {"pelican", animal::pelican,
         {{"body", part::body}, {"neb", part::beak}, {"wing", part::wing}, {"leg", part::feet},
          {"tail", part::tail}}},
        {"fox", animal::fox,
         {{"head", part::head}, {"ears", part::ears}, {"body", part::body}, {"front_legs", part::front_legs},
          {"back_leg", part::back_legs}, {"tail", part::tail}}},
        {"hedgehog", animal::hedgehog,
         {{"nose", part::nose}, {"needles", part::spines}, {"front_legs", part::front_legs},
          {"back_legs", part::back_legs}}},
        {"rhino", animal::rhino,
         {{"head", part::head}, {"horn", part::horn}, {"ears", part::ears}, {"body", part::body},
          {"front_legs", part::front_legs}, {"back_legs", part::back_legs}, {"tail", part::tail}}},
        {"zebra", animal::zebra,
         {{"head", part::head}, {"hair", part::mane}, {"ears", part::ears}, {"body", part::body},
          {"front_legs", part::front_legs}, {"back_legs", part::back_legs}, {"tail", part::tail}}},
        {"elephant", animal::elephant,
         {{"head", part::head}, {"nose", part::trunk}, {"ears", part::ears}, {"body", part::body},
          {"tail", part::tail}, {"back_legs", part::back_legs}, {"front_legs", part::front_legs}}},
    };
    std::vector<voiceover> all;
    // Each row gives its number of parts plus two entries. The seal's four parts become six:
    // seal_intro, seal_body, seal_right_arm, seal_left_arm, seal_tail and seal_outro.
    for (const row& r : rows) {
      const std::string p = r.prefix;
      // The part is left at its default, head, here and in the closing line; line_text() does not
      // read it for these kinds.
      all.push_back({p + "_intro", r.who, line_kind::intro});
      for (const auto& [suffix, what] : r.parts) all.push_back({p + "_" + suffix, r.who, line_kind::part, what});
      all.push_back({p + "_outro", r.who, line_kind::outro});
    }
    return all;
  }();
  return table;
}

// The language's lists are indexed by enum value without a bounds check, so each must have an
// entry for every animal or part, in enum order. Inserting an enum value in the middle shifts the
// texts of those after it.
std::string line_text(const language& lang, const voiceover& v) {
  switch (v.kind) {
    case line_kind::intro: {
      std::string t = lang.intro;
      const auto at = t.find("{a}");
      if (at != std::string::npos) t.replace(at, 3, lang.animals[size_t(v.who)]);
      return t;
    }
    // For example, part::tail is the sixth value, so it reads parts[5], whichever animal is
    // speaking.
    case line_kind::part: return lang.parts[size_t(v.what)];
    // The animal plays no role here: bear_outro and cat_outro are separate recordings of the same
    // text.
    case line_kind::outro: return lang.outro;
  }
  // Reached only if kind holds a value outside the enum; the text is then empty.
  return {};
}

}  // namespace assetgen::voice
