// Timeline text parser: one statement per line, comments after '#'. Every error is collected with its
// line so one run reports them all.
#include "timeline.h"

#include "demo/show_names.h" // the scene and card names the demo numbers its "effect" and "overlay" by

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace timeline {
namespace {

// Ten digits hold every int32 row and bar while keeping the arithmetic below inside int64.
constexpr size_t kMaxDigits = 10;
// Far more than a show needs; keeps a typo from asking for billions of keys.
constexpr int64_t kMaxRepeatCount = 100000;

struct Repeat {
    bool open = false;
    int line = 0;
    int64_t count = 0;
    int64_t period = 0;
    // An index rather than an iterator, because adding keys can reallocate the vector.
    size_t firstKey = 0; // index of the block's first key in the current track
};

// Reads one text: parseLine for each line in order, then finish once. Keys go straight into `out`
// as they are read, in any row order, and finish sorts them and looks for duplicates. A faulty
// line adds an error and parsing goes on, so `out` may be partly filled when there are errors. The
// three references must outlive the parser.
class Parser {
public:
    Parser(const std::string& fileName, Timeline& out, std::vector<std::string>& errors)
        : fileName(fileName), out(out), errors(errors) {}

    void parseLine(const std::string& text, int lineNumber);
    void finish();

private:
    void error(int lineNumber, const std::string& message) {
        errors.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + message);
    }
    void startTrack(const std::vector<std::string>& words);
    void startRepeat(const std::vector<std::string>& words);
    void endRepeat();
    void closeOpenRepeat();
    void addKey(const std::vector<std::string>& words);
    void sortAndCheck(TrackDef& track);

    const std::string& fileName;
    Timeline& out;
    std::vector<std::string>& errors;
    int line = 0;
    // The track that keys go to; -1 until the first valid `track` line. An index stays right when
    // `out.tracks` grows and moves its elements.
    int trackIndex = -1;
    Repeat repeat;
};

std::vector<std::string> splitWords(const std::string& text) {
    // With no `#`, find returns npos and substr keeps the whole line. Splitting at white space
    // also drops the `\r` of a CRLF line end.
    std::string code = text.substr(0, text.find('#'));
    std::istringstream in(code);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Signs and the empty string fail, and the length limit means that strtoll on an accepted text
// cannot overflow.
bool isDigits(const std::string& text) {
    return !text.empty() && text.size() <= kMaxDigits &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The sign is removed before the digit test, so `-8` passes while `-`, `+8` and `--8` do not.
// `value` is untouched on failure.
bool parseInteger(const std::string& text, int64_t& value) {
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    if (!isDigits(digits)) return false;
    value = std::strtoll(digits.c_str(), nullptr, 10);
    if (negative) value = -value;
    return true;
}

// A row ("-8", "130") or bar:beat[:row] ("8:0", "8:2:4") with 4 beats to the bar and 8 rows to the beat.
bool parsePosition(const std::string& text, int64_t& row, std::string& why) {
    if (text.find(':') == std::string::npos) {
        if (parseInteger(text, row)) return true;
        why = "'" + text + "' is not a row or a bar:beat[:row] position";
        return false;
    }
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    // getline gives no empty last part, so without this `8:2:` would pass as `8:2`; the added
    // empty part fails isDigits.
    if (text.back() == ':') parts.push_back("");
    if (parts.size() < 2 || parts.size() > 3 || !std::all_of(parts.begin(), parts.end(), isDigits)) {
        why = "'" + text + "' is not a bar:beat[:row] position (whole numbers from 0)";
        return false;
    }
    int64_t bar = std::strtoll(parts[0].c_str(), nullptr, 10);
    int64_t beat = std::strtoll(parts[1].c_str(), nullptr, 10);
    int64_t subRow = parts.size() == 3 ? std::strtoll(parts[2].c_str(), nullptr, 10) : 0;
    if (beat >= kBeatsPerBar) {
        why = "beat " + std::to_string(beat) + " in '" + text + "' is past the bar's last beat (3)";
        return false;
    }
    if (subRow >= kRowsPerBeat) {
        why = "row " + std::to_string(subRow) + " in '" + text + "' is past the beat's last row (7)";
        return false;
    }
    // `8:2:4` is 8 * 32 + 2 * 8 + 4 = row 276. The int32 range is not checked here; code that
    // stores a row does that with fitsRow.
    row = bar * kRowsPerBar + beat * kRowsPerBeat + subRow;
    return true;
}

bool fitsRow(int64_t row) {
    return row >= INT32_MIN && row <= INT32_MAX;
}

bool parseValue(const std::string& text, float& value) {
    // strtof sets errno on a range error but never clears it. The whole word must be consumed, so
    // `1.5x` fails, and isfinite refuses `inf` and `nan`, which strtof itself accepts.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && errno == 0 && std::isfinite(value);
}

bool parseType(const std::string& text, KeyType& type) {
    static const std::pair<const char*, KeyType> kNames[] = {
        {"step", kStep}, {"linear", kLinear}, {"smooth", kSmooth}, {"ramp", kRamp}};
    for (const auto& [name, t] : kNames)
        if (text == name) {
            type = t;
            return true;
        }
    return false;
}

// The tracks whose values may be written as names, with the names in index order. "overlay" also
// takes "none" (-1): a value of 0 would show the first card.
struct NamedValues {
    const char* track;
    const char* kind;
    const char* const* names;
    size_t count;
    bool hasNone;
};
constexpr NamedValues kNamedTracks[] = {
    {"effect", "scene", demo::kSceneNames, demo::kSceneCount, false},
    {"overlay", "card", demo::kOverlayCards, demo::kOverlayCardCount, true},
};

const NamedValues* namedValuesOf(const std::string& trackName) {
    for (const NamedValues& named : kNamedTracks)
        if (trackName == named.track) return &named;
    return nullptr;
}

// A name of `named` becomes its index; false with `why` listing the names when it is none of them.
bool parseNamedValue(const NamedValues& named, const std::string& text, float& value, std::string& why) {
    if (named.hasNone && text == "none") {
        value = -1.0f;
        return true;
    }
    std::string known = named.hasNone ? "none" : "";
    for (size_t i = 0; i < named.count; ++i) {
        if (text == named.names[i]) {
            value = float(i);
            return true;
        }
        known += (known.empty() ? "" : ", ") + std::string(named.names[i]);
    }
    why = "value '" + text + "' is not a number or a " + named.kind + " name (" + known + ")";
    return false;
}

// The name becomes part of a file name, so a `/` must not get through.
bool isTrackName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '-';
    });
}

void Parser::parseLine(const std::string& text, int lineNumber) {
    line = lineNumber;
    std::vector<std::string> words = splitWords(text);
    if (words.empty()) return;
    // `end` counts as a keyword only when alone; with more words the line goes to addKey, which
    // reports it as a bad key line.
    if (words[0] == "track")
        startTrack(words);
    else if (words[0] == "repeat")
        startRepeat(words);
    else if (words[0] == "end" && words.size() == 1)
        endRepeat();
    else
        addKey(words);
}

void Parser::startTrack(const std::vector<std::string>& words) {
    // Must come before the track changes: `repeat.firstKey` indexes the keys of the current track
    // and means nothing for the next.
    closeOpenRepeat();
    if (words.size() != 2) return error(line, "expected 'track NAME'");
    const std::string& name = words[1];
    if (!isTrackName(name))
        return error(line, "track name '" + name + "' may only hold letters, digits, '_', '.' and '-'");
    if (name.size() > kMaxTrackNameChars)
        return error(line, "track name is " + std::to_string(name.size()) + " characters, more than " +
                               std::to_string(kMaxTrackNameChars));
    for (const TrackDef& track : out.tracks)
        if (track.name == name)
            return error(line,
                         "track '" + name + "' is already defined on line " + std::to_string(track.line));
    out.tracks.push_back(TrackDef{name, line, {}});
    trackIndex = int(out.tracks.size()) - 1;
}

void Parser::startRepeat(const std::vector<std::string>& words) {
    if (trackIndex < 0) return error(line, "'repeat' before any 'track'");
    if (repeat.open)
        return error(line, "repeat blocks do not nest (one is open since line " +
                               std::to_string(repeat.line) + ")");
    int64_t count = 0, period = 0;
    std::string why;
    if (words.size() != 4 || words[2] != "every")
        return error(line, "expected 'repeat COUNT every DURATION'");
    if (!isDigits(words[1]) || (count = std::strtoll(words[1].c_str(), nullptr, 10)) < 1)
        return error(line, "repeat count '" + words[1] + "' is not a whole number from 1");
    if (count > kMaxRepeatCount)
        return error(line, "repeat count " + words[1] + " is above " + std::to_string(kMaxRepeatCount));
    if (words[3][0] == '-' || !parsePosition(words[3], period, why)) return error(line, "duration: " + why);
    // A period of 0 would put every copy on the rows of the original. `1:0` gives 32 rows.
    if (period < 1) return error(line, "repeat duration '" + words[3] + "' must be at least one row");
    repeat = Repeat{true, line, count, period, out.tracks[size_t(trackIndex)].keys.size()};
}

void Parser::endRepeat() {
    if (!repeat.open) return error(line, "'end' without 'repeat'");
    // Cleared before the checks, so that a failing block does not make the next `repeat` look
    // nested.
    repeat.open = false;
    std::vector<Key>& keys = out.tracks[size_t(trackIndex)].keys;
    // A copy, since appending to `keys` below may reallocate it. The keys already written are the
    // first pass, so `k` starts at 1: count 3, period 16 and rows 0 and 4 add 16, 20, 32 and 36.
    std::vector<Key> block(keys.begin() + long(repeat.firstKey), keys.end());
    if (block.empty()) return error(repeat.line, "repeat block has no keys");
    for (int64_t k = 1; k < repeat.count; ++k)
        for (Key key : block) {
            // The sum stays in 64 bits and is checked before it is narrowed. A copied key keeps
            // its `line`, so errors point to the key as written.
            int64_t row = key.row + k * repeat.period;
            if (!fitsRow(row))
                return error(key.line, "repeat " + std::to_string(k) + " puts a key past the last row");
            key.row = int32_t(row);
            keys.push_back(key);
        }
}

// Called where a block can no longer be closed, at a new track and at the end of the text. The
// keys stay as a single pass without copies.
void Parser::closeOpenRepeat() {
    if (!repeat.open) return;
    error(repeat.line, "repeat block has no 'end'");
    repeat.open = false;
}

void Parser::addKey(const std::vector<std::string>& words) {
    if (trackIndex < 0) return error(line, "key before any 'track'");
    if (words.size() < 2 || words.size() > 3)
        return error(line, "expected 'POSITION VALUE [step|linear|smooth|ramp]'");
    Key key;
    key.line = line;
    int64_t row = 0;
    std::string why;
    if (!parsePosition(words[0], row, why)) return error(line, why);
    if (!fitsRow(row)) return error(line, "position '" + words[0] + "' is outside the row range");
    key.row = int32_t(row);
    // Numbers are tried first, so a named track also takes a plain index; names are looked up only
    // for text that is not a valid number.
    if (!parseValue(words[1], key.value)) {
        const NamedValues* named = namedValuesOf(out.tracks[size_t(trackIndex)].name);
        if (!named) return error(line, "value '" + words[1] + "' is not a finite number");
        if (!parseNamedValue(*named, words[1], key.value, why)) return error(line, why);
    }
    if (words.size() == 3 && !parseType(words[2], key.type))
        return error(line, "unknown interpolation '" + words[2] + "' (use step, linear, smooth or ramp)");
    // Reached only when position, value and type are all valid, so no half-read key is stored.
    // With no third word the type stays kStep.
    out.tracks[size_t(trackIndex)].keys.push_back(key);
}

void Parser::sortAndCheck(TrackDef& track) {
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Key& a, const Key& b) { return a.row < b.row; });
    for (size_t i = 1; i < track.keys.size(); ++i)
        if (track.keys[i].row == track.keys[i - 1].row)
            error(track.keys[i].line, "row " + std::to_string(track.keys[i].row) + " of track '" +
                                          track.name + "' is keyed twice (also on line " +
                                          std::to_string(track.keys[i - 1].line) + ")");
}

void Parser::finish() {
    closeOpenRepeat();
    for (TrackDef& track : out.tracks) sortAndCheck(track);
}

} // namespace

bool parseTimeline(const std::string& text, const std::string& fileName, Timeline& out,
                   std::vector<std::string>& errors) {
    // The caller's vector may already hold errors, so the result compares counts rather than
    // testing for empty.
    size_t errorsBefore = errors.size();
    Parser parser(fileName, out, errors);
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) parser.parseLine(line, ++lineNumber);
    parser.finish();
    return errors.size() == errorsBefore;
}

} // namespace timeline
