#pragma once

#include <string>

// A file the program writes for the user (a run's report, a history file, an image): written
// whole to a new file in the same folder and then renamed over the named path, so that a
// reader never sees half of it and a failure leaves the file as it was; and never through a
// symbolic link at the named path, which is refused, so that a planted link cannot make the
// program overwrite the file it points to. Paths are bytes (UTF-8 on Windows).

// Why `path` cannot be written so: "it is a symbolic link, which is not followed", "it is not a
// plain file"; empty when it can (nothing there yet, or a plain file).
std::string OutputFileProblem(const std::string& path);

// `contents` as the whole file at `path`. False with `problem`.
bool WriteOutputFile(const std::string& path, const std::string& contents, std::string& problem);
// The file at `path` (none yet: empty) with `text` after it, written the same way. False with
// `problem`.
bool AppendToOutputFile(const std::string& path, const std::string& text, std::string& problem);
