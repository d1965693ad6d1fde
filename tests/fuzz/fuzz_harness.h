// Shared by the fuzz targets and their regression test: each target is a plain function over one input
// that the libFuzzer build wraps in LLVMFuzzerTestOneInput (MOK_FUZZ_TARGET) and the normal build calls
// from test_fuzz. A fatal error ends the input, not the process: the logger's handler for tests throws
// `fuzz::FatalError` back to `fuzz::runInput`, unwinding the parser's own objects on the way so
// nothing it held is left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fuzz {

// One input through one parser; throws FatalError where the program would have ended.
using Entry = void (*)(const uint8_t* data, size_t size);

// The fatal message, thrown in place of the fatal path (message box, process exit).
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Installs a logger (when none is installed) and makes every fatal error throw FatalError.
void endInputsAtFatalErrors();
// Fatal errors end the process again, as in every other test.
void endProcessAtFatalErrors();

// Runs `entry` on one input; a fatal error is a finished input like any other.
void runInput(Entry entry, const uint8_t* data, size_t size);

// A path under this process's scratch folder (made on first use, removed at exit), and a file written
// there with exactly the given bytes; folders on the way are made.
std::string scratchPath(const std::string& relative);
void writeScratchFile(const std::string& relative, const uint8_t* data, size_t size);
void removeScratchFile(const std::string& relative);

// A violated property of a parser's result: a crash the fuzzer reports with the input.
[[noreturn]] void failProperty(const char* what);

// The targets, one per parser.
void fuzzTrackFile(const uint8_t* data, size_t size);
void fuzzMeshBinary(const uint8_t* data, size_t size);
void fuzzWavefrontObj(const uint8_t* data, size_t size);
void fuzzMaterialText(const uint8_t* data, size_t size);
void fuzzShaderIncludes(const uint8_t* data, size_t size);
void fuzzImageFile(const uint8_t* data, size_t size);

} // namespace fuzz

#ifdef MOK_LIBFUZZER
#define MOK_FUZZ_TARGET(entry)                                                                               \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                                     \
        fuzz::endInputsAtFatalErrors();                                                                      \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                                \
        fuzz::runInput(entry, data, size);                                                                   \
        return 0;                                                                                            \
    }
#else
#define MOK_FUZZ_TARGET(entry)
#endif
