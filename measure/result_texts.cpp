#include "measure/result_texts.h"

#include <cmath>

#include "measure/numbers.h"
#include "measure/units.h"

int MaskShape(int shape, const DisplayOptions& options) {
  if (!options.showRadius) shape &= ~2;
  if (!options.showAlpha) shape &= ~1;
  return shape;
}

namespace {

std::string Degrees(double angle) { return std::to_string(Round(angle)) + "\u00b0"; }

double InDisplayUnits(const MeasureState& state, double mm) { return mm * state.Units / 25.4; }

}  // namespace

ResultTexts MakeResultTexts(const MeasureState& state, const TChannel& channel, Material material,
                            const DisplayOptions& options) {
  const TImgCalibration& cal = state.ImgCalibration;
  ResultTexts texts;
  texts.openVisible = options.showOpen;
  texts.open = Degrees(channel.alphaO);

  double depth = channel.depth;
  if (channel.shape == 1) {
    texts.alphaVisible = options.showAlpha;
    texts.alphaV = Degrees(channel.alphav);
    depth = channel.depthv;
  } else if (channel.shape == 2) {
    texts.radius = StrUnits(state, GetRadius(state, channel.radius));
    texts.radiusVisible = options.showRadius;
    depth = channel.depthr;
  }
  texts.depth = StrUnits(state, GetDepth(state, depth, cal.DFaktor));

  if (channel.levelOK >= 2) {
    texts.width = "- . - - -";
    texts.widthRed = true;
  } else {
    if (material == Material::Pertinax && channel.width > 0) {
      texts.width = StrUnits(state, GetWidth(channel.width, cal.PWFaktor) + state.Fiber);
    } else {
      texts.width = StrUnits(state, GetWidth(channel.width, cal.WFaktor));
    }
    texts.widthRed = channel.levelOK != 0;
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
