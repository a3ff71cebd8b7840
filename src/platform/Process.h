#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The full path of a program on PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name);

/// Starts a program with exactly these arguments (no shell, nothing re-parsed) and does not
/// wait for it; a background thread reaps it. False when it could not be started.
bool launchDetached(const std::vector<std::string>& argv);

/// Runs a program with these arguments, waits for it and returns what it printed on
/// standard output when it exits with status 0.
std::optional<std::string> runAndCapture(const std::vector<std::string>& argv);

} // namespace platform
