#pragma once

// The texts of one measurement as the result panel shows them, derived from
// the channel record, the calibration and the display settings.

#include <optional>
#include <string>

#include "measure/material.h"
#include "measure/records.h"
#include "measure/verdict.h"

struct DisplayOptions {
  bool showOpen = true;     // opening angle shown
  bool showAlpha = true;    // V channels recognised and their angle shown
  bool showRadius = true;   // round channels recognised and their radius shown
};

// The shape as shown: without showRadius a round channel counts as flat,
// without showAlpha a V channel too.
int MaskShape(int shape, const DisplayOptions& options);

struct ResultTexts {
  std::string depth = "0.000";
  std::string width = "0.000";
  std::string open = "0\u00b0";
  std::string alphaV;
  std::string radius;
  bool widthRed = false;       // the level lies deep (grade 1) or too deep (grade 2)
  bool openVisible = false;
  bool alphaVisible = false;   // the V angle group is shown
  bool radiusVisible = false;  // the radius group is shown
};

// The lengths the result panel formats, in image pixels, before they become
// texts in the display units: what a stored result needs to be shown again
// in other units.
struct ResultLengths {
  double depth = 0;
  std::optional<double> width;   // none when the level lies too deep
  std::optional<double> radius;  // round channels only
};

// `channel.shape` is read as it stands (mask it first with MaskShape).
ResultLengths LengthsOf(const MeasureState& state, const TChannel& channel, Material material);

// The texts of a cleared result panel are ResultTexts{}.
// `channel.shape` is read as it stands (mask it first with MaskShape).
ResultTexts MakeResultTexts(const MeasureState& state, const TChannel& channel, Material material,
                            const DisplayOptions& options);

// The gauge's U (millimetres) beside a result: "\u00b1 0.006" in the display
// units with the result's decimals. Rounded up, never to nearest, so that
// the U shown is never smaller than the U of the budget.
std::string UncertaintyText(const MeasureState& state, double uMm);

// Limits in millimetres in the display units with the result's decimals:
// "0.330 .. 0.370"; an open limit shows as "-".
std::string LimitsText(const MeasureState& state, const Tolerance& limitsMm);
