/*
 * Runs the poppler command-line tools and qpdf through the shell and parses their text output:
 * page text, words with their boxes, info fields, images, fonts, a rendered page and reader
 * complaints. Each function hands one command to RunTool and works on the captured standard
 * output.
 */
#include "tests/report/poppler_tools.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <regex>
#include <sstream>

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// &amp; is replaced last, so an escaped entity decodes only once: "&amp;lt;" becomes "&lt;", not
// "<".
std::string DecodeEntities(std::string text) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) text.replace(at, std::strlen(from), to);
  }
  return text;
}

}  // namespace

std::string RunTool(const std::string& command) {
  std::string out;
  // Standard error is discarded and the exit status ignored. A command that cannot be started
  // gives an empty string.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string PdfText(const std::filesystem::path& pdf) { return RunTool("pdftotext " + Quoted(pdf) + " -"); }

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
  const std::string html = RunTool("pdftotext -bbox " + Quoted(pdf) + " -");
  static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), DecodeEntities((*it)[5])});
  }
  return words;
}

// Takes the word that starts within 1 unit of (x, y) and appends the words that follow it on that
// line. A word follows if it starts no earlier than 0.5 before the current word's end and the gap
// is under half that word's height. For a word 10 high, a gap of 4 joins and a gap of 6 does not.
std::string TextAt(const std::vector<PdfWord>& words, double x, double y) {
  std::vector<const PdfWord*> line;
  for (const PdfWord& w : words) {
    if (std::abs(w.yMin - y) <= 1) line.push_back(&w);
  }
  const PdfWord* current = nullptr;
  for (const PdfWord* w : line) {
    if (std::abs(w->xMin - x) <= 1) current = w;
  }
  if (!current) return {};
  std::string text = current->text;
  for (bool more = true; more;) {
    more = false;
    for (const PdfWord* w : line) {
      if (w->xMin > current->xMax - 0.5 && w->xMin - current->xMax < 0.5 * (current->yMax - current->yMin)) {
        text += " " + w->text;
        current = w;
        more = true;
        break;
      }
    }
  }
  return text;
}

std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
  std::istringstream out(RunTool("pdfinfo " + Quoted(pdf)));
  for (std::string line; std::getline(out, line);) {
    // Only a line that begins with the field and a colon counts. Asking for "Pages" in "Pages:
    // 3" gives "3" once the leading spaces are cut.
    if (line.rfind(field + ":", 0) != 0) continue;
    std::string value = line.substr(field.size() + 1);
    value.erase(0, value.find_first_not_of(' '));
    return value;
  }
  return {};
}

std::vector<PdfImage> PdfImages(const std::filesystem::path& pdf) {
  std::istringstream out(RunTool("pdfimages -list " + Quoted(pdf)));
  std::vector<PdfImage> images;
  std::string line;
  // The first two lines are the column header and its rule. A row whose fields do not all parse is
  // dropped.
  std::getline(out, line);
  std::getline(out, line);
  while (std::getline(out, line)) {
    std::istringstream fields(line);
    std::string page, num, type, color, comp, bpc, enc, interp, object, generation;
    PdfImage image;
    fields >> page >> num >> type >> image.width >> image.height >> color >> comp >> bpc >> enc >> interp >> object >>
        generation >> image.xPpi >> image.yPpi;
    if (fields) images.push_back(image);
  }
  return images;
}

std::vector<PdfFont> PdfFonts(const std::filesystem::path& pdf) {
  std::istringstream out(RunTool("pdffonts " + Quoted(pdf)));
  std::vector<PdfFont> fonts;
  std::string line;
  std::getline(out, line);
  std::getline(out, line);
  while (std::getline(out, line)) {
    std::istringstream fields(line);
    std::string name, type1, type2, encoding, emb;
    fields >> name >> type1 >> type2 >> encoding >> emb;
    if (auto plus = name.find('+'); plus != std::string::npos) name = name.substr(plus + 1);
    fonts.push_back({name, emb == "yes"});
  }
  return fonts;
}

bool RenderPage(const std::filesystem::path& pdf, int dpi, const std::filesystem::path& png) {
  std::filesystem::path stem = png;
  // -singlefile makes pdftoppm append .png to the root it is given, so page.png is passed as page.
  stem.replace_extension();
  RunTool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " " + Quoted(pdf) + " " + Quoted(stem));
  return std::filesystem::exists(png);
}

std::string ReaderComplaints(const std::filesystem::path& pdf) {
  // pdftotext writes its text to /dev/null and its complaints through cat, so RunTool's
  // 2>/dev/null does not drop them. qpdf's output is echoed only when the check fails.
  return RunTool("pdftotext " + Quoted(pdf) + " /dev/null 2>&1 | cat") +
         RunTool("out=$(qpdf --check " + Quoted(pdf) + " 2>&1) || echo \"qpdf --check: $out\"");
}
