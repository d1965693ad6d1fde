// Runs a helper program to its end: an argument list (never a shell, so paths pass as they are), its
// standard output and error collected into one text, a time limit. For tools the developer program
// calls between frames, such as the timeline compiler.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    bool started = false; // false: the program could not be run at all (`output` says why)
    int status = -1;      // exit status; -1 when it was killed or timed out
    std::string output;   // standard output and error, interleaved as written
};

// `argv[0]` is a path or a name looked up on PATH. Kills the program after `timeoutSeconds`.
ProgramResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds);

// The folder of the running executable, ending with '/'; empty when the system does not say.
std::string executableDirectory();
