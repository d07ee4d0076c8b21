/*
 * Carries out the step described in the header with flock, fsync and rename. HomeLock::Acquire
 * keeps writers apart through an advisory lock on a file in the home folder. Begin then rolls
 * forward any journal left behind, and Commit checks every target, writes and flushes the
 * temporaries, and only then writes the journal and renames. RecoverInterruptedSteps, used by
 * Begin and by readers through FinishInterruptedStep, reads the format Commit writes: the header
 * line, one "temporary<TAB>target" line per file relative to the home folder, then "end". Work on
 * the journal runs under the lock; only the cleanup done when no journal exists runs without it.
 */
#include "platform/file_transaction.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "platform/atomic_file.h"

namespace {

// The first line of every journal; RecoverInterruptedSteps treats a file whose first line differs
// in any byte as damaged.
constexpr std::string_view kJournalHeader = "VELDRAQX journal 1";

// Joins an action, the quoted path and the text of a saved error number, e.g. "Cannot write
// <path>: Permission denied".
FileStatus SystemFailure(const std::string& what, const std::filesystem::path& path, int error) {
  return FileStatus::Failure(what + " " + QuotedPath(path) + ": " + std::strerror(error));
}

// `path` inside `home` (both made absolute and free of "." and ".." and of
// links in the folders above the last name)?
bool Inside(const std::filesystem::path& path, const std::filesystem::path& home) {
  // Only the folder above the last name is resolved, so a target that does not exist yet still
  // compares. For example, with home /h, target /h/dev/x.cal matches the parts "/" and "h" and
  // passes, while /hx/x.cal fails on "h" against "hx".
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(home, error);
  if (error) return false;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), error);
  if (error) return false;
  const std::filesystem::path full = folder / path.filename();
  auto r = root.begin();
  auto f = full.begin();
  // An empty part comes from a trailing separator of `home` and ends the comparison.
  for (; r != root.end() && !r->empty(); ++r, ++f) {
    if (f == full.end() || *r != *f) return false;
  }
  return true;
}

// Resolved the same way as Inside. For example, /h/dev/x.cal under home /h gives dev/x.cal. It is
// used for the name check and for the journal, whose lines RecoverInterruptedSteps joins back onto
// the home folder.
std::filesystem::path Relative(const std::filesystem::path& path, const std::filesystem::path& home) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(home, error);
  const std::filesystem::path full =
      std::filesystem::weakly_canonical(path.parent_path(), error) / path.filename();
  return full.lexically_relative(root);
}

// Signal 0 only asks whether the process exists, and EPERM means it exists under another user, so
// it counts as running. Ids of 0 or less are never passed, since kill would then address a process
// group.
bool ProcessRunning(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

FileStatus HomeLock::Acquire(const std::filesystem::path& home, std::string_view who, double waitSeconds,
                             std::unique_ptr<HomeLock>& lock) {
  const std::filesystem::path file = home / kLockName;
  // O_NOFOLLOW makes the open fail on a symbolic link at the lock's name, and O_CREAT lets the
  // first writer make the file. The lock belongs to this open file.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return SystemFailure("Cannot lock the calibration of", home, errno);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  // The lock is tried without blocking so that the wait can end. With 5 seconds that is about 250
  // tries, 20 ms apart, and EINTR is simply another try.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int error = errno;
      ::close(fd);
      return SystemFailure("Cannot lock the calibration of", home, error);
    }
    if (std::chrono::steady_clock::now() >= until) {
      char holder[256] = {};
      // The holder writes its name only after it has the lock. Up to 255 bytes are read; an empty
      // or unreadable file, as between the holder's truncate and its write, gives "another
      // program".
      const ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
      std::string text = got > 0 ? std::string(holder, static_cast<std::size_t>(got)) : "another program";
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      ::close(fd);
      return FileStatus::Failure("The calibration of " + QuotedPath(home) + " is being changed by " + text +
                                 "; try again when it has finished");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string holder = std::string(who) + " (process " + std::to_string(::getpid()) + ")\n";
  // Truncating first keeps an earlier, longer holder name from showing through. A failed write
  // only loses the name in a waiter's message.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t ignored = ::pwrite(fd, holder.data(), holder.size(), 0);
  }
  lock.reset(new HomeLock(fd));
  return FileStatus::Success();
}

HomeLock::~HomeLock() {
  // Closing releases the lock; the file stays for the next writer.
  ::close(fd_);
}

void RemoveTemporariesOfEndedWriters(const std::filesystem::path& home) {
  // The home folder and its folders (device files, reports); a writer that
  // still runs keeps its temporary file.
  std::error_code error;
  std::vector<std::filesystem::path> folders{home};
  // Only the home folder and its direct subfolders are searched, and linked folders are skipped,
  // so the search stays inside the home folder.
  for (const auto& entry : std::filesystem::directory_iterator(home, error)) {
    if (entry.is_directory(error) && !entry.is_symlink(error)) folders.push_back(entry.path());
  }
  for (const auto& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const long pid = TemporaryNameProcess(entry.path().filename().string());
      // TemporaryNameProcess gives 0 for any other name, so only temporary names are touched. This
      // process's own are kept because one of its transactions may still need them, and a failed
      // removal is ignored.
      if (pid != 0 && pid != ::getpid() && !ProcessRunning(pid)) std::filesystem::remove(entry.path(), error);
    }
  }
}

FileStatus RecoverInterruptedSteps(const std::filesystem::path& home) {
  const std::filesystem::path journal = home / kJournalName;
  std::set<std::filesystem::path> folders{home};
  std::error_code error;
  if (std::filesystem::exists(journal, error)) {
    std::string text;
    // The journal is read up to 1 MiB.
    if (FileStatus read = ReadWholeFile(journal, text, {1u << 20, "journal", {}, {}}); !read.ok) return read;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves;
    std::size_t start = 0;
    bool header = false, end = false;
    while (start < text.size()) {
      std::size_t stop = text.find('\n', start);
      if (stop == std::string::npos) stop = text.size();
      const std::string line = text.substr(start, stop - start);
      start = stop + 1;
      if (!header) {
        // A first line other than the header stops parsing with `header` false.
        header = line == kJournalHeader;
        if (!header) break;
      } else if (line == "end") {
        end = true;
        break;
      } else if (std::size_t tab = line.find('\t'); tab != std::string::npos) {
        // A name that is absolute or climbs out with ".." stops parsing before "end". The whole
        // journal then counts as damaged, and no rename is made.
        const std::filesystem::path from = std::filesystem::path(line.substr(0, tab)).lexically_normal();
        const std::filesystem::path to = std::filesystem::path(line.substr(tab + 1)).lexically_normal();
        // Only names inside the home folder, as Commit writes them.
        if (from.is_absolute() || to.is_absolute() || *from.begin() == ".." || *to.begin() == "..") break;
        moves.emplace_back(home / from, home / to);
      }
    }
    // Nothing is renamed unless the journal reads completely from the header to "end". This return
    // also skips the cleanup below, which would otherwise delete the journal's temporaries as
    // those of an ended writer.
    if (!header || !end) {
      return FileStatus::Failure("The journal " + QuotedPath(journal) +
                                 " of an interrupted save is damaged; it was left as it is, and the calibration "
                                 "files may be mixed: check them and remove the journal");
    }
    for (const auto& [temporary, target] : moves) {
      folders.insert(target.parent_path());
      if (!std::filesystem::exists(temporary, error)) continue;  // renamed before the interruption
      // Running this again after a partial roll forward is harmless, because temporaries already
      // renamed are skipped. A failed rename returns with the journal kept, so the next recovery
      // tries again.
      if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return SystemFailure("Cannot finish the interrupted save of", target, errno);
      }
    }
    // Folders are flushed before the journal goes, so the renames are on disk first; a crash in
    // between just replays the journal.
    for (const auto& folder : folders) SyncFolder(folder);
    if (::unlink(journal.c_str()) != 0) return SystemFailure("Cannot remove", journal, errno);
    SyncFolder(home);
  }
  RemoveTemporariesOfEndedWriters(home);
  return FileStatus::Success();
}

FileStatus FinishInterruptedStep(const std::filesystem::path& home, double waitSeconds) {
  std::error_code error;
  // Readers of an intact home folder look for the journal without taking the lock. Under the lock,
  // RecoverInterruptedSteps looks again, since the holder may have finished the step meanwhile.
  // The lock ends when `lock` is destroyed on return.
  if (!std::filesystem::exists(home / kJournalName, error)) {
    RemoveTemporariesOfEndedWriters(home);
    return FileStatus::Success();
  }
  std::unique_ptr<HomeLock> lock;
  if (FileStatus locked = HomeLock::Acquire(home, "a reader", waitSeconds, lock); !locked.ok) return locked;
  return RecoverInterruptedSteps(home);
}

FileTransaction::FileTransaction(std::filesystem::path home, std::unique_ptr<HomeLock> lock)
    : home_(std::move(home)), lock_(std::move(lock)) {}

FileTransaction::~FileTransaction() {
  // This body runs before lock_ is destroyed, so the temporaries are removed under the lock. After
  // Commit has set committed_, they belong to the journal and must stay.
  if (!committed_) RemoveTemporaries();
}

FileStatus FileTransaction::Begin(const std::filesystem::path& home, std::string_view who,
                                  std::unique_ptr<FileTransaction>& transaction, double waitSeconds) {
  std::unique_ptr<HomeLock> lock;
  // The lock comes first so that no other writer can start a step between the recovery and this
  // transaction. On any failure `transaction` stays unset and the lock is released.
  if (FileStatus locked = HomeLock::Acquire(home, who, waitSeconds, lock); !locked.ok) return locked;
  if (FileStatus recovered = RecoverInterruptedSteps(home); !recovered.ok) return recovered;
  transaction.reset(new FileTransaction(home, std::move(lock)));
  return FileStatus::Success();
}

FileTransaction::Change* FileTransaction::Find(const std::filesystem::path& file) {
  // Changes are matched by the name the caller gave, before links are followed.
  for (Change& change : changes_) {
    if (change.file == file) return &change;
  }
  return nullptr;
}

FileStatus FileTransaction::Update(const std::filesystem::path& file,
                                   const std::function<FileStatus(std::string&)>& change) {
  std::string bytes;
  // Content already pending in this step is the base, so several Updates of one file build on each
  // other. Otherwise the file is read, up to 16 MiB, and a missing name starts from empty bytes.
  if (Change* pending = Find(file)) {
    bytes = pending->bytes;
  } else {
    std::error_code error;
    // symlink_status counts a link as existing even when it points nowhere, so a read is tried for
    // it.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, error));
    if (exists) {
      if (FileStatus read = ReadWholeFile(file, bytes, {kMaxTextFileBytes, "calibration file", {}, {}}); !read.ok) {
        return read;
      }
    }
  }
  // `change` edits a copy. On its failure nothing is stored, so the step keeps its previous
  // content.
  if (FileStatus changed = change(bytes); !changed.ok) return changed;
  Replace(file, std::move(bytes));
  return FileStatus::Success();
}

void FileTransaction::Replace(const std::filesystem::path& file, std::string bytes, bool refuseLink) {
  if (Change* pending = Find(file)) {
    pending->bytes = std::move(bytes);
    // refuseLink never goes back to false: once any call asks for it, Commit refuses a link at
    // that name.
    pending->refuseLink = pending->refuseLink || refuseLink;
  } else {
    Change change{file, {}, {}, std::move(bytes)};
    change.refuseLink = refuseLink;
    changes_.push_back(std::move(change));
  }
}

FileStatus FileTransaction::Check(Change& change) const {
  struct stat own {};
  // lstat looks at the name itself, so a link is caught before FollowLinks resolves it.
  if (change.refuseLink && ::lstat(change.file.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
    return FileStatus::Failure("Cannot write " + QuotedPath(change.file) +
                               ": a symbolic link stands at its name; it is left alone and nothing is written");
  }
  int error = 0;
  if (!FollowLinks(change.file, change.target, error)) return SystemFailure("Cannot write", change.file, error);
  if (!Inside(change.target, home_)) {
    return FileStatus::Failure("Cannot write " + QuotedPath(change.file) + ": it is a link to " +
                               QuotedPath(change.target) + ", outside the home folder " + QuotedPath(home_));
  }
  const std::string relative = Relative(change.target, home_).string();
  // The journal separates its two names with a tab and its entries with line breaks, so such a
  // name would be read back as a different pair.
  if (relative.find_first_of("\t\n\r") != std::string::npos) {
    return FileStatus::Failure("Cannot write " + QuotedPath(change.file) + ": its name holds a line break or tab");
  }
  struct stat info {};
  change.existed = ::stat(change.target.c_str(), &info) == 0;
  if (change.existed) {
    if (std::string why = NotARegularFile(info.st_mode); !why.empty()) {
      return FileStatus::Failure("Cannot write " + QuotedPath(change.file) + ": " + why);
    }
    // An existing target needs at least one write bit and must pass access(), which checks with
    // the process's real user and group.
    if ((info.st_mode & 0222) == 0 || ::access(change.target.c_str(), W_OK) != 0) {
      return FileStatus::Failure("Cannot write " + QuotedPath(change.file) + ": the file is write-protected");
    }
    // The permission bits, including the set-id and sticky bits, and the owner and group are kept
    // for the replacement.
    change.mode = info.st_mode & 07777;
    change.owner = info.st_uid;
    change.group = info.st_gid;
  } else if (errno != ENOENT) {
    return SystemFailure("Cannot write", change.file, errno);
  }
  const std::filesystem::path folder = change.target.parent_path();
  // The folder must be writable to create the temporary and rename it. A target without a folder
  // part lies in the current folder.
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
    return SystemFailure("Cannot write", change.file, errno);
  }
  return FileStatus::Success();
}

void FileTransaction::RemoveTemporaries() {
  for (Change& change : changes_) {
    if (!change.temporary.empty()) ::unlink(change.temporary.c_str());
    // Clearing the names makes a second call, as from the destructor after a failed Commit, unlink
    // nothing.
    change.temporary.clear();
  }
}

FileStatus FileTransaction::Commit() {
  if (committed_) return FileStatus::Failure("The save was already done");
  for (Change& change : changes_) {
    // All targets are checked before any temporary exists, so a refusal leaves nothing on disk.
    if (FileStatus checked = Check(change); !checked.ok) return checked;
  }
  std::set<std::filesystem::path> folders;
  for (Change& change : changes_) {
    int fd = -1;
    // O_EXCL never opens another writer's file. On EEXIST a fresh name is tried, up to 16 times,
    // and any other error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      change.temporary = TemporaryNameFor(change.target);
      fd = ::open(change.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int error = errno;
      // This name was not created here, so it is cleared to keep RemoveTemporaries from unlinking
      // another writer's file.
      change.temporary.clear();
      RemoveTemporaries();
      return SystemFailure("Cannot create a file beside", change.file, error);
    }
    if (change.existed) {
      // The owner is set before the mode because changing the owner can clear the set-user-ID and
      // set-group-ID bits. Its failure is ignored: the file then keeps this process as its owner.
      [[maybe_unused]] const int ignored = ::fchown(fd, change.owner, change.group);
    }
    // A new file keeps the mode open gave it, 0666 less the umask. fsync makes the content durable
    // before any journal names the file.
    bool ok = WriteAllBytes(fd, change.bytes) && (!change.existed || ::fchmod(fd, change.mode) == 0) &&
              ::fsync(fd) == 0;
    int error = errno;
    // A close error counts only when every step before it succeeded, so the first failure's error
    // number is the one reported.
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (!ok) {
      RemoveTemporaries();
      return SystemFailure("Cannot write", change.file, error);
    }
    folders.insert(change.target.parent_path());
  }
  // Flushing the folders makes the temporaries' names durable before the journal refers to them.
  for (const auto& folder : folders) SyncFolder(folder);

  std::string journal = std::string(kJournalHeader) + "\n";
  for (const Change& change : changes_) {
    // For a target home/dev/x.cal, the line holds the temporary's name relative to home, a tab,
    // and dev/x.cal.
    journal += Relative(change.temporary, home_).string() + "\t" + Relative(change.target, home_).string() + "\n";
  }
  journal += "end\n";
  // WriteFileAtomically leaves no journal or a complete one; on failure the step has not happened.
  if (FileStatus written = WriteFileAtomically(home_ / kJournalName, journal); !written.ok) {
    RemoveTemporaries();
    return written;
  }
  // From here on the step has happened: what a failure leaves undone, the
  // next step on this home folder finishes from the journal.
  committed_ = true;
  for (Change& change : changes_) {
    // A failed rename returns with the journal in place for the next recovery.
    if (::rename(change.temporary.c_str(), change.target.c_str()) != 0) {
      return SystemFailure("The save is complete but waits to be finished: cannot replace", change.file, errno);
    }
  }
  // The renames are flushed before the journal is removed, so a crash cannot lose renames after
  // the journal that would replay them is gone. The final flush of home makes the removal durable.
  for (const auto& folder : folders) SyncFolder(folder);
  const std::filesystem::path journalFile = home_ / kJournalName;
  if (::unlink(journalFile.c_str()) != 0) return SystemFailure("Cannot remove", journalFile, errno);
  SyncFolder(home_);
  return FileStatus::Success();
}
