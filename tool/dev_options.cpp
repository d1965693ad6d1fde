// Option parsing for mokvart-dev: "--name value" or "--name=value", whole-string number checks, and
// the help text that lists the keys as well, since a demo maker reads it once and then uses the keys.
#include "tool/dev_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

static constexpr int kMaxWindowEdge = 16384;
// The refusal message for --audio-offset spells this limit out as text, so the two have to change
// together.
static constexpr double kMaxAudioOffsetMs = 10000.0;

namespace {

// Accepts plain decimal digits within low and high, and leaves out alone on failure. Nine
// characters at most keep the value within an int, so strtol cannot overflow. The digit test on
// the first character refuses the signs and leading spaces strtol would skip, and the end check
// refuses trailing text such as "12a".
bool parseInt(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 9) return false;
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    if (*end != '\0' || !isdigit(static_cast<unsigned char>(text[0])) || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail. It also reads "nan" and "inf", which the finite check refuses. Note
    // that out is written even when the result is false.
    errno = 0;
    out = strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

// "W" "x" "H", both from 1 to kMaxWindowEdge.
bool parseSize(const std::string& text, DevOptions& options) {
    // Splits at the first x, so in "640x360x2" the height text is "360x2" and is refused. The
    // width may already be stored by the time the height fails.
    size_t x = text.find('x');
    return x != std::string::npos && parseInt(text.substr(0, x), 1, kMaxWindowEdge, options.width) &&
           parseInt(text.substr(x + 1), 1, kMaxWindowEdge, options.height);
}

// "BAR" or "BAR:BEAT", beat 0 to 3.
bool parseBarBeat(const std::string& text, double& bar) {
    size_t colon = text.find(':');
    int wholeBar = 0, beat = 0;
    // Without a colon, substr takes the whole text as the bar. "40:2" gives 40 + 2 / 4.0 = 40.5,
    // while "4:" fails because the beat text is empty.
    if (!parseInt(text.substr(0, colon), 0, 100000, wholeBar)) return false;
    if (colon != std::string::npos && !parseInt(text.substr(colon + 1), 0, 3, beat)) return false;
    bar = wholeBar + beat / 4.0;
    return true;
}

// "FROM-TO" in bars, FROM below TO.
bool parseLoop(const std::string& text, DevOptions& options) {
    // Bars cannot be negative, so the first dash is the separator. The order test comes last
    // because both ends must be parsed before they can be compared.
    size_t dash = text.find('-');
    return dash != std::string::npos && parseInt(text.substr(0, dash), 0, 100000, options.loopFromBar) &&
           parseInt(text.substr(dash + 1), 0, 100000, options.loopToBar) &&
           options.loopFromBar < options.loopToBar;
}

} // namespace

// Stops at the first bad argument, and options then keeps what was set before it. A repeated
// option overwrites the earlier value. The error string must be empty on entry, because the
// missing-value message is filled in just when it is.
bool tool::parseDevOptions(const std::vector<std::string>& args, DevOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t equals = name.find('=');
        // Splits at the first equals sign, and just for names that start with two dashes. "--at="
        // counts as having an inline value, an empty one, so it is refused instead of taking the
        // next argument.
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        // Advances the loop's own index, so the value is not read again as an option. The next
        // argument is taken whatever it looks like, which allows "--audio-offset -35.5" but also
        // makes "--size --mute" fail with "--mute" as the bad size.
        auto takeValue = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // Reports the refused text together with the expected form. The && in the callers makes
        // sure takeValue has filled in value before it is parsed.
        auto valued = [&](bool parsed, const char* form) {
            if (!parsed) error = "option " + name + " needs " + form + ", got \"" + value + "\"";
            return parsed;
        };

        bool ok = false;
        // In the branches that end in an assignment, the single equals sign is intended: it yields
        // true, and it runs after the value has parsed, so the "given" flag is not set for a
        // refused one.
        if (name == "--help" || name == "-h")
            ok = flag(options.help);
        else if (name == "--fullscreen")
            ok = flag(options.fullscreen);
        else if (name == "--mute")
            ok = flag(options.mute);
        else if (name == "--size")
            ok = takeValue() && valued(parseSize(value, options), "WIDTHxHEIGHT");
        else if (name == "--at")
            ok = takeValue() && valued(parseBarBeat(value, options.startBar), "BAR or BAR:BEAT (beat 0-3)") &&
                 (options.startAtGiven = true);
        else if (name == "--loop")
            ok = takeValue() && valued(parseLoop(value, options), "FROM-TO in bars, FROM below TO") &&
                 (options.loopGiven = true);
        else if (name == "--audio-offset")
            ok = takeValue() && valued(parseNumber(value, options.audioOffsetMs) &&
                                           std::fabs(options.audioOffsetMs) <= kMaxAudioOffsetMs,
                                       "milliseconds between -10000 and 10000");
        else {
            // Quotes the argument as it was typed, including any "=value" part that was cut from
            // name.
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
        if (!ok) {
            // An empty error here means that takeValue found no further argument, since flag and
            // valued each write their own message when they fail.
            if (error.empty()) error = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

// The default size, beat range and keys are repeated here as plain text, so a change to any of
// them needs an edit here too. The help test searches this text for the option and key names.
std::string tool::devUsage(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "The demo with a transport, live reload and the tool overlay, for demo makers.\n"
           "Run it from the folder that holds data/.\n"
           "\n"
           "Options:\n"
           "  --size WxH          window size in pixels (default 1280x720); the window can be resized\n"
           "  --fullscreen        full screen instead of a window\n"
           "  --at BAR[:BEAT]     start at this bar (and beat 0-3), counted from 0\n"
           "  --loop FROM-TO      loop bars FROM up to TO (TO not included)\n"
           "  --audio-offset MS   picture runs MS milliseconds behind the sound (negative: ahead), for\n"
           "                      sound systems or displays that lag\n"
           "  --mute              no sound; the song time runs on the clock\n"
           "  --help              this text\n"
           "\n"
           "Keys:\n"
           "  Space               pause / resume (song and parameters together)\n"
           "  Left / Right        one beat back / forward, onto the beat\n"
           "  Page Up / Page Down one bar back / forward, onto the bar (with Shift: eight bars, onto\n"
           "                      the eight-bar lines the show's sections start on)\n"
           "  Home                back to the start\n"
           "  1 ... 9             first row of scene 0 ... 8 on the timeline (the \"effect\" track)\n"
           "  L                   loop the current eight bars (again: stop looping)\n"
           "  F1                  show / hide the tool overlay\n"
           "  Escape              quit (closing the window quits too)\n"
           "\n"
           "Live reload: saving a shader (or any file it includes), material, texture, sync track or\n"
           "tools/timeline/mokvart.timeline reloads it within a second. A shader or material that fails\n"
           "keeps the last good one on screen; its error shows in the overlay and on the console.\n";
}
