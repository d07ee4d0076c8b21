#pragma once

#include <filesystem>

// The program folder of the running vqx: LANGUAGE/ and the certificate logo,
// beside the executable in a build, under ../share/veldra-qx when installed.
std::filesystem::path ProgramFolder();
