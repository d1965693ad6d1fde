// Child processes over posix_spawnp: no shell, no environment changes, our pipe ends kept out of the
// child. SIGPIPE is ignored once a child reads from us, so a child that dies shows up as a failed
// write, not our death. Captured output is polled, so a program that hangs is killed at its limit.
#include "platform/subprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

static bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // The regular-file test matters because execute permission on a directory means it can be
    // searched, so access() alone would accept one.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A name containing a slash skips the search, as it does in posix_spawnp. Otherwise the entries of
// PATH are tried in order until one holds the program.
bool findProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return isExecutableFile(program);
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The comparison includes the end so that a trailing empty entry counts: for "/bin:" the
    // second round starts at 5, equal to the size, and finds an empty entry, which means the
    // current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        if (isExecutableFile(dir + "/" + program)) return true;
        start = end + 1;
    }
    return false;
}

static void closeBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) close(fds[i]);
}

ChildProcess::~ChildProcess() {
    finish();
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool pipeInput, std::string& error,
                         const std::string& outputPath) {
    return spawn(argv, pipeInput, outputPath, false, error);
}

bool ChildProcess::startCapturing(const std::vector<std::string>& argv, std::string& error) {
    return spawn(argv, false, "", true, error);
}

// Common path of start() and startCapturing(). The members are assigned only once the child runs,
// so after a failure on a fresh object pid and both descriptors are still -1 and the destructor
// has nothing to wait for.
bool ChildProcess::spawn(const std::vector<std::string>& argv, bool pipeInput, const std::string& outputPath,
                         bool captureOutput, std::string& error) {
    if (argv.empty()) {
        error = "no program to start";
        return false;
    }
    if (pipeInput) signal(SIGPIPE, SIG_IGN);
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    // The second pipe can fail after the first was made, so the input pair is closed on failure;
    // entries still at -1 are skipped.
    if ((pipeInput && pipe2(input, O_CLOEXEC) != 0) || (captureOutput && pipe2(output, O_CLOEXEC) != 0)) {
        error = std::string("cannot make a pipe: ") + strerror(errno);
        closeBoth(input);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeInput) posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    } else if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Duplicating the descriptor instead of opening the file twice gives both streams one file
        // offset, so neither overwrites the other's text.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 asks for a new group numbered like the child's pid, which is what lets
    // finishWithin() address the whole group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    const int result = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends now live only in the child.
    if (input[0] >= 0) close(input[0]);
    // A write end kept here would stop the reader from ever seeing the end of the output.
    if (output[1] >= 0) close(output[1]);
    if (result != 0) {
        if (input[1] >= 0) close(input[1]);
        if (output[0] >= 0) close(output[0]);
        error = "cannot start " + argv[0] + ": " + strerror(result);
        return false;
    }
    pid = child;
    inputFd = input[1];
    outputFd = output[0];
    return true;
}

// A pipe may take only part of the data, so the loop advances by what was accepted: of 10000
// bytes, a write of 4096 leaves 5904 for the next round. Interrupted writes are repeated.
bool ChildProcess::write(const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(inputFd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        size -= size_t(written);
    }
    return true;
}

// The pipe ends close before the wait, because a child reading its input until the end would
// otherwise never exit. Resetting the fields makes a second call return -1 at once, so the
// destructor may follow an explicit finish().
int ChildProcess::reap() {
    if (inputFd >= 0) close(inputFd);
    if (outputFd >= 0) close(outputFd);
    inputFd = outputFd = -1;
    if (pid < 0) return -1;
    int status = 0;
    pid_t waited;
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    pid = -1;
    return waited >= 0 ? status : -1;
}

bool ChildProcess::finish() {
    const int status = reap();
    // The sign is tested first because -1 is no wait status and must not reach the macros.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Appends what the pipe holds; false once the writers have closed it (or it fails).
static bool readAvailable(int fd, std::string& output) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) output.append(buffer, size_t(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

int ChildProcess::finishWithin(double timeoutSeconds, std::string& output, bool& timedOut) {
    using Clock = std::chrono::steady_clock;
    timedOut = false;
    // Closed before the output is collected: a child that reads all its input first would write
    // nothing until it sees the end.
    if (inputFd >= 0) close(inputFd);
    inputFd = -1;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool open = outputFd >= 0;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // The negative number signals the group, so helpers the child started in it die too.
            // The guard matters: a pid of -1 would be negated to 1, another process.
            if (pid > 0) kill(-pid, SIGKILL);
            timedOut = true;
            break;
        }
        pollfd waitFor{outputFd, POLLIN, 0};
        if (poll(&waitFor, 1, int(left.count())) > 0) open = readAvailable(outputFd, output);
    }
    const int status = reap();
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One string serves both outcomes: it receives the reason when the start fails, otherwise the
// captured text. The local child is already reaped when its destructor runs.
ProgramResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds) {
    ProgramResult result;
    if (argv.empty()) return result;
    ChildProcess child;
    if (!child.startCapturing(argv, result.output)) return result;
    result.started = true;
    bool timedOut = false;
    result.status = child.finishWithin(timeoutSeconds, result.output, timedOut);
    // Added after the captured text, which is kept; the limit is cut to whole seconds, so 2.5
    // prints as 2.
    if (timedOut) result.output += "\n(killed after " + std::to_string(int(timeoutSeconds)) + " s)";
    return result;
}

} // namespace platform
