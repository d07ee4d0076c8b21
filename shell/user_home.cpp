/*
 * Finds or builds the per-user home folder inside the user's folder. An existing folder is
 * returned untouched; a missing one is copied from the template into a staging folder beside it,
 * which is then renamed into place. Every failure comes back in status with the folder named, and
 * made is set only when this call's rename succeeded.
 */
#include "shell/user_home.h"

#include <unistd.h>

#include <string>

UserHome PrepareUserHome(const std::filesystem::path& userFolder, const std::filesystem::path& templateFolder) {
  namespace fs = std::filesystem;
  UserHome result;
  if (userFolder.empty()) {
    result.status = FileStatus::Failure("No user folder for the home folder \"" + std::string(kUserHomeFolderName) +
                                        "\" (HOME is not set); start with --home DIR.");
    return result;
  }
  result.folder = userFolder / kUserHomeFolderName;
  std::error_code error;
  const fs::file_status existing = fs::status(result.folder, error);
  if (fs::is_directory(existing)) return result;
  if (fs::exists(existing)) {
    result.status = FileStatus::Failure("The home folder " + QuotedPath(result.folder) + " is not a folder.");
    return result;
  }

  // The process ID in the name gives each start its own staging folder.
  const fs::path staging =
      userFolder / ("." + std::string(kUserHomeFolderName) + ".new" + std::to_string(::getpid()));
  // A leftover of this name is removed first; clearing its error lets create_directory alone
  // decide whether staging can go ahead.
  fs::remove_all(staging, error);
  error.clear();
  fs::create_directory(staging, error);
  if (!error && fs::is_directory(templateFolder)) {
    fs::copy(templateFolder, staging, fs::copy_options::recursive, error);
  }
  if (!error) {
    // The rename only after the copy is on disk.
    ::sync();
    fs::rename(staging, result.folder, error);
  }
  if (error) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    // Another start made it at the same moment: that one is as good.
    if (fs::is_directory(result.folder, ignored)) return result;
    result.status =
        FileStatus::Failure("The home folder " + QuotedPath(result.folder) + " could not be made: " + error.message());
    return result;
  }
  result.made = true;
  return result;
}
