// Line-based parser for score files: one keyword per line, '#' starts a comment, and lines that
// are not keywords add steps to the pattern above them. Validation runs after the whole file.
#include "score_parser.h"

#include "patch.h"
#include "pitch.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace songsynth {

namespace {

// Turns score text into a Score, then checks that its parts fit together. parseScore resets the
// Score and runs a Parser over the lines; each line is dispatched by its first word, and two
// indices remember which pattern or section is open for the lines below it. The first bad line
// stops the parse with a file:line message. validateScore then checks what one line cannot show,
// such as a play naming an instrument defined further down. loadScoreFile chains the two, so
// validation runs only on text that parsed.
const std::set<std::string> kTopKeywords = {"tempo", "bars", "seed",    "master", "instrument",
                                            "chord", "grid", "pattern", "section"};
// These lines need an open section and leave it open. A new keyword has to be listed in the right
// set and also dispatched in parseLine.
const std::set<std::string> kSectionKeywords = {"chords", "pump", "play"};

// Any run of whitespace separates words, including the '\r' left over from CRLF line ends.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // reject good text.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12x" fails. isfinite refuses "inf" and "nan", which
    // strtod accepts; callers can then rely on plain range comparisons.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseInteger(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // "1.5" fails because strtoll stops at the dot, and a number too large for long long fails
    // through errno.
    return errno == 0 && end == text.c_str() + text.size();
}

// "0.4" or "0.4..1.0".
bool parseRamp(const std::string& text, Ramp& ramp) {
    // In "0.4..1.0" the dots are found at index 3, so the ends are read from "0.4" and from index
    // 5 on, "1.0". A single number becomes a flat ramp with both ends equal.
    size_t dots = text.find("..");
    ramp.isSet = true;
    if (dots == std::string::npos) {
        if (!parseNumber(text, ramp.from)) return false;
        ramp.to = ramp.from;
        return true;
    }
    return parseNumber(text.substr(0, dots), ramp.from) && parseNumber(text.substr(dots + 2), ramp.to);
}

bool splitKeyValue(const std::string& word, std::string& key, std::string& value) {
    size_t eq = word.find('=');
    // Only the first '=' splits, and both sides must be non-empty: "=5" and "gain=" are refused.
    if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

// Trailing '+' and '-' characters move a step by octaves.
bool takeOctaveSuffix(std::string& core, int& octaves) {
    octaves = 0;
    // Signs add up, so "r++" gives 2 and "r+-" gives 0. Text made up only of signs leaves an empty
    // core and fails.
    while (!core.empty() && (core.back() == '+' || core.back() == '-')) {
        octaves += core.back() == '+' ? 1 : -1;
        core.pop_back();
    }
    return !core.empty();
}

// Holds the state of one pass over one text and writes straight into the caller's Score. A failed
// parse therefore leaves the lines read before the error in that Score, and the Score must outlive
// the Parser.
class Parser {
public:
    Parser(Score& score, const std::string& fileName) : score_(score), fileName_(fileName) {}

    bool parse(const std::string& text, std::string& error) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            // Counted before blank and comment-only lines are skipped, so messages give the line
            // number of the file.
            ++line_;
            size_t hash = raw.find('#');
            if (hash != std::string::npos) raw.erase(hash);
            std::vector<std::string> words = splitWords(raw);
            if (words.empty()) continue;
            if (!parseLine(words)) {
                error = error_;
                return false;
            }
        }
        return true;
    }

private:
    // Returns false so that a handler can report and leave in one statement, "return fail(...)".
    bool fail(const std::string& message) {
        error_ = fileName_ + ":" + std::to_string(line_) + ": " + message;
        return false;
    }

    bool parseLine(const std::vector<std::string>& words) {
        const std::string& keyword = words[0];
        if (kTopKeywords.count(keyword)) {
            // A top keyword closes the open pattern, and all but 'section' close the open section
            // too; the pattern and section handlers then open their own. Without this, a stray
            // line after 'tempo' would be added as steps to an earlier pattern.
            patternIndex_ = -1;
            if (keyword != "section") sectionIndex_ = -1;
        }
        if (keyword == "tempo") return parseTempo(words);
        if (keyword == "bars") return parseBars(words);
        if (keyword == "seed") return parseSeed(words);
        if (keyword == "master") return parseMaster(words);
        if (keyword == "instrument") return parseInstrument(words);
        if (keyword == "chord") return parseChord(words);
        if (keyword == "grid" || keyword == "pattern") return parsePatternHeader(words);
        if (keyword == "section") return parseSection(words);
        if (kSectionKeywords.count(keyword)) {
            if (sectionIndex_ < 0) return fail("'" + keyword + "' outside a section");
            if (keyword == "chords") return parseChords(words);
            if (keyword == "pump") return parsePump(words);
            return parsePlay(words);
        }
        // Tried last, so a line that begins with a keyword is never read as steps.
        if (patternIndex_ >= 0) return parseSteps(words);
        return fail("unknown keyword '" + keyword + "'");
    }

    bool parseTempo(const std::vector<std::string>& words) {
        // parseNumber writes into the score before the range is checked; a refused value does no
        // harm to the parse because the failure ends it.
        if (words.size() != 2 || !parseNumber(words[1], score_.bpm) || score_.bpm < 20.0 ||
            score_.bpm > 400.0)
            return fail("'tempo' takes one number of beats per minute between 20 and 400");
        return true;
    }

    bool parseBars(const std::vector<std::string>& words) {
        long long bars = 0;
        // The upper limit also guarantees that the cast to int below loses nothing.
        if (words.size() != 2 || !parseInteger(words[1], bars) || bars < 1 || bars > 10000)
            return fail("'bars' takes one whole number of bars between 1 and 10000");
        score_.bars = int(bars);
        return true;
    }

    bool parseSeed(const std::vector<std::string>& words) {
        long long seed = 0;
        // Read as a signed number so that a minus sign can be refused; the largest seed is
        // therefore 2^63 - 1.
        if (words.size() != 2 || !parseInteger(words[1], seed) || seed < 0)
            return fail("'seed' takes one non-negative whole number");
        score_.seed = uint64_t(seed);
        return true;
    }

    bool parseMaster(const std::vector<std::string>& words) {
        for (size_t i = 1; i < words.size(); ++i) {
            std::string key, text;
            double value = 0.0;
            if (!splitKeyValue(words[i], key, text) || !parseNumber(text, value))
                return fail("expected key=number, got '" + words[i] + "'");
            // The defaults table doubles as the list of legal keys, so a misspelt setting is
            // reported on its own line. A repeated key overwrites the earlier value.
            if (!masterDefaults().count(key)) return fail("unknown master setting '" + key + "'");
            score_.master[key] = value;
        }
        return true;
    }

    bool parseInstrument(const std::vector<std::string>& words) {
        if (words.size() < 3) return fail("'instrument' needs a name and kind=...");
        Instrument instrument;
        instrument.name = words[1];
        instrument.line = line_;
        // findInstrument returns the first match, so a second instrument of the same name could
        // never be reached by name.
        if (score_.findInstrument(instrument.name) >= 0)
            return fail("instrument '" + instrument.name + "' is defined twice");
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, text;
            if (!splitKeyValue(words[i], key, text))
                return fail("expected key=value, got '" + words[i] + "'");
            // kind takes a word and not a number, so it is handled before the numeric settings. It
            // may stand anywhere among them, which is why its absence is only tested after the
            // loop.
            if (key == "kind") {
                if (!isKnownKind(text)) {
                    std::string kinds;
                    for (const std::string& kind : knownKinds()) kinds += (kinds.empty() ? "" : ", ") + kind;
                    return fail("unknown instrument kind '" + text + "' (known: " + kinds + ")");
                }
                instrument.kind = text;
                continue;
            }
            double value = 0.0;
            if (!isKnownInstrumentParam(key)) return fail("unknown instrument setting '" + key + "'");
            if (!parseNumber(text, value))
                return fail("setting '" + key + "' needs a number, got '" + text + "'");
            instrument.params[key] = value;
        }
        if (instrument.kind.empty()) return fail("instrument '" + instrument.name + "' has no kind=...");
        score_.instruments.push_back(instrument);
        return true;
    }

    bool parseChord(const std::vector<std::string>& words) {
        // The colon must be a word of its own, and five words means at least one voicing note.
        if (words.size() < 5 || words[3] != ":") return fail("'chord' is: chord NAME ROOT : NOTE NOTE ...");
        Chord chord;
        chord.name = words[1];
        if (score_.findChord(chord.name)) return fail("chord '" + chord.name + "' is defined twice");
        chord.rootMidi = midiFromNoteName(words[2]);
        if (chord.rootMidi < 0) return fail("'" + words[2] + "' is not a note name");
        for (size_t i = 4; i < words.size(); ++i) {
            int midi = midiFromNoteName(words[i]);
            if (midi < 0) return fail("'" + words[i] + "' is not a note name");
            // Notes keep the order in which they are written; nothing sorts them.
            chord.voicingMidi.push_back(midi);
        }
        score_.chords.push_back(chord);
        return true;
    }

    bool parsePatternHeader(const std::vector<std::string>& words) {
        if (words.size() < 2 || words.size() > 3)
            return fail("'" + words[0] + "' is: " + words[0] + " NAME [steps=N]");
        Pattern pattern;
        pattern.name = words[1];
        pattern.isGrid = words[0] == "grid";
        pattern.line = line_;
        if (score_.findPattern(pattern.name)) return fail("pattern '" + pattern.name + "' is defined twice");
        if (words.size() == 3) {
            std::string key, text;
            long long steps = 0;
            // The lower limit of 1 matters beyond this line: lengthBars and validatePatterns both
            // divide by stepsPerBar. Without steps=N the default of 16 stays.
            if (!splitKeyValue(words[2], key, text) || key != "steps" || !parseInteger(text, steps) ||
                steps < 1 || steps > 64)
                return fail("expected steps=N (1 to 64 steps per bar), got '" + words[2] + "'");
            pattern.stepsPerBar = int(steps);
        }
        score_.patterns.push_back(pattern);
        // An index is kept rather than a pointer, because a later push_back may move the patterns.
        patternIndex_ = int(score_.patterns.size()) - 1;
        return true;
    }

    bool parseSteps(const std::vector<std::string>& words) {
        Pattern& pattern = score_.patterns[size_t(patternIndex_)];
        for (const std::string& word : words) {
            // Bar lines are only for the eye. The step count is checked against whole bars later,
            // by validatePatterns, since a pattern may spread over several lines.
            if (word == "|") continue;
            if (!(pattern.isGrid ? addGridSteps(pattern, word) : addNoteStep(pattern, word))) return false;
        }
        return true;
    }

    // Each character is one step, so "X--." is a hit, two holds and a rest. Bar lines may also
    // stand inside a word here, unlike in note patterns.
    bool addGridSteps(Pattern& pattern, const std::string& word) {
        for (char c : word) {
            Step step;
            if (c == '|') continue;
            if (c == '.') {
                step.kind = StepKind::Rest;
            } else if (c == '-') {
                step.kind = StepKind::Hold;
            } else if (c == 'X' || c == 'x' || c == 'o' || (c >= '1' && c <= '9')) {
                step.kind = StepKind::Hit;
                // Digits are tenths of full velocity: '7' gives 0.7.
                step.velocity = c == 'X' ? 1.0 : c == 'x' ? 0.75 : c == 'o' ? 0.45 : (c - '0') / 10.0;
            } else {
                return fail(std::string("unknown grid character '") + c + "' (use X x o 1-9 . -)");
            }
            pattern.steps.push_back(step);
        }
        return true;
    }

    bool addNoteStep(Pattern& pattern, const std::string& word) {
        Step step;
        std::string core = word;
        // The velocity is cut off first, so that octave signs are at the end of what remains:
        // "A4+:0.5" leaves "A4+" and a velocity of 0.5.
        size_t colon = core.find(':');
        if (colon != std::string::npos) {
            if (!parseNumber(core.substr(colon + 1), step.velocity) || step.velocity < 0.0 ||
                step.velocity > 2.0)
                return fail("bad velocity in '" + word + "' (use NOTE:0.0 to NOTE:2.0)");
            core.erase(colon);
        }
        // "." and "-" must be matched before parseNoteCore, which would strip "-" as an octave
        // sign and fail on the empty rest.
        if (core == ".") {
            step.kind = StepKind::Rest;
        } else if (core == "-") {
            step.kind = StepKind::Hold;
        } else if (!parseNoteCore(core, step)) {
            return fail("'" + word +
                        "' is not a step (note name, r, f, cN, C, '.' or '-', with + or - octaves)");
        }
        pattern.steps.push_back(step);
        return true;
    }

    static bool parseNoteCore(std::string core, Step& step) {
        // After the suffix is gone, "c3+" is matched as "c3" with a shift of 1. The shift is
        // stored beside the value and not added to it.
        if (!takeOctaveSuffix(core, step.octaveShift)) return false;
        if (core == "r" || core == "f" || core == "C") {
            step.kind = core == "r" ? StepKind::Root : core == "f" ? StepKind::Fifth : StepKind::WholeChord;
            return true;
        }
        // Lower-case 'c' with a number picks a chord tone, "C" alone is the whole chord, and "C4"
        // falls through to the note names.
        if (core.size() >= 2 && core[0] == 'c') {
            long long index = 0;
            if (!parseInteger(core.substr(1), index) || index < 1 || index > 16) return false;
            step.kind = StepKind::ChordTone;
            step.value = int(index);
            return true;
        }
        int midi = midiFromNoteName(core);
        if (midi < 0) return false;
        step.kind = StepKind::Note;
        step.value = midi;
        return true;
    }

    bool parseSection(const std::vector<std::string>& words) {
        long long start = 0, end = 0;
        // The end bar is exclusive: "section intro 0 8" covers bars 0 to 7. Whether sections join
        // up is left to validateSectionTiling.
        if (words.size() != 4 || !parseInteger(words[2], start) || !parseInteger(words[3], end) ||
            start < 0 || end <= start)
            return fail("'section' is: section NAME START_BAR END_BAR (end after start)");
        Section section;
        section.name = words[1];
        section.startBar = int(start);
        section.endBar = int(end);
        section.line = line_;
        score_.sections.push_back(section);
        sectionIndex_ = int(score_.sections.size()) - 1;
        return true;
    }

    bool parseChords(const std::vector<std::string>& words) {
        Section& section = score_.sections[size_t(sectionIndex_)];
        // A second 'chords' line in a section replaces the first instead of extending it.
        section.chordPerBar.clear();
        for (size_t i = 1; i < words.size(); ++i) {
            std::string name = words[i];
            long long repeat = 1;
            size_t star = name.find('*');
            if (star != std::string::npos) {
                if (!parseInteger(name.substr(star + 1), repeat) || repeat < 1 || repeat > 64)
                    return fail("bad bar count in '" + words[i] + "' (use CHORD*N)");
                name.erase(star);
            }
            // Looked up at once, so a chord must be defined above the section that uses it.
            // Instruments and patterns named by a play may come later.
            if (!score_.findChord(name)) return fail("unknown chord '" + name + "'");
            // The repeats are written out, so "Am*2 F" becomes three entries: Am, Am, F.
            for (long long r = 0; r < repeat; ++r) section.chordPerBar.push_back(name);
        }
        if (section.chordPerBar.empty()) return fail("'chords' needs at least one chord");
        return true;
    }

    bool parsePump(const std::vector<std::string>& words) {
        double depth = 0.0;
        if (words.size() != 2 || !parseNumber(words[1], depth) || depth < 0.0 || depth > 1.0)
            return fail("'pump' takes one depth between 0 and 1");
        score_.sections[size_t(sectionIndex_)].pump = depth;
        return true;
    }

    // Only the form of the line is checked here. The names and the bar range are kept as written,
    // and validatePlay resolves them once the whole score is known.
    bool parsePlay(const std::vector<std::string>& words) {
        if (words.size() < 3) return fail("'play' is: play INSTRUMENT PATTERN [key=value ...]");
        Play play;
        play.instrument = words[1];
        play.pattern = words[2];
        play.line = line_;
        for (size_t i = 3; i < words.size(); ++i) {
            std::string key, text;
            if (!splitKeyValue(words[i], key, text))
                return fail("expected key=value, got '" + words[i] + "'");
            if (!applyPlaySetting(play, key, text)) return false;
        }
        score_.sections[size_t(sectionIndex_)].plays.push_back(play);
        return true;
    }

    bool applyPlaySetting(Play& play, const std::string& key, const std::string& text) {
        if (key == "bars") {
            // A Ramp serves as a holder for the two bar numbers. Since parseRamp also accepts a
            // single number, the ".." has to be tested separately.
            Ramp range;
            if (!parseRamp(text, range) || text.find("..") == std::string::npos)
                return fail("bars= takes a range FROM..TO, got '" + text + "'");
            play.fromBar = range.from;
            play.toBar = range.to;
            return true;
        }
        if (key == "gain" || key == "cutoff") {
            Ramp& ramp = key == "gain" ? play.gain : play.cutoff;
            if (!parseRamp(text, ramp) || ramp.from < 0.0 || ramp.to < 0.0)
                return fail(key + "= takes a number or FROM..TO, got '" + text + "'");
            // The floor applies to both ends and keeps them above zero, which an exponential sweep
            // needs; a gain may start or end at 0.
            if (key == "cutoff" && (ramp.from < 20.0 || ramp.to < 20.0)) return fail("cutoff below 20 Hz");
            return true;
        }
        if (key == "transpose") {
            long long semitones = 0;
            if (!parseInteger(text, semitones) || std::llabs(semitones) > 48)
                return fail("transpose= takes whole semitones within 4 octaves, got '" + text + "'");
            play.transpose = int(semitones);
            return true;
        }
        if (key == "speed") {
            if (!parseNumber(text, play.speed) || play.speed < 0.125 || play.speed > 8.0)
                return fail("speed= takes a factor between 0.125 and 8, got '" + text + "'");
            return true;
        }
        return fail("unknown play setting '" + key + "' (bars, gain, cutoff, transpose, speed)");
    }

    Score& score_;
    std::string fileName_;
    std::string error_;
    int line_ = 0;
    // -1 means that no pattern is open; the same holds for the section index below.
    int patternIndex_ = -1;
    int sectionIndex_ = -1;
};

// Builds the same prefix as Parser::fail, but from the line stored in each item, because
// validation runs after line counting is over.
std::string at(const Score& score, int line) {
    return score.fileName + ":" + std::to_string(line) + ": ";
}

bool validatePatterns(const Score& score, std::string& error) {
    for (const Pattern& pattern : score.patterns) {
        // The empty test comes first because 0 is a multiple of every bar length and front() below
        // needs a step. With 16 steps per bar, 32 steps pass and 20 fail, leaving 4 over.
        if (pattern.steps.empty() || pattern.steps.size() % size_t(pattern.stepsPerBar) != 0) {
            error = at(score, pattern.line) + "pattern '" + pattern.name + "' has " +
                    std::to_string(pattern.steps.size()) + " steps, not a whole number of " +
                    std::to_string(pattern.stepsPerBar) + "-step bars";
            return false;
        }
        if (pattern.steps.front().kind == StepKind::Hold) {
            error = at(score, pattern.line) + "pattern '" + pattern.name +
                    "' starts with '-', which holds nothing";
            return false;
        }
    }
    return true;
}

// Sections must cover the song from bar 0 to its last bar in file order, with no gap or overlap.
// For a 16-bar song, 0-8 and 8-16 pass; 0-8 and 9-16 fail at the second section.
bool validateSectionTiling(const Score& score, std::string& error) {
    int expectedStart = 0;
    for (const Section& section : score.sections) {
        if (section.startBar != expectedStart) {
            error = at(score, section.line) + "section '" + section.name + "' starts on bar " +
                    std::to_string(section.startBar) + " but the previous one ends on bar " +
                    std::to_string(expectedStart);
            return false;
        }
        expectedStart = section.endBar;
    }
    if (expectedStart != score.bars) {
        error = score.fileName + ": sections end on bar " + std::to_string(expectedStart) +
                " but the song has " + std::to_string(score.bars) + " bars";
        return false;
    }
    return true;
}

// Expects error to be empty on entry, since the result is read from it at the end. The tests form
// a chain in which the instrument index and the pattern pointer are used only after both are known
// to exist.
bool validatePlay(const Score& score, const Section& section, const Play& play, std::string& error) {
    int instrumentIndex = score.findInstrument(play.instrument);
    const Pattern* pattern = score.findPattern(play.pattern);
    int length = section.endBar - section.startBar;
    // An end left at its default of -1 becomes the section length, so a play without bars= in a
    // section from 8 to 16 runs from 0 to 8. Bars count from the section start.
    double toBar = play.toBar < 0.0 ? length : play.toBar;
    std::string where = at(score, play.line);
    if (instrumentIndex < 0) {
        error = where + "unknown instrument '" + play.instrument + "'";
    } else if (!pattern) {
        error = where + "unknown pattern '" + play.pattern + "'";
    } else if (play.fromBar < 0.0 || toBar > length || play.fromBar >= toBar) {
        error = where + "bars= must lie inside the section's " + std::to_string(length) + " bars";
    } else {
        const std::string& kind = score.instruments[size_t(instrumentIndex)].kind;
        // Kind and pattern must agree both ways: pitched instruments take note patterns, one-shots
        // take grids. Grids never hold chord steps, so the chord test matters only for note
        // patterns.
        if (isPitchedKind(kind) && pattern->isGrid)
            error = where + "grid '" + pattern->name + "' has no pitches for " + kind + " '" +
                    play.instrument + "'";
        else if (!isPitchedKind(kind) && !pattern->isGrid)
            error = where + "pattern '" + pattern->name + "' has pitches but " + kind + " '" +
                    play.instrument + "' takes a grid";
        else if (pattern->usesChords() && section.chordPerBar.empty())
            error = where + "pattern '" + pattern->name + "' follows chords but section '" + section.name +
                    "' has no 'chords' line";
    }
    return error.empty();
}

} // namespace

// Starts from a fresh Score, so nothing from an earlier load survives. Success here means that
// each line was well formed, not that the song is complete.
bool parseScore(const std::string& text, const std::string& fileName, Score& score, std::string& error) {
    score = Score();
    score.fileName = fileName;
    Parser parser(score, fileName);
    return parser.parse(text, error);
}

bool validateScore(const Score& score, std::string& error) {
    // Needed by validatePlay, which would take an old message for a failure.
    error.clear();
    // parseTempo accepts nothing below 20, so the default of 0 marks a missing tempo. The bar
    // count is tested the same way below.
    if (score.bpm <= 0.0) {
        error = score.fileName + ": missing 'tempo'";
        return false;
    }
    if (score.bars <= 0) {
        error = score.fileName + ": missing 'bars'";
        return false;
    }
    if (score.sections.empty()) {
        error = score.fileName + ": no sections";
        return false;
    }
    // Patterns and tiling are checked before the plays, so validatePlay can count on sections that
    // lie inside the song.
    if (!validatePatterns(score, error) || !validateSectionTiling(score, error)) return false;
    for (const Section& section : score.sections) {
        for (const Play& play : section.plays) {
            if (!validatePlay(score, section, play, error)) return false;
        }
    }
    return true;
}

bool loadScoreFile(const std::string& path, Score& score, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the score";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The && stops validation after a failed parse, so the parser's message is kept and not
    // cleared by validateScore.
    return parseScore(text.str(), path, score, error) && validateScore(score, error);
}

} // namespace songsynth
