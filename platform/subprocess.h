// Child programs for the offline tools: found on PATH, started with an argument list (never through
// a shell, so file names from the command line are passed as they are), fed through a pipe on their
// standard input, waited for. A child gets a process group of its own, so a Ctrl-C at the terminal
// reaches only us and we decide how the child ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace subprocess {

// Whether `program` names an executable file on PATH (or is a path to one).
bool findProgram(const std::string& program);

class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts `argv[0]` (looked up on PATH) with `argv`; with `pipeInput` its standard input is a pipe
    // that write() fills; with an `outputPath` its standard output and error go to that file. False
    // with a reason in `error` when it cannot start.
    bool start(const std::vector<std::string>& argv, bool pipeInput, std::string& error,
               const std::string& outputPath = "");
    // Writes all of `bytes` to the child's standard input; false when the child has gone.
    bool write(const void* bytes, size_t size);
    // Closes the input pipe (the child sees its end) and waits; true when the child exited with 0.
    bool finish();

private:
    int pid = -1;
    int inputFd = -1;
};

} // namespace subprocess
