// The capture program's command line: times as seconds or bar:beat, sizes, rates, the output choice,
// and the range checked against the song and snapped to frames. Whatever is refused here ends the
// program with status 2 before anything is rendered or written.
#include "app/capture_options.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The list starts at the first option, with no program name in front of it. An empty list is
// passed on as a count of zero.
static bool parse(std::vector<const char*> args, CaptureOptions& options, std::string& error) {
    return parseCaptureOptions(int(args.size()), args.data(), options, error);
}

// At 128 beats a minute a beat lasts 0.46875 s and a bar of four beats 1.875 s, both counted from
// zero. So 8:0 is 8 * 1.875 = 15 s, 8:2 adds 0.9375 s, and 0:1.5 is a beat and a half, 0.703125 s.
TEST(CaptureTime, SecondsOrBarBeatAt128Bpm) {
    struct Case {
        const char* text;
        double seconds;
    };
    for (const Case& c : {Case{"0", 0.0}, Case{"12.5", 12.5}, Case{".5", 0.5}, Case{"8:0", 15.0},
                          Case{"8:2", 15.9375}, Case{"0:1.5", 0.703125}, Case{"48:0", 90.0}}) {
        // Starts at -1 so that a parser that returns true without storing a result is caught, even
        // for the text "0".
        double seconds = -1.0;
        EXPECT_TRUE(parseSongTime(c.text, 128.0, seconds)) << c.text;
        EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
    }
    // Several of these would pass a plain strtod: "nan", "inf", the leading space, and "1e999",
    // which overflows to infinity. "8:1:2" and "1s" start well but have text left over.
    for (const char* bad :
         {"", "-1", "1e999", "abc", "8:", ":2", "8:-1", "-8:0", "8:1:2", "nan", "inf", "1s", " 1"}) {
        double seconds = 0.0;
        EXPECT_FALSE(parseSongTime(bad, 128.0, seconds)) << '"' << bad << '"';
    }
}

// Each command line gets its own options object, so a value left by an earlier parse cannot make a
// later check pass.
TEST(CaptureOptions, DefaultsAndEveryOption) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--mp4", "out.mp4"}, options, error)) << error;
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.fps, 60);
    EXPECT_FALSE(options.toGiven);

    CaptureOptions all;
    ASSERT_TRUE(parse({"--size", "640x360", "--fps", "30", "--from", "8:0", "--to", "20", "--png", "frames",
                       "--check-finite"},
                      all, error))
        << error;
    EXPECT_EQ(all.width, 640);
    EXPECT_EQ(all.height, 360);
    EXPECT_EQ(all.fps, 30);
    // The bar:beat form goes through the same 128 bpm conversion as above: 8:0 becomes 15 s here,
    // and 2:0 below becomes 3.75 s.
    EXPECT_EQ(all.fromSeconds, 15.0);
    EXPECT_EQ(all.toSeconds, 20.0);
    EXPECT_EQ(all.pngPath, "frames");
    EXPECT_TRUE(all.checkFinite);

    CaptureOptions one;
    ASSERT_TRUE(parse({"--frame", "2:0", "--png", "a.png"}, one, error)) << error;
    EXPECT_TRUE(one.frameGiven);
    EXPECT_EQ(one.frameSeconds, 3.75);

    // Help is accepted without an output, although an empty command line is refused in the next
    // test.
    CaptureOptions help;
    EXPECT_TRUE(parse({"--help"}, help, error));
    EXPECT_TRUE(help.help);
}

TEST(CaptureOptions, MalformedCommandLinesAreRefusedWithAReason) {
    // Where the fault is not the output itself, the row still names one, so that a missing output
    // cannot be the reason for the refusal.
    const std::vector<std::vector<const char*>> bad = {
        {},                                            // no output
        {"--png", "a", "--mp4", "b.mp4"},              // two outputs
        {"--bogus", "--png", "a"},                     // unknown option
        {"--png"},                                     // missing value
        {"--png", ""},                                 // empty name
        {"--size", "640", "--png", "a"},               // no x
        {"--size", "0x360", "--png", "a"},             // zero side
        {"--size", "640x-360", "--png", "a"},          // negative side
        {"--size", "99999x360", "--png", "a"},         // too large
        {"--fps", "0", "--png", "a"},                  // no frames
        {"--fps", "2.5", "--png", "a"},                // not whole
        {"--from", "soon", "--png", "a"},              // not a time
        {"--frame", "1", "--mp4", "a.mp4"},            // one picture is a PNG
        {"--frame", "1", "--from", "2", "--png", "a"}, // one picture has no range
        {"positional", "--png", "a"},                  // stray argument
    };
    for (const auto& args : bad) {
        // Options and error are new for each row, so the reason checked below was written by this
        // very parse.
        CaptureOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

// The end frame is exclusive: 10 s at 30 frames a second gives frames 0 to 299, with 300 as the
// end.
TEST(CaptureRange, CheckedAgainstTheSongAndSnappedToFrames) {
    std::string error;
    CaptureOptions whole;
    whole.fps = 30;
    ASSERT_TRUE(checkCaptureRange(whole, 10.0, error)) << error;
    EXPECT_EQ(whole.firstFrame, 0);
    EXPECT_EQ(whole.endFrame, 300) << "no --to: up to the song's end";

    // The start falls on a whole frame, 15 * 60 = 900. The end does not: 15.9375 * 60 = 956.25 is
    // snapped to 956.
    CaptureOptions part;
    part.fps = 60;
    part.fromSeconds = 15.0;
    part.toSeconds = 15.9375;
    part.toGiven = true;
    ASSERT_TRUE(checkCaptureRange(part, 180.0, error)) << error;
    EXPECT_EQ(part.firstFrame, 900);
    EXPECT_EQ(part.endFrame, 956);

    struct Case {
        double from, to, frame;
        bool frameGiven;
    };
    // The song is 10 s long. Refused are an empty range, a reversed one, an end past the song, a
    // start past it, a range shorter than a frame, and a single picture at 10.01 s. At the default
    // 60 frames a second, 1.0 to 1.004 s is frame 60 to 60.24, which leaves no whole frame between
    // them.
    for (const Case& c : {Case{5, 5, 0, false}, Case{6, 5, 0, false}, Case{0, 10.5, 0, false},
                          Case{11, 12, 0, false}, Case{1.0, 1.004, 0, false}, Case{0, 0, 10.01, true}}) {
        CaptureOptions options;
        options.fromSeconds = c.from;
        options.toSeconds = c.to;
        options.toGiven = true;
        options.frameGiven = c.frameGiven;
        options.frameSeconds = c.frame;
        // The string is shared by the whole test, so it is emptied first. Otherwise the reason
        // from the previous case would satisfy the check for a non-empty one.
        error.clear();
        EXPECT_FALSE(checkCaptureRange(options, 10.0, error))
            << c.from << "-" << c.to << " frame " << c.frame;
        EXPECT_FALSE(error.empty());
    }
}
