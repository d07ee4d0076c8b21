// vqx_make_icons --input ART.svg --output-dir DIR --category apps|mimetypes --name NAME --sizes 16,32,...
// Renders one of our pictures into the desktop's icon theme layout:
// DIR/<size>x<size>/<category>/<NAME>.png for each size and
// DIR/scalable/<category>/<NAME>.svg.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Prints the message to stderr with the tool's name and returns 1, so main can `return Fail(...)`
// as its exit status.
int Fail(const std::string& text) {
  std::fprintf(stderr, "vqx_make_icons: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform has to be set before QGuiApplication is created, so no display is
  // needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::string input, outputDir, category, name, sizes;
  // Arguments are read as key-value pairs. A trailing key without a value is skipped without an
  // error.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--input") input = value;
    else if (key == "--output-dir") outputDir = value;
    else if (key == "--category") category = value;
    else if (key == "--name") name = value;
    else if (key == "--sizes") sizes = value;
    else return Fail("unknown option " + key);
  }
  if (input.empty() || outputDir.empty() || category.empty() || name.empty() || sizes.empty()) {
    return Fail("usage: --input ART.svg --output-dir DIR --category CATEGORY --name NAME --sizes 16,32,...");
  }
  QSvgRenderer renderer(QString::fromStdString(input));
  if (!renderer.isValid()) return Fail("\"" + input + "\" is no SVG picture that can be drawn");

  namespace fs = std::filesystem;
  std::error_code error;
  // This walks the comma-separated list; for example, "16,32" renders 16 and then 32. A trailing
  // comma ends the loop without producing an empty size.
  for (std::size_t from = 0; from < sizes.size();) {
    std::size_t to = sizes.find(',', from);
    if (to == std::string::npos) to = sizes.size();
    const int size = std::stoi(sizes.substr(from, to - from));
    from = to + 1;
    if (size < 8 || size > 1024) return Fail("size " + std::to_string(size) + " is outside 8..1024");
    const fs::path folder = fs::path(outputDir) / (std::to_string(size) + "x" + std::to_string(size)) / category;
    // A failure here is not checked; it shows up as the failed save below.
    fs::create_directories(folder, error);
    // The image starts fully transparent, so only what the SVG draws is opaque.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    const fs::path file = folder / (name + ".png");
    if (!image.save(QString::fromStdString(file.string()), "PNG")) return Fail("cannot write \"" + file.string() + "\"");
  }
  const fs::path scalable = fs::path(outputDir) / "scalable" / category;
  fs::create_directories(scalable, error);
  const fs::path svg = scalable / (name + ".svg");
  // QFile::copy does not overwrite an existing file, so the old copy is removed first.
  QFile::remove(QString::fromStdString(svg.string()));
  if (!QFile::copy(QString::fromStdString(input), QString::fromStdString(svg.string()))) {
    return Fail("cannot write \"" + svg.string() + "\"");
  }
  // Whatever the permissions of the input, the copy becomes readable by all and writable only by
  // its owner.
  QFile::setPermissions(QString::fromStdString(svg.string()),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  return 0;
}
