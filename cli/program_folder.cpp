/*
 * Finds the program folder from the running executable's path.
 */
#include "cli/program_folder.h"

#include "platform/program_folder.h"

std::filesystem::path ProgramFolder() { return ProgramFolderOf(RunningProgramFile()); }
