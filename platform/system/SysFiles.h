// Whole-file access shared by every reader and writer of the programs: readers take
// regular files only, and every save goes through one safe replacement of the file.
#pragma once

#include <cstdio>
#include <string>

namespace sys {

// Opens a regular file for binary reading; nullptr for anything else (a missing file, a
// folder, a device, a pipe), so that callers report all of them as a missing file. Never
// waits for a pipe's writer.
std::FILE* OpenRegularFile(const std::string& sPath);

// The whole content of a regular file; false (sContent empty) when OpenRegularFile refuses
// it or the read fails.
bool ReadWholeFile(const std::string& sPath, std::string& sContent);

// Saves sContent as the file sPath and reports whether all of it reached the disk.
// - As a rule the content goes to a new file in the same folder, flushed to the disk and
//   then renamed over the old one: a failure (a full disk, a write error) removes the new
//   file and leaves the old one, or no file at all for a new name.
// - Where a rename would change what users rely on, the file is written in place instead
//   (truncated, written, flushed), as editors do: when its folder is not writable, when it
//   has more than one hard link, or when it belongs to another user (or a group that the
//   new file cannot get). A failure then is reported just the same, but the file may be cut.
// - A symbolic link is followed, also to a file not written yet, which is created where
//   the link points; the link stays.
// - Refused (false, nothing changes): a folder, device or pipe in the file's place, a file
//   without any write permission or that we may not write, a loop of links.
// - A new file gets the mode 0666 less the umask; a replaced file keeps its mode.
// piError, when given, receives the reason of a failure (an errno value), 0 on success.
bool WriteWholeFile(const std::string& sPath, const std::string& sContent, int* piError = nullptr);

}  // namespace sys
