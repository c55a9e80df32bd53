#pragma once
// File helpers of the platform layer: private directories, atomic replacement of a file,
// whole-file reads and appended lines. Failures come back as an error text, never thrown.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuv::files {

/// Creates `dir` (and its parents) when missing and sets it to 0700; empty on success.
std::string MakePrivateDirectory(const std::filesystem::path& dir);

/// Replaces `path` by `content`: writes `path`.tmp (mode 0600), flushes it to disk, renames
/// it over `path` and flushes the directory. On failure the old file is untouched.
std::string WriteAtomically(const std::filesystem::path& path, std::string_view content);

/// The whole file; nothing when it cannot be read (`error` says why; empty when missing).
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::string& error);

/// Appends one line (a newline is added) to a 0600 file, creating it when missing.
std::string AppendLine(const std::filesystem::path& path, std::string_view line);

/// `path` renamed to `path`.`suffix`-N with the first free N from 1; the new path or empty.
std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix, std::string& error);

}  // namespace zuv::files
