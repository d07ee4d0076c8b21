/*
 * Turns a channel record into the texts of the result panel. MaskShape first reduces the shape to
 * what the display options allow. LengthsOf then picks the depth that belongs to the shape and
 * applies the calibration factors through GetDepth, GetWidth and GetRadius. MakeResultTexts
 * formats those lengths with StrUnits and sets which groups are visible. UncertaintyText and
 * LimitsText turn millimetre values into display units with the result's decimals.
 */
#include "measure/result_texts.h"

#include <cmath>

#include "measure/numbers.h"
#include "measure/units.h"

int MaskShape(int shape, const DisplayOptions& options) {
  // Bit 2 is round and bit 1 is V: with showRadius off, shape 2 becomes 0, and with showAlpha off,
  // shape 1 becomes 0.
  if (!options.showRadius) shape &= ~2;
  if (!options.showAlpha) shape &= ~1;
  return shape;
}

namespace {

std::string Degrees(double angle) { return std::to_string(Round(angle)) + "\u00b0"; }

// Units are display units per inch: with Units 1000, 0.1 mm gives 0.1 * 1000 / 25.4 = 3.937.
double InDisplayUnits(const MeasureState& state, double mm) { return mm * state.Units / 25.4; }

}  // namespace

ResultLengths LengthsOf(const MeasureState& state, const TChannel& channel, Material material) {
  const TImgCalibration& cal = state.ImgCalibration;
  ResultLengths lengths;
  double depth = channel.depth;
  // A V channel takes the depth of its tip and a round one the depth of the circle's lowest point;
  // a flat channel keeps the mean depth.
  if (channel.shape == 1) {
    depth = channel.depthv;
  } else if (channel.shape == 2) {
    lengths.radius = GetRadius(state, channel.radius);
    depth = channel.depthr;
  }
  lengths.depth = GetDepth(state, depth, cal.DFaktor);
  // With levelOK 2 the width stays empty, and MakeResultTexts then shows dashes in red.
  if (channel.levelOK < 2) {
    // The fibre allowance is added only to a positive Pertinax width, so a width of 0 stays
    // without it.
    lengths.width = material == Material::Pertinax && channel.width > 0
                        ? GetWidth(channel.width, cal.PWFaktor) + state.Fiber
                        : GetWidth(channel.width, cal.WFaktor);
  }
  return lengths;
}

ResultTexts MakeResultTexts(const MeasureState& state, const TChannel& channel, Material material,
                            const DisplayOptions& options) {
  ResultTexts texts;
  texts.openVisible = options.showOpen;
  texts.open = Degrees(channel.alphaO);
  if (channel.shape == 1) {
    texts.alphaVisible = options.showAlpha;
    texts.alphaV = Degrees(channel.alphav);
  } else if (channel.shape == 2) {
    texts.radiusVisible = options.showRadius;
  }
  const ResultLengths lengths = LengthsOf(state, channel, material);
  if (lengths.radius) texts.radius = StrUnits(state, *lengths.radius);
  texts.depth = StrUnits(state, lengths.depth);
  if (lengths.width) {
    texts.width = StrUnits(state, *lengths.width);
    texts.widthRed = channel.levelOK != 0;
  } else {
    texts.width = "- . - - -";
    texts.widthRed = true;
  }
  return texts;
}

std::string UncertaintyText(const MeasureState& state, double uMm) {
  const double scale = std::pow(10.0, state.Digits);
  // The small allowance keeps a U that is exactly on a step (0.006) from going up a step.
  const double up = std::ceil(InDisplayUnits(state, uMm) * scale - 1e-6) / scale;
  return "\u00b1 " + FormatFixed(up, state.Digits);
}

std::string LimitsText(const MeasureState& state, const Tolerance& limitsMm) {
  auto text = [&](const std::optional<double>& limit) {
    return limit ? FormatFixed(InDisplayUnits(state, *limit), state.Digits) : std::string("-");
  };
  return text(limitsMm.lower) + " .. " + text(limitsMm.upper);
}
