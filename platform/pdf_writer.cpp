/*
 * Writes a one-page PDF through libharu and keeps all document state in PdfWriter::State. Every
 * public call checks Usable() and does nothing once the first error is recorded. Text goes through
 * State::Runs: it resolves the current family and weight to a face, splits the UTF-8 text into
 * runs that one face prints, and embeds each face's font once per document. TextWidth,
 * FittingStart and TextOut measure or print those same runs. JPEGs are kept in an index list that
 * ShowImage draws from; BeginDoc must come before drawing, and Finish or EndDoc serialise the
 * document and report the first error.
 */
#include "platform/pdf_writer.h"

#include <hpdf.h>
#include <hpdf_font.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/font_lookup.h"
#include "platform/shell_open.h"

namespace {

// Decodes UTF-8; a byte that starts no valid sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one, 1110xxxx
    // two, 11110xxx three; a stray continuation byte or 0xF8 and above gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // The payload bits of the lead byte, which later continuation bytes extend six bits at a time;
    // for -1 the value is not used.
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    // The whole sequence must lie inside the text, so no read passes its end; for example, a lead
    // 0xE2 as the next-to-last byte (two continuations needed) fails here.
    bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Well-formed sequences are still rejected when they decode above U+10FFFF or to a UTF-16
    // surrogate.
    if (valid && (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    // Only the lead byte is consumed, so the following byte is tried as a new start: 0xC3 followed
    // by 'A' gives U+FFFD and then 'A'.
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return out;
}

// Encodes one code point in one to four bytes chosen by its range, with no check of surrogates or
// of the upper limit; U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The error handler passed to HPDF_New; it is defined after State.
void OnHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* data);

// The ToUnicode map of a font whose character codes are the characters
// themselves (two bytes, Unicode's basic plane): the identity, as ranges of
// codes to Unicode ("bfrange"; each range within one high byte, at most 100
// to a block, the surrogates left out).
std::string IdentityToUnicodeMap() {
  std::vector<std::string> ranges;
  // Each line has at most 21 characters plus the terminator, so 32 bytes always hold it.
  char line[32];
  // Each bfrange line maps <hh00>..<hhFF> to Unicode starting at <hh00>, so every code maps to
  // itself; skipping the high bytes 0xD8 to 0xDF leaves 248 lines.
  for (unsigned high = 0; high <= 0xFF; ++high) {
    if (high >= 0xD8 && high <= 0xDF) continue;
    std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
    ranges.emplace_back(line);
  }
  std::string map =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // The 248 ranges go out in blocks of 100, 100 and 48, each prefixed by its count.
  for (std::size_t first = 0; first < ranges.size(); first += 100) {
    const std::size_t count = std::min<std::size_t>(100, ranges.size() - first);
    map += std::to_string(count) + " beginbfrange\n";
    for (std::size_t i = first; i < first + count; ++i) map += ranges[i];
    map += "endbfrange\n";
  }
  map +=
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n";
  return map;
}

// libharu's UTF-8 fonts print the characters as their own codes (Identity-H)
// but write their ToUnicode map with the operator of encoding maps
// ("begincidrange"), which readers warn about and may reject: the map's
// content is replaced by the identity in the form ToUnicode maps use.
bool RepairToUnicodeMap(HPDF_Font font) {
  // Reaches into libharu's internal font attributes for the memory stream of the font's map. If
  // any link in that chain is missing, it returns false and FontOf records an error.
  auto* attr = static_cast<HPDF_FontAttr>(font->attr);
  if (!attr || !attr->cmap_stream || !attr->cmap_stream->stream) return false;
  HPDF_Stream stream = attr->cmap_stream->stream;
  // The old content is freed first, so the identity map replaces the generated map instead of
  // following it.
  HPDF_MemStream_FreeData(stream);
  // Built once per process and shared by every font, since the identity map does not depend on the
  // font.
  static const std::string map = IdentityToUnicodeMap();
  return HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(map.data()), static_cast<HPDF_UINT>(map.size())) ==
         HPDF_OK;
}

}  // namespace

// Characters that one face prints, in order.
struct TextRun {
  FontFace face;
  // Passed to libharu for printing and whole-run measuring.
  std::string text;  // UTF-8
  // The same characters as code points, so FittingStart can measure them one at a time.
  std::u32string characters;
};

// The per-document state behind PdfWriter. `error` holds the first failure, whether it was
// recorded by Fail or by libharu through OnHaruError, which receives a pointer to it.
struct PdfWriter::State {
  bool autoLaunch = false;
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  std::filesystem::path file;
  std::string error;  // the first error
  // The font used until SetFont is called.
  std::string family = "Arial";
  bool bold = false;
  double size = 12;
  // Keyed by font file and face index, so two faces of one collection are separate fonts; a failed
  // load is stored as null and is not retried.
  std::map<std::pair<std::string, int>, HPDF_Font> loaded;  // face -> font of this document
  // fontconfig's answers, asked once per document.
  std::map<std::pair<std::string, bool>, std::optional<FontFace>> primaries;
  std::map<std::pair<std::string, char32_t>, std::optional<FontFace>> fallbacks;
  // The indices that AddJpegImage returns are positions in this list.
  std::vector<HPDF_Image> images;

  void Fail(std::string text) {
    if (error.empty()) error = std::move(text);
  }
  // False after any error, including libharu's own, and when HPDF_New returned nothing.
  bool Usable() const { return error.empty() && doc; }

  // The libharu font of a face, embedded on first use.
  HPDF_Font FontOf(const FontFace& face) {
    auto key = std::make_pair(face.file.string(), face.index);
    if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    const std::string file = face.file.string();
    // Only a collection needs the face index, and only the extensions ".ttc" and ".TTC" mark one;
    // the trailing HPDF_TRUE embeds the font.
    const bool collection = face.file.extension() == ".ttc" || face.file.extension() == ".TTC";
    const char* name = collection ? HPDF_LoadTTFontFromFile2(doc, file.c_str(), static_cast<HPDF_UINT>(face.index), HPDF_TRUE)
                                  : HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
    // The loader returns the font's name in the document; the font is then fetched in the UTF-8
    // encoding enabled by the constructor.
    HPDF_Font font = name ? HPDF_GetFont(doc, name, "UTF-8") : nullptr;
    if (!font) Fail("the font file \"" + file + "\" cannot be embedded");
    if (font && !RepairToUnicodeMap(font)) Fail("the character map of the font file \"" + file + "\" cannot be written");
    // Stored even when null, so later calls for the same face get null at once.
    loaded.emplace(key, font);
    return font;
  }

  std::vector<TextRun> Runs(std::string_view text, HPDF_Font& primaryFont);

  // Asks MatchFontFace once per family and weight and returns a reference into the map; std::map
  // does not move its elements on insertion, so the reference stays valid.
  const std::optional<FontFace>& Primary() {
    auto key = std::make_pair(family, bold);
    auto it = primaries.find(key);
    if (it == primaries.end()) it = primaries.emplace(key, MatchFontFace(family, bold)).first;
    return it->second;
  }

  // The face that prints `c`: the primary one when it can, else a fallback.
  FontFace FaceFor(const FontFace& primary, char32_t c) {
    if (FaceHasCharacter(primary, c)) return primary;
    // The weight is part of the key because FallbackFace is asked with it.
    auto key = std::make_pair(primary.file.string() + (bold ? "|bold" : "|regular"), c);
    auto it = fallbacks.find(key);
    if (it == fallbacks.end()) it = fallbacks.emplace(key, FallbackFace(family, bold, c)).first;
    // With no fallback face the primary face is returned, and the character is still printed in
    // it.
    return it->second ? *it->second : primary;
  }
};

namespace {

// Only the first error is kept, as in Fail, so later follow-on errors do not hide the cause.
void OnHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  char text[96];
  std::snprintf(text, sizeof text, "PDF writer error 0x%04X (detail %u)", static_cast<unsigned>(error),
                static_cast<unsigned>(detail));
  auto* first = static_cast<std::string*>(data);
  if (first->empty()) *first = text;
}

}  // namespace

PdfWriter::PdfWriter(bool autoLaunch) : state_(std::make_unique<State>()) {
  state_->autoLaunch = autoLaunch;
  // The handler gets &state_->error, which stays valid because State lives on the heap as long as
  // the writer.
  state_->doc = HPDF_New(OnHaruError, &state_->error);
  if (!state_->doc) {
    state_->Fail("out of memory for the PDF writer");
    return;
  }
  // UTF encodings must be enabled before the UTF-8 encoder can be selected.
  HPDF_UseUTFEncodings(state_->doc);
  HPDF_SetCurrentEncoder(state_->doc, "UTF-8");
}

PdfWriter::~PdfWriter() {
  if (state_->doc) HPDF_Free(state_->doc);
}

// True after any error, including a failed HPDF_New.
bool PdfWriter::Failed() const { return !state_->error.empty(); }

void PdfWriter::SetInfo(std::string_view title, std::string_view subject, std::string_view keywords,
                        std::string_view author) {
  if (!state_->Usable()) return;
  const std::pair<HPDF_InfoType, std::string_view> fields[] = {
      {HPDF_INFO_TITLE, title}, {HPDF_INFO_SUBJECT, subject}, {HPDF_INFO_KEYWORDS, keywords}, {HPDF_INFO_AUTHOR, author}};
  // std::string(value) makes a terminated copy that lives until the call returns, since a
  // string_view need not end in a terminator.
  for (const auto& [type, value] : fields) HPDF_SetInfoAttr(state_->doc, type, std::string(value).c_str());
}

void PdfWriter::SetCompression(bool flate) {
  if (!state_->Usable()) return;
  HPDF_SetCompressionMode(state_->doc, flate ? HPDF_COMP_ALL : HPDF_COMP_NONE);
}

// Stored even on a failed writer, so Finish can name the file in its message.
void PdfWriter::SetFileName(const std::filesystem::path& file) { state_->file = file; }

void PdfWriter::BeginDoc() {
  if (!state_->Usable()) return;
  // Without a page, TextOut and ShowImage do nothing and Finish reports that the document was not
  // begun.
  state_->page = HPDF_AddPage(state_->doc);
  // A4 portrait matches kPageWidth and kPageHeight, which the drawing calls use to flip y.
  if (state_->page) HPDF_Page_SetSize(state_->page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
}

// Only stored, with no error check; the face is resolved on the next measuring or printing call.
void PdfWriter::SetFont(std::string_view family, bool bold, double size) {
  state_->family = family;
  state_->bold = bold;
  state_->size = size;
}

std::vector<TextRun> PdfWriter::State::Runs(std::string_view text, HPDF_Font& primaryFont) {
  State& s = *this;
  // The out-parameter is null unless the primary face was found and embedded, which tells callers
  // whether anything can be printed.
  primaryFont = nullptr;
  if (!s.Usable() || text.empty()) return {};
  const std::optional<FontFace> primary = s.Primary();
  if (!primary) {
    s.Fail("no font is installed for \"" + s.family + "\"");
    return {};
  }
  primaryFont = s.FontOf(*primary);
  if (!primaryFont) return {};
  // Runs of characters that one face prints, in order.
  std::vector<TextRun> runs;
  // Neighbouring characters with the same face share a run: "Ab日c" in a Latin face that lacks 日,
  // with a fallback found, gives "Ab", "日" and "c".
  for (char32_t c : DecodeUtf8(text)) {
    const FontFace face = s.FaceFor(*primary, c);
    if (runs.empty() || !(runs.back().face == face)) runs.push_back({face, std::string(), {}});
    AppendUtf8(runs.back().text, c);
    runs.back().characters.push_back(c);
  }
  return runs;
}

// libharu widths are in thousandths of the font size: 500 at size 12 is 6 points.
double PdfWriter::TextWidth(std::string_view text) {
  State& s = *state_;
  HPDF_Font primaryFont = nullptr;
  double width = 0;
  for (const TextRun& run : s.Runs(text, primaryFont)) {
    HPDF_Font font = s.FontOf(run.face);
    // Stops at the first face that cannot be embedded and returns the width so far; on a failed
    // writer Runs is empty and the width is 0.
    if (!font) return width;
    width += HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(run.text.data()),
                                 static_cast<HPDF_UINT>(run.text.size()))
                 .width *
             s.size / 1000.0;
  }
  return width;
}

// Adds the widths of single characters and stops before the first one that would pass `width`. A
// character that brings the total to exactly `width` still fits. The result is re-encoded from
// decoded code points, so invalid bytes come back as U+FFFD.
std::string PdfWriter::FittingStart(std::string_view text, double width) {
  State& s = *state_;
  HPDF_Font primaryFont = nullptr;
  std::string fitting;
  double used = 0;
  for (const TextRun& run : s.Runs(text, primaryFont)) {
    HPDF_Font font = s.FontOf(run.face);
    if (!font) return fitting;
    for (char32_t c : run.characters) {
      std::string one;
      AppendUtf8(one, c);
      const double w = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(one.data()),
                                           static_cast<HPDF_UINT>(one.size()))
                           .width *
                       s.size / 1000.0;
      if (used + w > width) return fitting;
      used += w;
      fitting += one;
    }
  }
  return fitting;
}

void PdfWriter::TextOut(double x, double y, std::string_view text) {
  State& s = *state_;
  if (!s.Usable() || !s.page || text.empty()) return;
  HPDF_Font primaryFont = nullptr;
  const std::vector<TextRun> runs = s.Runs(text, primaryFont);
  // Runs leaves primaryFont null when nothing can be printed.
  if (!primaryFont) return;
  const auto fontSize = static_cast<HPDF_REAL>(s.size);
  // y counts down from the top, while PDF counts up from the bottom. Subtracting the primary
  // font's ascent puts the top of the line box at y: y 24, size 20, ascent 905 gives 841.89 − 24 −
  // 18.1 = 799.79. Every run shares this baseline.
  const double baseline = kPageHeight - y - HPDF_Font_GetAscent(primaryFont) * s.size / 1000.0;
  double penX = x;
  for (const TextRun& run : runs) {
    HPDF_Font font = s.FontOf(run.face);
    if (!font) return;
    // Each run gets its own text object in its own font, and the pen advances by the run's width
    // measured in the font just set.
    HPDF_Page_SetFontAndSize(s.page, font, fontSize);
    HPDF_Page_BeginText(s.page);
    HPDF_Page_TextOut(s.page, static_cast<HPDF_REAL>(penX), static_cast<HPDF_REAL>(baseline), run.text.c_str());
    HPDF_Page_EndText(s.page);
    penX += HPDF_Page_TextWidth(s.page, run.text.c_str());
  }
}

int PdfWriter::AddJpegImage(std::string_view jpeg) {
  State& s = *state_;
  // A failure returns -1 and records the error; ShowImage then does nothing because the writer is
  // no longer usable.
  if (!s.Usable()) return -1;
  HPDF_Image image =
      HPDF_LoadJpegImageFromMem(s.doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.data()), static_cast<HPDF_UINT>(jpeg.size()));
  if (!image) {
    s.Fail("a picture cannot be added");
    return -1;
  }
  s.images.push_back(image);
  return static_cast<int>(s.images.size()) - 1;
}

void PdfWriter::ShowImage(int index, double x, double y, double width, double height) {
  State& s = *state_;
  if (!s.Usable() || !s.page) return;
  if (index < 0 || index >= static_cast<int>(s.images.size())) {
    s.Fail("picture " + std::to_string(index) + " does not exist");
    return;
  }
  // The bottom edge is kPageHeight − y − height because PDF y grows upwards: y 24 and height 78
  // give 739.89.
  HPDF_Page_DrawImage(s.page, s.images[static_cast<std::size_t>(index)], static_cast<HPDF_REAL>(x),
                      static_cast<HPDF_REAL>(kPageHeight - y - height), static_cast<HPDF_REAL>(width),
                      static_cast<HPDF_REAL>(height));
}

FileStatus PdfWriter::Finish(std::string& bytes) {
  State& s = *state_;
  // Built before the checks so every failure message below names the file.
  const std::string cannot = "Cannot write the report " + QuotedPath(s.file) + ": ";
  // Without a file name it returns at once and does not serialise anything.
  if (s.file.empty()) return FileStatus::Failure("Cannot write a report without a file name");
  // A missing page means BeginDoc was not called or could not add a page.
  if (!s.page && s.error.empty()) s.Fail("the document was not begun");
  // Saving can raise a libharu error itself, so Usable is checked again before the stream is read.
  if (s.Usable()) HPDF_SaveToStream(s.doc);
  // Cleared so that a failed writer returns no bytes.
  bytes.clear();
  if (s.Usable()) {
    // The buffer is sized to the stream, and `size` comes back as the count copied, to which the
    // string is trimmed.
    bytes.resize(HPDF_GetStreamSize(s.doc));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_GetContents(s.doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    bytes.resize(size);
  }
  if (!s.error.empty()) return FileStatus::Failure(cannot + s.error);
  return FileStatus::Success();
}

FileStatus PdfWriter::EndDoc() {
  State& s = *state_;
  std::string bytes;
  // Nothing is written when Finish fails, and the viewer opens only after the file has been
  // replaced.
  if (FileStatus finished = Finish(bytes); !finished.ok) return finished;
  FileStatus written = WriteFileAtomically(s.file, bytes);
  if (!written.ok) return written;
  if (s.autoLaunch) OpenWithDefaultApplication(s.file);
  return FileStatus::Success();
}
