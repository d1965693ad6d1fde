// File layer: paths, listings, modification times and whole-file reads in a scratch data root.
#include "app/logger.h"
#include "platform/fsys.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Exercises the file functions on small files made for each test, checking return values, warnings
// on stderr and fatal messages. The fixture gives each test an empty directory and points the
// global fsys::dataRoot at it, so DataFile finds files by bare name, while the listing, time and
// whole-file functions get full paths under root. Tests create their input first, mostly through
// write, then call the function. Fatal cases run as death tests, so the exit does not end the test
// program.
class Fsys : public ::testing::Test {
protected:
    void SetUp() override {
        // Named per test, not per process: death tests end without TearDown, and the next run reuses it.
        root = fs::temp_directory_path() /
               (std::string("mok_fsys_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run left behind; stale files would upset tests that expect an
        // exact listing or a missing file.
        fs::remove_all(root);
        // Creates the root as well as sub, which is there so that the listing test has a directory
        // to leave out.
        fs::create_directories(root / "sub");
        savedRoot = fsys::dataRoot;
        // The slash is needed because buildDataPath joins root and name without adding a
        // separator.
        fsys::dataRoot = root.string() + "/";
    }
    void TearDown() override {
        fsys::dataRoot = savedRoot;
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the bytes can be read as soon as
    // this returns. Zero bytes inside the string are written too.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    fs::path root;
    std::string savedRoot;
};

TEST_F(Fsys, BuildDataPathPrefixesTheRootAsIs) {
    EXPECT_EQ(fsys::buildDataPath("textures/"), fsys::dataRoot + "textures/");
}

TEST(FsysNames, BaseNameAndExtension) {
    struct Case {
        const char* path;
        const char* base;
        const char* ext;
    };
    // The last dot of the last path component splits the name, and the extension keeps its dot:
    // "a.b.c" gives "a.b" and ".c". A dot in a directory name does not count, and "x." has the
    // extension ".".
    for (const Case& c : {Case{"data/textures/wall.png", "wall", ".png"}, Case{"a.b.c", "a.b", ".c"},
                          Case{"noext", "noext", ""}, Case{"dir.d/file", "file", ""}, Case{"x.", "x", "."}}) {
        EXPECT_EQ(fsys::baseName(c.path), c.base) << c.path;
        EXPECT_EQ(fsys::extension(c.path), c.ext) << c.path;
    }
}

TEST_F(Fsys, ListingGivesFileNamesOnly) {
    write("one.txt", "1");
    // The entry already present shows that listFiles appends to the vector and does not clear it.
    std::vector<std::string> names{"kept"};
    fsys::listFiles(root.string(), names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "one.txt"}));
}

TEST_F(Fsys, ListingAMissingDirectoryIsFatal) {
    std::vector<std::string> names;
    EXPECT_FATAL(fsys::listFiles((root / "nope").string(), names),
                 "Couldn't open directory .*nope for listing");
    // An empty path is not taken to mean the current directory; the two spaces in the message are
    // where the empty name goes.
    EXPECT_FATAL(fsys::listFiles("", names), "Couldn't open directory  for listing");
}

TEST_F(Fsys, ModificationTimeOfAMissingFileIsZeroWithOneWarning) {
    std::string path = (root / "missing.png").string();
    CaptureStderr();
    EXPECT_EQ(fsys::fileLastModified(path), 0u);
    // The whole captured text is compared, so a second warning or any other output would fail the
    // test.
    EXPECT_EQ(GetCapturedStderr(),
              "WARNING: Couldn't open file " + path + " for read in fsys::fileLastModified\n");
}

TEST_F(Fsys, ModificationTimeFollowsTheFile) {
    write("a.txt", "a");
    std::string path = (root / "a.txt").string();
    // Setting the times by hand puts them an hour apart without waiting.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    uint64_t before = fsys::fileLastModified(path);
    fs::last_write_time(path, fs::file_time_type::clock::now());
    uint64_t after = fsys::fileLastModified(path);
    EXPECT_GT(before, 0u);
    // 3600 seconds of 10,000,000 units each make 3.6e10, and the tolerance of 1e7 is one second.
    EXPECT_NEAR(double(after - before), 3600e7, 1e7); // an hour in 100-ns units
    // File times and systemTimeNow must share one scale and starting point for this comparison to
    // hold.
    EXPECT_LE(after, fsys::systemTimeNow());
}

// A batch answers for its paths with the times it read, a missing file's warning on every ask, and
// only on its own thread; paths it did not read, and every path once it ends, are read afresh.
TEST_F(Fsys, TimeBatchAnswersWithWhatItReadWhileItLives) {
    write("a.txt", "a");
    write("b.txt", "b");
    const std::string a = (root / "a.txt").string(), b = (root / "b.txt").string();
    const std::string missing = (root / "missing.txt").string();
    const auto hoursAgo = [](int hours) {
        return fs::file_time_type::clock::now() - std::chrono::hours(hours);
    };
    fs::last_write_time(a, hoursAgo(2));
    const uint64_t readBefore = fsys::fileLastModified(a);
    {
        // The batch reads its paths here, so the change to the file's time on the next line comes
        // too late for it.
        fsys::FileTimeBatch batch({a, missing});
        fs::last_write_time(a, hoursAgo(1));
        EXPECT_EQ(fsys::fileLastModified(a), readBefore);
        uint64_t onOtherThread = 0;
        // Joining at once makes sure the result is written before it is compared. This thread gets
        // the new time, an hour after the one the batch holds.
        std::thread([&] { onOtherThread = fsys::fileLastModified(a); }).join();
        EXPECT_NEAR(double(onOtherThread - readBefore), 3600e7, 1e7);

        const std::string warning =
            "WARNING: Couldn't open file " + missing + " for read in fsys::fileLastModified\n";
        // Asking twice shows that the stored answer does not swallow the warning after its first
        // use.
        for (int ask = 0; ask < 2; ++ask) {
            CaptureStderr();
            EXPECT_EQ(fsys::fileLastModified(missing), 0u);
            EXPECT_EQ(GetCapturedStderr(), warning);
        }
        write("missing.txt", "now here");
        // Captured only to keep the expected warning out of the test output; its text was checked
        // above.
        CaptureStderr();
        EXPECT_EQ(fsys::fileLastModified(missing), 0u) << "the batch read it missing";
        GetCapturedStderr();
        // This path was not given to the batch, so it is looked up normally even while the batch
        // lives.
        EXPECT_GT(fsys::fileLastModified(b), 0u);
    }
    EXPECT_NEAR(double(fsys::fileLastModified(a) - readBefore), 3600e7, 1e7);
    EXPECT_GT(fsys::fileLastModified(missing), 0u);
}

TEST_F(Fsys, DataFileReadsBytesAndMakesText) {
    // The explicit length 4 keeps the zero byte and the c; without it the string would stop after
    // "ab".
    write("song.bin", std::string("ab\0c", 4));
    fsys::DataFile file("song.bin");
    EXPECT_EQ(file.byteSize(), 4);
    EXPECT_EQ(file.getPath(), fsys::dataRoot + "song.bin");
    EXPECT_EQ(file.getBaseName(), "song");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes()), 4), std::string("ab\0c", 4));
    // Index 4 is one past the last byte: getText adds a terminator that byteSize does not count.
    EXPECT_EQ(file.getText()[4], '\0');
    EXPECT_GT(file.lastModified, 0u);
    EXPECT_GE(file.loadedAt, file.lastModified);
}

TEST_F(Fsys, EmptyFileHasEmptyText) {
    write("empty.txt", "");
    fsys::DataFile file("empty.txt");
    EXPECT_EQ(file.byteSize(), 0);
    // Even without any bytes, getText must return a valid, terminated string and not null.
    EXPECT_STREQ(file.getText(), "");
}

TEST_F(Fsys, MissingFileIsFatalWithItsFullPath) {
    EXPECT_FATAL(fsys::DataFile("gone.mp3"), "Couldn't open file .*/gone.mp3$");
}

TEST_F(Fsys, OtherFileSourceIsFatal) {
    write("a.txt", "a");
    EXPECT_FATAL(
        {
            fsys::fileSource = 1;
            fsys::DataFile("a.txt");
        },
        "Invalid file source type!");
}

// What stands where a data file should be decides the fatal message; none of them is read as bytes,
// and a pipe is refused without waiting for a writer.
TEST_F(Fsys, DataFileRefusesWhatIsNotAReadableFile) {
    fs::create_directories(root / "colorlut.png");
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a check
    // made only after such an open would hang the test.
    ASSERT_EQ(mkfifo((root / "pipe.track").c_str(), 0600), 0);
    std::ofstream(root / "huge.mat").close();
    // 3 << 30 is 3221225472, three times the limit of 1073741824. The cast is needed because the
    // shift would overflow an int.
    fs::resize_file(root / "huge.mat", uintmax_t(3) << 30); // sparse: costs no disk space
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{"colorlut.png", "Couldn't read file .*/colorlut.png: not a regular file$"},
          Case{"pipe.track", "Couldn't read file .*/pipe.track: not a regular file$"},
          Case{"huge.mat", "Couldn't read file .*/huge.mat: 3221225472 bytes is above the limit "
                           "of 1073741824$"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(fsys::DataFile file(c.name), ::testing::ExitedWithCode(1),
                    std::string("ERROR: ") + c.message);
    }
}

TEST_F(Fsys, WholeFileReadsKeepSixtyFourBitSizes) {
    std::ofstream(root / "big.bin").close();
    // The size is 4294967301, which cut to 32 bits would be 5 and would slip under the limit.
    fs::resize_file(root / "big.bin", (uintmax_t(1) << 32) + 5);
    // Filled beforehand so that the check for an empty vector proves the refusal cleared it.
    std::vector<uint8_t> bytes{1, 2, 3};
    int64_t size = 0;
    EXPECT_EQ(fsys::readWholeFile((root / "big.bin").string(), bytes, size), fsys::ReadResult::TooLarge);
    // The true size is reported even though nothing was read.
    EXPECT_EQ(size, (int64_t(1) << 32) + 5);
    EXPECT_TRUE(bytes.empty());

    write("small.bin", "abc");
    EXPECT_EQ(fsys::readWholeFile((root / "small.bin").string(), bytes, size), fsys::ReadResult::Ok);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
    // Here a missing file is a result for the caller to handle, whereas DataFile ends the process.
    EXPECT_EQ(fsys::readWholeFile((root / "none.bin").string(), bytes, size), fsys::ReadResult::CannotOpen);
}
