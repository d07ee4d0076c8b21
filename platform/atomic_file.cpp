/*
 * POSIX file helpers that read bounded files and write files so that a reader never sees half of a
 * write. ReadWholeFile checks type and size both by path and again on the opened descriptor, reads
 * the signature first, then the rest up to one byte past the limit. WriteFileAtomically writes a
 * temporary sibling of the final link target, syncs it, renames it over the target and syncs the
 * folder. CreateFileExclusively writes a new file that appears only when its name is still free:
 * an unnamed O_TMPFILE is linked in, or a named temporary is renamed without replacing.
 * TemporaryNameFor and TemporaryNameProcess share the ".NAME.tmpPID.COUNTER.RANDOM" name format.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace {

FileStatus SystemFailure(const std::string& what, const std::filesystem::path& path, int error) {
  return FileStatus::Failure(what + " " + QuotedPath(path) + ": " + std::strerror(error));
}

std::string SizeText(std::uintmax_t bytes) {
  // Only exact multiples of 1 MiB are shown in MB: 1048576 gives "1 MB", while 1000000 gives
  // "1000000 bytes".
  constexpr std::uintmax_t kMegabyte = 1u << 20;
  if (bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

FileStatus TooLarge(const std::filesystem::path& path, const ReadRules& rules) {
  return FileStatus::Failure("Cannot read " + QuotedPath(path) + ": it is larger than " + SizeText(rules.maxBytes) +
                             ", the limit for a " + std::string(rules.kind.empty() ? "file" : rules.kind));
}

// Reads until `count` bytes are in `out` or the file ends; false on an error.
bool ReadUpTo(int fd, std::string& out, std::size_t count) {
  // count is the total size of out, not the number of bytes to add, so a second call continues
  // after what the first one read.
  char buffer[65536];
  while (out.size() < count) {
    const std::size_t wanted = std::min(sizeof buffer, count - out.size());
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

// Requires maxBytes < text.size(), so text[end] exists. Worked case: "aé" is bytes 61 C3 A9; with
// maxBytes 2, text[2] is a continuation byte, so end moves to 1 and the result is "a".
std::string Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& path) {
  // The atomic counter keeps the names of one process apart across threads, and each thread has
  // its own random generator.
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::string suffix =
      ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." + std::to_string(random() % 1000000);
  // No longer than the name it stands for (a name that fits the folder must
  // not fail for its temporary name), but with at least one character of it.
  std::string stem = path.filename().string();
  // Worked case: "cal.ini" (7 bytes) with the 17-byte suffix ".tmp1234.0.567890" gives length 19,
  // a 1-byte stem "c" and the name ".c.tmp1234.0.567890". A 100-byte name keeps 82 bytes of its
  // stem, so the temporary name is 100 bytes as well.
  const std::size_t length = std::max(stem.size(), suffix.size() + 2);
  stem = Utf8Prefix(stem, length - 1 - suffix.size());
  return path.parent_path() / ("." + stem + suffix);
}

// Gives the PID from a name of that format, and 0 for any other name. The last ".tmp" is used; it
// must not stand at position 0, and it must be followed by exactly three dot-separated numbers
// that end in a digit. ".a.tmp42.7.1234" gives 42, while ".a.tmp42.7" gives 0.
long TemporaryNameProcess(std::string_view name) {
  // ".NAME.tmpPID.COUNTER.RANDOM"
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t tmp = name.rfind(".tmp");
  if (tmp == std::string_view::npos || tmp == 0) return 0;
  std::string_view rest = name.substr(tmp + 4);
  long pid = 0;
  int numbers = 0;
  bool digit = false;
  for (char c : rest) {
    if (c >= '0' && c <= '9') {
      // Only the first number builds the PID, and once it reaches 100000000 further digits are
      // ignored, so a long number cannot overflow.
      if (numbers == 0 && pid < 100000000) pid = pid * 10 + (c - '0');
      digit = true;
    } else if (c == '.' && digit) {
      ++numbers;
      digit = false;
    } else {
      return 0;
    }
  }
  return numbers == 2 && digit ? pid : 0;
}

// write may take fewer bytes than asked; the loop goes on from where it stopped and retries after
// a signal interruption.
bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Syncing the folder makes a rename or link in it durable. An open failure is ignored, and so is
// the result of fsync.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Resolves a chain of symbolic links so that a write replaces the final file while the links keep
// pointing at it. A relative link is resolved against the folder of the link. A missing final
// target is success, for a new file. After 40 hops the result is ELOOP.
bool FollowLinks(const std::filesystem::path& path, std::filesystem::path& target, int& error) {
  target = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno == ENOENT) return true;
      error = errno;
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    std::error_code failure;
    std::filesystem::path next = std::filesystem::read_symlink(target, failure);
    if (failure) {
      error = failure.value();
      return false;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  error = ELOOP;
  return false;
}


// An empty text means a regular file; any other text is the reason shown to the user.
std::string NotARegularFile(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

FileStatus ReadWholeFile(const std::filesystem::path& path, std::string& bytes, const ReadRules& rules) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SystemFailure("Cannot open", path, errno);
  if (std::string why = NotARegularFile(info.st_mode); !why.empty()) {
    return FileStatus::Failure("Cannot read " + QuotedPath(path) + ": " + why);
  }
  // Checked before opening, and again on the descriptor below, because the path may be given
  // another file in between.
  if (static_cast<std::uintmax_t>(info.st_size) > rules.maxBytes) return TooLarge(path, rules);
  // Non-blocking, so that a file swapped for a FIFO since the check cannot
  // hold the open; the descriptor is checked again below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemFailure("Cannot open", path, errno);
  FileStatus status = FileStatus::Success();
  std::string content;
  if (::fstat(fd, &info) != 0) {
    status = SystemFailure("Cannot read", path, errno);
  } else if (std::string why = NotARegularFile(info.st_mode); !why.empty()) {
    status = FileStatus::Failure("Cannot read " + QuotedPath(path) + ": " + why);
  } else if (static_cast<std::uintmax_t>(info.st_size) > rules.maxBytes) {
    status = TooLarge(path, rules);
  } else if (!ReadUpTo(fd, content, rules.signature.size())) {
    status = SystemFailure("Cannot read", path, errno);
  } else if (std::string_view(content) != rules.signature) {
    status = FileStatus::Failure(QuotedPath(path) + " is not a " + std::string(rules.signatureKind));
  } else {
    // One byte more than allowed tells a file that grew beyond the limit.
    const std::size_t allowed = static_cast<std::size_t>(rules.maxBytes);
    content.reserve(static_cast<std::size_t>(info.st_size));
    // Worked case: maxBytes 1000 and a file that has grown to 1500 bytes since fstat; 1001 bytes
    // are read, and 1001 > 1000 gives TooLarge.
    if (!ReadUpTo(fd, content, allowed + 1)) {
      status = SystemFailure("Cannot read", path, errno);
    } else if (content.size() > allowed) {
      status = TooLarge(path, rules);
    }
  }
  ::close(fd);
  // On any failure the caller's bytes are left as they were.
  if (status.ok) bytes = std::move(content);
  return status;
}

// No size or signature rules apply: at most maxBytes bytes are read, and a shorter file simply
// gives fewer.
FileStatus ReadFileStart(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemFailure("Cannot open", path, errno);
  struct stat info {};
  FileStatus status = FileStatus::Success();
  std::string content;
  if (::fstat(fd, &info) != 0) {
    status = SystemFailure("Cannot read", path, errno);
  } else if (std::string why = NotARegularFile(info.st_mode); !why.empty()) {
    status = FileStatus::Failure("Cannot read " + QuotedPath(path) + ": " + why);
  } else if (!ReadUpTo(fd, content, maxBytes)) {
    status = SystemFailure("Cannot read", path, errno);
  }
  ::close(fd);
  if (status.ok) bytes = std::move(content);
  return status;
}

FileStatus WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path target;
  int error = 0;
  if (!FollowLinks(path, target, error)) return SystemFailure("Cannot write", path, error);
  struct stat old {};
  // stat follows links, but target is already resolved. Without an old file, the new one gets 0666
  // minus the umask.
  const bool hadFile = ::stat(target.c_str(), &old) == 0;
  if (hadFile) {
    if (std::string why = NotARegularFile(old.st_mode); !why.empty()) {
      return FileStatus::Failure("Cannot write " + QuotedPath(path) + ": " + why);
    }
    // The permission bits count also for a process that could write anyway.
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      return FileStatus::Failure("Cannot write " + QuotedPath(path) + ": the file is write-protected");
    }
  }
  std::filesystem::path temporary;
  int fd = -1;
  // Up to 16 names are tried; only EEXIST leads to another name, and any other error stops the
  // loop.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = TemporaryNameFor(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return SystemFailure("Cannot create a file beside", path, errno);
  if (hadFile) {
    // Owner and group where allowed (a failure keeps the writer's own); the
    // mode after them, as a change of owner may clear set-id bits.
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  // The chain stops at the first failure. fsync runs before the rename so that the name never
  // points at content that is not yet on disk.
  bool ok = WriteAllBytes(fd, bytes) && (!hadFile || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  error = errno;
  // A failing close also counts, since a delayed write error can show up only there.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // The rename goes to the resolved target, not to path, so a link at path stays a link to the new
  // content.
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return SystemFailure("Cannot write", path, error);
  }
  SyncFolder(target.parent_path());
  return FileStatus::Success();
}

namespace {

// What stands at `name` in the folder `dir`: success when nothing does.
FileStatus NameIsFree(int dir, const std::filesystem::path& folder, const std::string& name, bool& taken) {
  const std::filesystem::path path = folder / name;
  struct stat info {};
  // AT_SYMLINK_NOFOLLOW, so that a dangling symbolic link also counts as holding the name.
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? FileStatus::Success() : SystemFailure("Cannot write", path, errno);
  }
  if (S_ISLNK(info.st_mode)) {
    return FileStatus::Failure("Cannot write " + QuotedPath(path) +
                               ": a symbolic link stands at its name; it is left alone and nothing is written");
  }
  // taken is set only for an entry that is not a symbolic link; a link gives a failure with taken
  // left false.
  taken = true;
  return FileStatus::Failure("Cannot write " + QuotedPath(path) + ": the file already exists");
}

// Links the unnamed file `fd` into `dir` as `name`; errno tells a failure.
bool LinkUnnamed(int fd, int dir, const std::string& name) {
  // Through /proc with AT_SYMLINK_FOLLOW. ENOENT means /proc is not there, and the AT_EMPTY_PATH
  // form is tried instead. Both fail with EEXIST on a taken name.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0;  // without /proc
}

// Gives the temporary file `temporary` of `dir` the name `name` unless that
// name is taken; errno tells a failure.
bool RenameWithoutReplacing(int dir, const std::string& temporary, const std::string& name) {
  // RENAME_NOREPLACE fails with EEXIST on a taken name. EINVAL or ENOSYS means the flag is not
  // available, and a hard link followed by an unlink is used instead.
  if (::renameat2(dir, temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on a taken name too.
  if (::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) != 0) return false;
  ::unlinkat(dir, temporary.c_str(), 0);
  return true;
}

}  // namespace

FileStatus CreateFileExclusively(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                                 bool& taken) {
  taken = false;
  const std::filesystem::path path = folder / name;
  // The name must be one path component; otherwise the file would land outside folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return FileStatus::Failure("Cannot write " + QuotedPath(path) + ": it is no file name");
  }
  // O_NOFOLLOW makes the open fail on a folder that is a symbolic link; lstat then tells that case
  // apart for its own message.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return FileStatus::Failure("Cannot write " + QuotedPath(path) + ": the folder " + QuotedPath(folder) +
                                 " is a symbolic link; it is left alone and nothing is written");
    }
    return SystemFailure("Cannot write", path, errno);
  }
  FileStatus status = NameIsFree(dir, folder, name, taken);
  std::string temporary;
  int fd = -1;
  if (status.ok) {
    // An O_TMPFILE file has no name until it is linked in, so an interrupted write leaves nothing
    // behind. The loop falls back to named temporaries when O_TMPFILE is refused, and it tries new
    // names on EEXIST.
    fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 0; fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && attempt < 16;
         ++attempt) {
      temporary = TemporaryNameFor(name).string();
      fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) status = SystemFailure("Cannot create", path, errno);
  }
  if (fd >= 0) {
    bool ok = WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    // Both ways fail rather than replace when the name has been taken since the first look.
    ok = ok && (temporary.empty() ? LinkUnnamed(fd, dir, name) : RenameWithoutReplacing(dir, temporary, name));
    const int error = errno;
    ::close(fd);
    if (!ok) {
      if (!temporary.empty()) ::unlinkat(dir, temporary.c_str(), 0);
      // Taken since the look above: say by what.
      status = error == EEXIST ? NameIsFree(dir, folder, name, taken) : SystemFailure("Cannot write", path, error);
      if (status.ok) status = SystemFailure("Cannot write", path, error);
    } else {
      ::fsync(dir);
    }
  }
  ::close(dir);
  return status;
}
