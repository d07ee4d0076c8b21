/*
 * Loads a language file from the LANGUAGE folder of the program folder and answers lookups on its
 * lines. A string is found by its line number, and a message by its offset from the line reading
 * "MESSAGES". A language name is refused before any path is built. The file is read up to the text
 * file limit and decoded, and a lookup outside the loaded lines returns a "not found" text instead
 * of failing.
 */
#include "platform/language.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/text_decoding.h"

namespace {

// For example, NotFound(7) gives "7 not found", returned in place of a missing string.
std::string NotFound(int i) { return std::to_string(i) + " not found"; }

}  // namespace

FileStatus LanguageStore::LoadLanguage(const std::filesystem::path& programFolder, const std::string& alang) {
  // A language is a file of the language folder: a name with a folder in it
  // ("../../x") would read a file elsewhere.
  const bool plainName = !alang.empty() && alang != "." && alang != ".." &&
                         std::none_of(alang.begin(), alang.end(), [](char c) {
                           // Bytes below 0x20 are control characters. A name such as "../x" or
                           // "a\b" is refused for its separator.
                           return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
                         });
  if (!plainName) {
    return FileStatus::Failure("Language \"" + alang + "\" is no name of a language file in " +
                               (programFolder / "LANGUAGE").string() + ": the name may hold no folder");
  }
  std::filesystem::path relative = std::filesystem::path("LANGUAGE") / (alang + ".txt");
  std::filesystem::path path = FindPathIgnoringCase(programFolder, relative);
  std::error_code error;
  // Only a regular file is accepted, also at the end of a link. The message names the path as
  // asked.
  if (!std::filesystem::is_regular_file(path, error)) {
    return FileStatus::Failure("Language file " + (programFolder / relative).string() + " not found!");
  }
  std::string bytes;
  FileStatus status = ReadWholeFile(path, bytes, {kMaxTextFileBytes, "language file", {}, {}});
  if (!status.ok) return FileStatus::Failure("Language file " + path.string() + " cannot be read! " + status.message);
  // Any lines loaded before are replaced.
  LoadText(bytes);
  return FileStatus::Success();
}

void LanguageStore::LoadText(std::string_view bytes) { lines_ = SplitLines(DecodeTextToUtf8(bytes)); }

int LanguageStore::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // This returns the first line equal to `s` ignoring ASCII case, or -1 when there is none.
    if (EqualsIgnoringAsciiCase(lines_[i], s)) return static_cast<int>(i);
  }
  return -1;
}

std::string LanguageStore::GetLanguageString(int i) const {
  if (i < 0 || i >= Count()) return NotFound(i);
  return lines_[static_cast<std::size_t>(i)];
}

std::string LanguageStore::GetMessageString(int i) const {
  int header = IndexOf("MESSAGES");
  long long line = static_cast<long long>(header) + i;
  if (header < 0 || i < 0 || line >= Count()) return NotFound(i);
  std::string text = lines_[static_cast<std::size_t>(line)];
  // A '#' in a message stands for a line break.
  std::replace(text.begin(), text.end(), '#', '\n');
  return text;
}

// The store holds no lines until LoadLanguage or LoadText fills it.
LanguageStore CreateLanguage() { return LanguageStore(); }
