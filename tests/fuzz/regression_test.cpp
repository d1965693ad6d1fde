// Every file in tests/fuzz/regressions/<target>/ (inputs the fuzzers once broke a parser with) and
// in the seed corpus tests/fuzz/corpus/<target>/ goes through the same entry as the fuzz target. Each
// input ends normally or with a fatal error; a crash, an assertion or (in the sanitizer build) a
// sanitizer report fails the test.
#include "fuzz_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Target {
    const char* name;
    fuzz::Entry entry;
};

const Target kTargets[] = {
    {"track", fuzz::fuzzTrackFile},
    {"kpl", fuzz::fuzzMeshBinary},
    {"obj", fuzz::fuzzWavefrontObj},
    {"material", fuzz::fuzzMaterialText},
    {"shader_include", fuzz::fuzzShaderIncludes},
    {"image", fuzz::fuzzImageFile},
};

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class FuzzInputs : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override { fuzz::endInputsAtFatalErrors(); }
    void TearDown() override { fuzz::endProcessAtFatalErrors(); }

    // Runs every input of `folder`; returns how many there were.
    size_t runAll(const char* folder) {
        std::filesystem::path root = std::filesystem::path(MOK_SOURCE_DIR) / "tests/fuzz" / folder;
        std::vector<std::filesystem::path> files = inputsIn(root / GetParam().name);
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.string());
            std::vector<uint8_t> bytes = readBytes(file);
            fuzz::runInput(GetParam().entry, bytes.data(), bytes.size());
        }
        return files.size();
    }
};

TEST_P(FuzzInputs, RegressionInputsEndCleanly) {
    runAll("regressions");
}

TEST_P(FuzzInputs, SeedCorpusEndsCleanly) {
    EXPECT_GT(runAll("corpus"), 0u) << "no seed inputs";
}

INSTANTIATE_TEST_SUITE_P(Parsers, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
