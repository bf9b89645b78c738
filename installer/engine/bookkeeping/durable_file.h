#pragma once
// Whole files written so that a crash or a power cut leaves either the old
// file or the new one, never a part.
#include <optional>
#include <string>

namespace installer {

// Where WriteFlushedFile writes: path + ".new".
std::string NewFileName(const std::string& path);

// Writes text to path + ".new", flushes it to the disk, and nothing more.
bool WriteFlushedFile(const std::string& path, const std::string& text);
// Renames path + ".new" over path, written through to the disk.
bool CommitFlushedFile(const std::string& path);

// The whole content of a file; empty when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace installer
