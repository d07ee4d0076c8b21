#pragma once

#include <QString>

#include "platform/language.h"

// Line k below the header `section` of the language file; the English text when the file has no
// such section or ends before the line (a language file of an earlier version).
inline QString SectionText(const LanguageStore& language, const char* section, int k, const char* english) {
  const int header = language.IndexOf(section);
  if (header < 0 || header + k >= language.Count()) return QString::fromUtf8(english);
  return QString::fromStdString(language.GetLanguageString(header + k));
}
