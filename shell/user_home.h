#pragma once

// The home folder of a start from the desktop's menu. The menu starts the
// program in the user's own folder, which must not fill up with settings and
// report folders, so such a start uses "VELDRA QX" inside the user's folder:
// made on the first start from the program's home template, then kept with
// whatever the user did in it.

#include <filesystem>

#include "platform/file_status.h"

inline constexpr const char* kUserHomeFolderName = "VELDRA QX";
// The home template inside the program folder.
inline constexpr const char* kHomeTemplateFolderName = "home";

struct UserHome {
  FileStatus status;
  std::filesystem::path folder;  // userFolder / "VELDRA QX"
  bool made = false;             // made from the template by this call
};

// The home folder "VELDRA QX" inside `userFolder` ($HOME). An existing folder
// is used as it is. A missing one is made from `templateFolder` (copied
// whole; a missing template gives an empty home folder, whose settings are
// the defaults): the copy is made in a temporary folder beside it and renamed
// when complete, so a crash never leaves a half-made home folder that a later
// start would take as one. Failures name the folder and the reason: an empty
// `userFolder`, a file of that name, a folder that cannot be written.
UserHome PrepareUserHome(const std::filesystem::path& userFolder, const std::filesystem::path& templateFolder);
