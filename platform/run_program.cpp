// Child processes with posix_spawnp and one pipe for both output streams; the wait polls the pipe so
// a program that hangs is killed at its time limit instead of stalling the caller.
#include "platform/run_program.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Makes one read of at most 4096 bytes; the caller loops for more. An interrupted read leaves
// `open` true so it is tried again, while end of file or another error ends the loop.
static void readAvailable(int fd, std::string& output, bool& open) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0)
        output.append(buffer, size_t(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

ProgramResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds) {
    ProgramResult result;
    if (argv.empty()) return result;
    int pipeFds[2];
    // Close-on-exec drops both original ends in the child; the copies made by dup2 lose that flag
    // and survive as its output streams.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.output = std::string("cannot make a pipe: ") + strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> args;
    // The pointers borrow the strings in `argv`, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While we held a write end, the pipe would never report its end and each run would last until
    // the deadline.
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        result.output = "cannot run " + argv[0] + ": " + strerror(spawnError);
        return result;
    }
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool open = true;
    while (open) {
        // The cast drops fractions: with 0.4 ms left the count is 0, which already counts as
        // expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            result.output += "\n(killed after " + std::to_string(int(timeoutSeconds)) + " s)";
            break;
        }
        pollfd waitFor{pipeFds[0], POLLIN, 0};
        if (poll(&waitFor, 1, int(left.count())) > 0) readAvailable(pipeFds[0], result.output, open);
    }
    close(pipeFds[0]);
    int status = 0;
    // Collects the exit status even after a kill, so no zombie remains; death by a signal gives
    // -1.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string executableDirectory() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    std::string full(path, size_t(length));
    // Keeps the slash: in "/opt/demo/run" the last one is at index 9, so 10 characters remain,
    // "/opt/demo/".
    return full.substr(0, full.find_last_of('/') + 1);
}
