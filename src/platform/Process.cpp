/*
 * Finds programs on PATH and starts them through posix_spawnp, either left running or with their
 * output captured. Both ways of starting share one spawn helper, which redirects standard streams
 * by descriptor, and both reap the child with waitpid so that no zombie stays behind.
 */
#include "platform/Process.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers borrow the strings' characters, so args must outlive the result; exec needs the
// closing null.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// Spawns with the standard streams given (-1: inherit); the child's other descriptors are
// close-on-exec wherever this program opens them.
std::optional<pid_t> spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd) {
    if (args.empty()) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not carry close-on-exec, so the child keeps its standard stream while the
    // original descriptor closes.
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    auto argv = argvOf(args);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        spdlog::warn("cannot start {}: {}", args[0], std::strerror(rc));
        return std::nullopt;
    }
    return pid;
}

} // namespace

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        // Empty entries are skipped, so "/a::/b" tries only /a and /b, never the current
        // directory.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

bool launchDetached(const std::vector<std::string>& argv) {
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // If the open failed, devnull is -1 and the child inherits standard input.
    auto pid = spawn(argv, devnull, -1);
    if (devnull >= 0) ::close(devnull);
    if (!pid) return false;
    // The pid is copied because the thread outlives this call.
    std::thread([p = *pid] { waitFor(p); }).detach();
    return true;
}

std::optional<std::string> runAndCapture(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    // The parent's write end is closed straight after this; while it stayed open, the read loop
    // would never reach end of file.
    auto pid = spawn(argv, -1, fds[1]);
    ::close(fds[1]);
    std::string out;
    if (pid) {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fds[0]);
    if (!pid) return std::nullopt;
    // Waiting comes after draining the pipe, since a child blocked on a full pipe could never
    // exit.
    int status = waitFor(*pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

} // namespace platform
