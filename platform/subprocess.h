// Child programs: found on PATH, started with an argument list (never through a shell, so file names
// from the command line are passed as they are), fed through a pipe on their standard input or with
// their output captured, waited for with or without a time limit. A child gets a process group of its
// own, so a Ctrl-C at the terminal reaches only us and we decide how the child ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Whether `program` names an executable file on PATH (or is a path to one).
bool findProgram(const std::string& program);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv[0]` (looked up on PATH) with `argv`; with `pipeInput` its standard input is a pipe
    // that write() fills; with an `outputPath` its standard output and error go to that file. False
    // with a reason in `error` when it cannot start.
    bool start(const std::vector<std::string>& argv, bool pipeInput, std::string& error,
               const std::string& outputPath = "");
    // Starts like start() with standard output and error going into one pipe that finishWithin() reads.
    bool startCapturing(const std::vector<std::string>& argv, std::string& error);
    // Writes all of `bytes` to the child's standard input; false when the child has gone.
    bool write(const void* bytes, size_t size);
    // Closes the input pipe (the child sees its end) and waits; true when the child exited with 0.
    bool finish();
    // Collects the captured output into `output` until the child closes it, for at most
    // `timeoutSeconds`; then kills the child's whole process group. The exit status, or -1 when the
    // child was killed (`timedOut` says whether by us) or was never started.
    int finishWithin(double timeoutSeconds, std::string& output, bool& timedOut);

private:
    bool spawn(const std::vector<std::string>& argv, bool pipeInput, const std::string& outputPath,
               bool captureOutput, std::string& error);
    // Waits for the child to end and forgets it; the raw wait status, or -1 with no child.
    int reap();

    int pid = -1;
    int inputFd = -1;
    int outputFd = -1;
};

struct ProgramResult {
    bool started = false; // false: the program could not be run at all (`output` says why)
    int status = -1;      // exit status; -1 when it was killed or timed out
    std::string output;   // standard output and error, interleaved as written
};

// Runs a helper program to its end, such as the timeline compiler the developer program calls between
// frames. `argv[0]` is a path or a name looked up on PATH. Kills the program after `timeoutSeconds`.
ProgramResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds);

} // namespace platform
