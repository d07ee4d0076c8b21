#pragma once

// A stored result (snapshot) keeps its texts in the display units they were
// shown in. When the display units change, its lengths are formatted again
// with the scale of the calibration they were measured with, so that a
// report never prints a number beside another unit's name.

#include "measure/records.h"
#include "measure/result_texts.h"

struct SnapshotLengths {
  bool measured = false;  // false: the snapshot holds no measurement, its texts stay
  ResultLengths lengths;
  double pixelPerInch = 0;  // of the calibration the lengths were measured with
};

// The lengths of the result shown now, as the result panel formatted them.
SnapshotLengths SnapshotLengthsOf(const MeasureState& state, const ResultLengths& lengths);

// Depth, width and radius of `texts` in the display units and decimals of
// `state`; a width that was not measured ("- . - - -"), an empty radius and
// the angles stay as they are.
void ConvertSnapshotTexts(TResult& texts, const SnapshotLengths& snapshot, const MeasureState& state);
