// Child processes over posix_spawnp: no shell, no environment changes, the pipe's write end kept out
// of the child. SIGPIPE is ignored so a child that dies shows up as a failed write, not our death.
#include "platform/subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace subprocess {

static bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool findProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return isExecutableFile(program);
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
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

Child::~Child() {
    finish();
}

bool Child::start(const std::vector<std::string>& argv, bool pipeInput, std::string& error,
                  const std::string& outputPath) {
    signal(SIGPIPE, SIG_IGN);
    int fds[2] = {-1, -1};
    if (pipeInput && pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeInput) posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    const int result = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pipeInput) close(fds[0]);
    if (result != 0) {
        if (pipeInput) close(fds[1]);
        error = "cannot start " + argv[0] + ": " + strerror(result);
        return false;
    }
    pid = child;
    inputFd = pipeInput ? fds[1] : -1;
    return true;
}

bool Child::write(const void* bytes, size_t size) {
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

bool Child::finish() {
    if (inputFd >= 0) close(inputFd);
    inputFd = -1;
    if (pid < 0) return false;
    int status = 0;
    pid_t waited;
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    pid = -1;
    return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace subprocess
