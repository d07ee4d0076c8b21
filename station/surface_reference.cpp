/*
 * Finds the flat reference surface in a frame by fitting a line to its lit profile. It reads the
 * row and brightness at the image centre, draws the fitted line into the frame, and compares the
 * results and measured dimensions with the stored calibration references.
 */
#include "station/surface_reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/pixel_ops.h"
#include "imaging/result_overlay.h"
#include "measure/profile.h"
#include "station/tolerance.h"

namespace {

constexpr int kProfileTop = 20;
constexpr int kProfileBottom = 400;
constexpr int kCentreColumn = 640;
constexpr int kLineWidth = 8;

}  // namespace

SurfaceReference MeasureSurfaceReference(Bitmap& frame, Extended& m, Extended& c) {
  TProfileLine profile{};
  GetLine(frame, profile, kProfileTop, kProfileBottom);
  // The fit covers columns 0 to 1279, which is the full width the centre column 640 and the drawn
  // line assume.
  GetRegression(profile, 0, 1279, 0, 0, 0, kProfileBottom, m, c);

  SurfaceReference found;
  // For example, m = 0.01 and c = 100 give 106.4 at column 640, which rounds to 106. A fit that
  // lands above row 20 is raised to 20.
  found.top = std::max(kMinimumSurfaceRow, Round(m * kCentreColumn + c));
  // The rectangle spans columns 320 to 960 and 20 rows either side of the found row.
  const PixelRect rect{320, found.top - 20, 320 + 640, found.top - 20 + 40};
  found.brightness = GetImgBrightnes(frame, rect, 0);
  BitmapCanvas canvas(frame);
  DrawPenLine(canvas, 0, Round(c), 1280, Round(m * 1280 + c), overlay_colors::kRed, kLineWidth);
  // A slope of m = 0.01 gives about 0.57 degrees.
  found.angle = static_cast<double>(std::atan(m) * 180 / std::numbers::pi_v<Extended>);
  return found;
}

bool SurfaceInTolerance(const TCalRef& reference, const SurfaceReference& found) {
  // All three bounds are strict, so a difference of exactly 50 rows or 20 brightness levels fails.
  return std::abs(found.top - reference.CALTOP) < 50 && std::abs(found.brightness - reference.CALB) < 20 &&
         std::abs(found.angle) < 1.5;
}

bool DimensionsInTolerance(const TCalRef& reference, double width, double depth) {
  return WithinTolerance(reference.CALD - depth, kCalibrationDepthTolerance) &&
         WithinTolerance(reference.CALW - width, kCalibrationWidthTolerance);
}
