#pragma once

// Where the program's read-only files lie. A build keeps them beside the
// executable (build/app/LANGUAGE, ...) and its manuals in build/manual; an
// installed program <prefix>/bin/veldra-qx finds them in
// <prefix>/share/veldra-qx and its manuals in <prefix>/share/doc/veldra-qx,
// so a package and a DESTDIR tree both work. Nothing is ever written there.

#include <filesystem>

// The program folder (LANGUAGE/, sounds, certificate logo, demo and home
// template) of the program file `executable`: its own folder when that holds
// LANGUAGE/ (any case), else ../share/veldra-qx when that does, else its own
// folder (where a missing language file is then named).
std::filesystem::path ProgramFolderOf(const std::filesystem::path& executable);

// The folder of the manuals ("VQX Manual <Language>.PDF") that belong to the
// program file: ../manual beside a build's program folder, else
// ../share/doc/veldra-qx.
std::filesystem::path ManualFolderOf(const std::filesystem::path& executable);

// The running program's file (/proc/self/exe), or the working folder when it
// cannot be read.
std::filesystem::path RunningProgramFile();
