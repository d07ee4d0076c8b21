#pragma once

// Whole-file reading with limits and crash-safe whole-file replacement.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_status.h"

// What a reader accepts: files up to `maxBytes` (far above any real file of
// the kind, so that a wrong or hostile file cannot exhaust memory) and, when
// `signature` is not empty, only files that start with these bytes; they are
// checked before the rest of the file is read.
struct ReadRules {
  std::uintmax_t maxBytes = 0;
  std::string_view kind;           // "settings file": names the limit in messages
  std::string_view signature;      // the first bytes, or empty
  std::string_view signatureKind;  // "PNG file": what a file without the signature is not
};

// Limits of the program's own readers.
inline constexpr std::uintmax_t kMaxTextFileBytes = 16u << 20;   // settings, calibration and language files
inline constexpr std::uintmax_t kMaxImageFileBytes = 128u << 20; // tool images and logos

// Reads every byte of `path` into `bytes`. Only regular files are read: a
// folder, a FIFO, a device or a socket is refused before it is opened for
// reading, so a read never blocks and never runs without end. On failure
// `bytes` is untouched and the message names the file and the reason (the
// system's, or the limit of the rules).
// Without rules a file up to kMaxImageFileBytes is read.
FileStatus ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                         const ReadRules& rules = {kMaxImageFileBytes, "file", {}, {}});

// Reads the first `maxBytes` bytes of `path` (all of a shorter file) into
// `bytes`, for files of which only the start is used. Only regular files are
// read, as by ReadWholeFile.
FileStatus ReadFileStart(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes);

// Replaces `path` with `bytes`: they go to a new temporary file in the same
// folder, which is flushed to disk and renamed over the old one, so a crash
// or a full disk leaves either the complete old or the complete new file.
// - A symbolic link is followed: the file it points to is replaced in its own
//   folder and the link stays a link.
// - An existing target that is not a regular file (a folder, a device, a
//   FIFO) or that is write-protected (no write permission bit, or not
//   writable by this process) is refused and left alone.
// - A replaced file keeps its permission bits, and its owner and group where
//   the process may set them.
FileStatus WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` as a new file `name` in `folder`, never replacing or
// following anything: the file appears under its name complete or not at all
// (written unnamed, or under a temporary name no longer than `name`, flushed,
// then linked in without replacing), so a crash never leaves half a file
// under the name and two writers never get the same file.
// - `folder` must be a folder, not a symbolic link;
// - a symbolic link at `name`, also one that points nowhere, is refused;
// - any other file already at `name` sets `taken` (the caller may choose
//   another name) and nothing is written.
// The message of a failure names the file and the reason.
FileStatus CreateFileExclusively(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                                 bool& taken);

// The file a chain of symbolic links at `path` ends at: `path` itself when it
// is no link, the last name of the chain when that names nothing. False with
// the system's error number (ELOOP for a circle) when the chain cannot be read.
bool FollowLinks(const std::filesystem::path& path, std::filesystem::path& target, int& error);

// A name for a new temporary file beside `path` that no other writer uses at
// the same time: "." + the name + ".tmp" + process id + "." + a counter + "."
// + a random number; the name is shortened so that the temporary name is no
// longer than `path`'s own (for names longer than the numbers).
std::filesystem::path TemporaryNameFor(const std::filesystem::path& path);

// The process id in a temporary file name of TemporaryNameFor, or 0 when the
// name is none of them.
long TemporaryNameProcess(std::string_view name);

// The longest start of `text` of at most `maxBytes` bytes that ends between
// two UTF-8 characters.
std::string Utf8Prefix(std::string_view text, std::size_t maxBytes);

// Writes every byte to the descriptor; false with errno set on a failure.
bool WriteAllBytes(int fd, std::string_view bytes);

// Flushes a folder's entries to disk (a failure loses nothing and is ignored).
void SyncFolder(const std::filesystem::path& folder);

// The reason a file of this mode is no regular file ("it is a folder", ...),
// or empty for a regular file.
std::string NotARegularFile(unsigned mode);
