/*
 * Turns a simulated sample and the gauge's optics into a sensor image of light once, then exposes
 * it for each frame. The constructor converts the sample from millimetres to pixels with
 * SampleGeometry and draws the light section as the corrected picture. It fills each sensor row
 * from the picture row that the program's mirror maps it to, undoing the trapezoid correction.
 * Render and RenderTime scale that image by an exposure factor times the material's reflectance,
 * add noise seeded by the frame number, and then apply the camera's mirror and flip. Optics
 * settings given as text are checked against a table of names and ranges and written through
 * per-property accessors.
 */
#include "capture/simulated_optics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Stands in for any shutter step whose time is 0 or less.
constexpr double kShortestSeconds = 1.0 / 10000;  // the sensor's "Max" step
constexpr double kReferenceGain = 80;
// The gain factor is 2^((gain - 80) / 40): gain 120 doubles the light and gain 40 halves it.
constexpr double kGainPerDoubling = 40;
// The program mirrors each frame top to bottom shifted by 3 rows: frame row r
// becomes row height + 2 - r, the three top rows stay.
constexpr int kMirrorShift = 2;
// Rows below this map onto themselves; all others are reversed.
constexpr int kUnmirroredRows = 3;

// Row of the corrected picture that sensor row r ends up in.
int PictureRowOfSensorRow(int r, int height) {
  // With height 1024, rows 0 to 2 stay where they are, sensor row 3 becomes picture row 1023 (1024
  // + 2 - 3), and row 1023 becomes row 3.
  return r < kUnmirroredRows ? r : height + kMirrorShift - r;
}

// Radiance of `row` at the fractional column x, linearly interpolated; dark
// outside the picture.
float Sample(const synth::LightSection& section, int row, double x) {
  if (x < 0 || x > section.width - 1) return 0;
  // Clamping left to width - 2 keeps left + 1 inside the row when x is exactly width - 1; t is
  // then 1, so the result is the last column. The section needs a width of at least 2.
  const int left = std::min(static_cast<int>(x), section.width - 2);
  const double t = x - left;
  return static_cast<float>((1 - t) * section.At(left, row) + t * section.At(left + 1, row));
}

// The program's trapezoid correction takes picture column x from sensor column
// x + k (mitte - x), k = (y - top) Trapez / Breite. Solving for x gives, per
// sensor column u, the picture column it shows.
void DistortRow(const synth::LightSection& picture, int pictureRow, const GaugeOptics& optics,
                float* sensorRow) {
  const int breite = picture.width - 2;
  const int mitte = breite / 2;
  // Picture column x comes from sensor column u = x(1 - k) + k·mitte, so x = (u - k·mitte) / (1 -
  // k). With width 1280, mitte is 639. At row top, k is 0 and u maps to u. At 100 rows below top
  // with trapez -0.3, k ≈ -0.0235, and column 639 still maps to 639, so the centre stays fixed.
  const double k = (pictureRow - optics.top) * optics.trapez / breite;
  const double scale = 1 - k;
  for (int u = 0; u < picture.width; ++u) {
    // If 1 - k is near zero the division would blow up, so that sensor row is left dark.
    sensorRow[u] = std::abs(scale) < 1e-9 ? 0.0f : Sample(picture, pictureRow, (u - k * mitte) / scale);
  }
}

void MirrorRows(Bitmap& frame) {
  for (int y = 0; y < frame.Height(); ++y) {
    std::uint8_t* row = frame.Row(y);
    for (int left = 0, right = frame.Width() - 1; left < right; ++left, --right) {
      // Swaps 3-byte pixels column by column, from the ends inward; with an odd width the middle
      // column stays put.
      std::swap_ranges(row + left * 3, row + left * 3 + 3, row + right * 3);
    }
  }
}

void FlipRows(Bitmap& frame) {
  for (int top = 0, bottom = frame.Height() - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(frame.Row(top), frame.Row(top) + frame.RowBytes(), frame.Row(bottom));
  }
}

// A property of the optics, where it lives and its physical range.
struct OpticsProperty {
  const char* name;
  double minimum;
  double maximum;
  // Returns the address of this property inside a given GaugeOptics, so a setting found by name
  // can be written in place, including the nested light and material fields.
  double* (*field)(GaugeOptics&);
};

const OpticsProperty kOpticsProperties[] = {
    {"zFactor", 0.3, 3, [](GaugeOptics& o) { return &o.zFactor; }},
    {"noise", 0, 10, [](GaugeOptics& o) { return &o.noise; }},
    {"shotNoise", 0, 20, [](GaugeOptics& o) { return &o.shotNoise; }},
    {"fullScaleSeconds", 1.0 / 20000, 1.0 / 100, [](GaugeOptics& o) { return &o.fullScaleSeconds; }},
    {"coreThickness", 1, 30, [](GaugeOptics& o) { return &o.light.coreThickness; }},
    {"lensBlur", 0.2, 3, [](GaugeOptics& o) { return &o.light.lensBlur; }},
    {"lightTilt", -20, 20, [](GaugeOptics& o) { return &o.light.lightTilt; }},
    {"viewAngle", 5, 60, [](GaugeOptics& o) { return &o.light.viewAngle; }},
    {"ambient", 0, 0.1, [](GaugeOptics& o) { return &o.light.ambient; }},
    {"steel.reflectance", 0.05, 2, [](GaugeOptics& o) { return &o.steel.reflectance; }},
    {"steel.diffuse", 0, 1, [](GaugeOptics& o) { return &o.steel.diffuse; }},
    {"steel.specularLobe", 2, 90, [](GaugeOptics& o) { return &o.steel.specularLobe; }},
    {"steel.glowFraction", 0, 1, [](GaugeOptics& o) { return &o.steel.glowFraction; }},
    {"steel.glowLengthAbove", 0.5, 60, [](GaugeOptics& o) { return &o.steel.glowLengthAbove; }},
    {"steel.glowLengthBelow", 0.5, 60, [](GaugeOptics& o) { return &o.steel.glowLengthBelow; }},
    {"pertinax.reflectance", 0.05, 2, [](GaugeOptics& o) { return &o.pertinax.reflectance; }},
    {"pertinax.diffuse", 0, 1, [](GaugeOptics& o) { return &o.pertinax.diffuse; }},
    {"pertinax.specularLobe", 2, 90, [](GaugeOptics& o) { return &o.pertinax.specularLobe; }},
    {"pertinax.glowFraction", 0, 1, [](GaugeOptics& o) { return &o.pertinax.glowFraction; }},
    {"pertinax.glowLengthAbove", 0.5, 60, [](GaugeOptics& o) { return &o.pertinax.glowLengthAbove; }},
    {"pertinax.glowLengthBelow", 0.5, 60, [](GaugeOptics& o) { return &o.pertinax.glowLengthBelow; }},
};

const OpticsProperty* FindOpticsProperty(const std::string& name) {
  for (const OpticsProperty& p : kOpticsProperties) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

bool CheckOpticsSetting(const OpticsSetting& setting, std::string& error) {
  const OpticsProperty* property = FindOpticsProperty(setting.name);
  if (!property) {
    error = "the optics have no property '" + setting.name + "'";
    return false;
  }
  // The comparison is negated so that a NaN value, which strtod accepts, fails as well.
  if (!(setting.value >= property->minimum && setting.value <= property->maximum)) {
    error = "optics property " + setting.name + " must lie from " + std::to_string(property->minimum) + " to " +
            std::to_string(property->maximum);
    return false;
  }
  return true;
}

}  // namespace

bool ParseOpticsSettings(const std::string& text, std::vector<OpticsSetting>& settings, std::string& error) {
  settings.clear();
  std::size_t start = 0;
  // The condition uses <= so the item after the last comma is read. Empty text, or a trailing
  // comma, yields an empty item, which is rejected as not name=value.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    const std::size_t equals = item.find('=');
    // Rejects an item with no '=', with an empty name, or with an empty value.
    if (equals == std::string::npos || equals == 0 || equals + 1 == item.size()) {
      error = "optics setting '" + item + "' is not name=value";
      return false;
    }
    OpticsSetting setting{item.substr(0, equals), 0};
    const std::string number = item.substr(equals + 1);
    char* rest = nullptr;
    setting.value = std::strtod(number.c_str(), &rest);
    // Rejects a value with no number at all or with characters after the number, such as "2mm".
    if (rest == number.c_str() || *rest != '\0') {
      error = "optics setting '" + item + "' has no number";
      return false;
    }
    // On failure, settings keeps the items accepted before the failing one.
    if (!CheckOpticsSetting(setting, error)) return false;
    settings.push_back(setting);
    start = end + 1;
  }
  return true;
}

bool ApplyOpticsSettings(const std::vector<OpticsSetting>& settings, GaugeOptics& optics, std::string& error) {
  for (const OpticsSetting& setting : settings) {
    // Checked again because the settings need not come from ParseOpticsSettings. Settings before a
    // failing one have already been written to optics.
    if (!CheckOpticsSetting(setting, error)) return false;
    *FindOpticsProperty(setting.name)->field(optics) = setting.value;
  }
  return true;
}

synth::ChannelGeometry SampleGeometry(const SimulatedSample& sample, const GaugeOptics& optics) {
  const double pixelsPerMm = optics.pixelsPerInch / kMillimetresPerInch;
  synth::ChannelGeometry geometry;
  geometry.shape = sample.shape;
  geometry.surfaceRow = sample.surfaceRow;
  geometry.surfaceSlope = sample.surfaceSlope;
  const bool channel = sample.kind == SampleKind::Channel;
  // Depth is divided by zFactor because one row stands for zFactor pixels of height. At 3600 ppi
  // (about 141.7 px per mm) and zFactor 1, a 0.5 mm depth gives about 70.9 rows. A flat reference
  // gets zero depth and width.
  geometry.depth = channel ? sample.depthMm * pixelsPerMm / optics.zFactor : 0;
  geometry.width = channel ? sample.widthMm * pixelsPerMm : 0;
  geometry.centre = sample.centreColumn;
  geometry.flankAngle = sample.flankAngle;
  geometry.bottomRadius = sample.bottomRadiusMm * pixelsPerMm;
  geometry.noise = optics.noise;
  geometry.seed = optics.seed;
  return geometry;
}

double ExposureFactor(const CameraSettings& settings, const GaugeOptics& optics) {
  double seconds = ShutterSeconds(settings.shutter);
  // Example: with the shortest time of 1/10000 s and fullScaleSeconds of 0.00048, gain 80 gives a
  // factor of about 0.208.
  if (seconds <= 0) seconds = kShortestSeconds;
  const double gain = std::pow(2.0, (static_cast<double>(settings.gain) - kReferenceGain) / kGainPerDoubling);
  return seconds / optics.fullScaleSeconds * gain;
}

SimulatedOptics::SimulatedOptics(const SimulatedSample& sample, const GaugeOptics& optics, int width,
                                 int height)
    : geometry_(SampleGeometry(sample, optics)), optics_(optics) {
  synth::LightSectionOptics light = optics.light;
  // The light's material optics follow the sample. Pertinax uses the pertinax optics and any other
  // material uses steel.
  light.material = sample.material == synth::Material::Pertinax ? optics.pertinax : optics.steel;
  // The reflectance is kept apart so that each frame scales its exposure by it.
  reflectance_ = light.material.reflectance;
  const synth::LightSection picture = synth::RenderLightSection(geometry_, light, width, height);
  sensor_.width = width;
  sensor_.height = height;
  sensor_.radiance.assign(static_cast<std::size_t>(width) * height, 0.0f);
  // The picture is drawn once; each sensor row then fills its own width-long slice of radiance
  // from the picture row the mirror assigns to it.
  for (int r = 0; r < height; ++r) {
    DistortRow(picture, PictureRowOfSensorRow(r, height), optics, sensor_.radiance.data() + static_cast<std::size_t>(r) * width);
  }
}

void SimulatedOptics::Render(const CameraSettings& settings, std::uint64_t frame, Bitmap& out) const {
  // The output is resized only when its size differs from the sensor's.
  if (out.Width() != sensor_.width || out.Height() != sensor_.height) out.SetSize(sensor_.width, sensor_.height);
  // The seed plus the frame number varies the noise per frame, and the same frame number repeats
  // the same noise. The sum is cut to 32 bits.
  const synth::SensorNoise noise{optics_.noise, optics_.shotNoise, static_cast<std::uint32_t>(optics_.seed + frame)};
  synth::ExposeFrame(sensor_, ExposureFactor(settings, optics_) * reflectance_, noise, out);
  // Mirror and flip are applied to the exposed pixels, after the noise.
  if (settings.mirror) MirrorRows(out);
  if (settings.flip) FlipRows(out);
}

// Applies the same formula as ExposureFactor, with the time given directly instead of from a
// shutter step.
double ExposureFactorOfTime(double seconds, std::uint32_t gain, const GaugeOptics& optics) {
  if (seconds <= 0) seconds = kShortestSeconds;
  return seconds / optics.fullScaleSeconds *
         std::pow(2.0, (static_cast<double>(gain) - kReferenceGain) / kGainPerDoubling);
}

// Follows the same steps as Render, with the time, gain, mirror and flip passed in.
void SimulatedOptics::RenderTime(double seconds, std::uint32_t gain, bool mirror, bool flip, std::uint64_t frame,
                                 Bitmap& out) const {
  if (out.Width() != sensor_.width || out.Height() != sensor_.height) out.SetSize(sensor_.width, sensor_.height);
  const synth::SensorNoise noise{optics_.noise, optics_.shotNoise, static_cast<std::uint32_t>(optics_.seed + frame)};
  synth::ExposeFrame(sensor_, ExposureFactorOfTime(seconds, gain, optics_) * reflectance_, noise, out);
  if (mirror) MirrorRows(out);
  if (flip) FlipRows(out);
}
