/*
 * Finds the read-only program and manual folders from the executable's path. A folder beside the
 * executable that holds a LANGUAGE directory is preferred; otherwise the share tree above the
 * executable's bin folder is used.
 */
#include "platform/program_folder.h"

#include "platform/file_names.h"

namespace {

constexpr const char* kPackageName = "veldra-qx";

bool HoldsLanguageFiles(const std::filesystem::path& folder) {
  std::error_code error;
  // The name is matched in any case, and a check that fails counts as absent.
  return std::filesystem::is_directory(FindPathIgnoringCase(folder, "LANGUAGE"), error);
}

std::filesystem::path InstalledShare(const std::filesystem::path& executable) {
  // <prefix>/bin/program gives <prefix>/share.
  return executable.parent_path().parent_path() / "share";
}

}  // namespace

std::filesystem::path ProgramFolderOf(const std::filesystem::path& executable) {
  const std::filesystem::path beside = executable.parent_path();
  if (HoldsLanguageFiles(beside)) return beside;
  const std::filesystem::path installed = InstalledShare(executable) / kPackageName;
  if (HoldsLanguageFiles(installed)) return installed;
  return beside;
}

std::filesystem::path ManualFolderOf(const std::filesystem::path& executable) {
  // LANGUAGE beside the executable marks a build, whose manuals lie in a manual folder next to the
  // executable's folder.
  if (HoldsLanguageFiles(executable.parent_path())) return executable.parent_path().parent_path() / "manual";
  return InstalledShare(executable) / "doc" / kPackageName;
}

std::filesystem::path RunningProgramFile() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc/self/exe, a name inside the working folder is returned as the program file, so
  // ProgramFolderOf looks in the working folder.
  if (error) return std::filesystem::current_path(error) / kPackageName;
  return executable;
}
