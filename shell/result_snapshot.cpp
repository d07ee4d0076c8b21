/*
 * Keeps the lengths and calibration scale of the result on show, so a stored result's length texts
 * can later be reformatted in the current units and decimals.
 */
#include "shell/result_snapshot.h"

#include "measure/units.h"

SnapshotLengths SnapshotLengthsOf(const MeasureState& state, const ResultLengths& lengths) {
  return SnapshotLengths{true, lengths, state.ImgCalibration.PixelPerInch};
}

void ConvertSnapshotTexts(TResult& texts, const SnapshotLengths& snapshot, const MeasureState& state) {
  if (!snapshot.measured) return;
  // The scale the lengths were measured with; the units and decimals of now.
  MeasureState scale;
  scale.ImgCalibration.PixelPerInch = snapshot.pixelPerInch;
  scale.Units = state.Units;
  scale.Digits = state.Digits;
  texts.Depth = StrUnits(scale, snapshot.lengths.depth);
  if (snapshot.lengths.width) texts.Width = StrUnits(scale, *snapshot.lengths.width);
  if (snapshot.lengths.radius) texts.Radius = StrUnits(scale, *snapshot.lengths.radius);
}
