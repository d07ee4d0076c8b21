/*
 * Checks that a stored result snapshot can be shown in another length unit. SnapshotLengthsOf
 * keeps the lengths of the measurement alongside the texts, and ConvertSnapshotTexts rewrites the
 * texts of a TResult from those lengths with the units and digits set now. The first test compares
 * the converted texts with a fresh MakeResultTexts of the same channel in the new unit. The second
 * checks that a calibration changed after the snapshot does not enter the conversion.
 */
#include "shell/result_snapshot.h"

#include <gtest/gtest.h>

#include "measure/result_texts.h"

namespace {

// A calibrated gauge, millimetres with three decimals.
MeasureState Gauge() {
  MeasureState state;
  TImgCalibration& cal = state.ImgCalibration;
  cal.PixelPerInch = 3573;
  cal.ZFaktor = 1.02;
  cal.DFaktor = 0.98;
  cal.WFaktor = 1.01;
  cal.PWFaktor = 0.99;
  cal.RFaktor = 1;
  state.Units = 25.4;
  state.Digits = 3;
  return state;
}

// A channel with fixed pixel lengths; only the shape and levelOK vary between cases.
TChannel Channel(int shape, int levelOK) {
  TChannel c;
  c.shape = shape;
  c.levelOK = levelOK;
  c.depth = 70.9;
  c.depthv = 71.3;
  c.depthr = 72.1;
  c.width = 196.0;
  c.radius = 40.2;
  return c;
}

// Copies the texts the result panel would show into a TResult, as a stored snapshot holds them.
TResult Stored(const ResultTexts& t) {
  TResult r;
  r.Depth = t.depth;
  r.Width = t.width;
  r.AngleO = t.open;
  r.Angle = t.alphaV;
  r.Radius = t.radius;
  return r;
}

// A snapshot stored in mm and shown again in another unit reads as the
// result panel would show the same channel in that unit.
TEST(ResultSnapshot, ConvertedTextsAreThoseOfTheNewUnit) {
  struct Case {
    double units;
    int digits;
    int shape;
    int levelOK;
    Material material;
  };
  const Case cases[] = {
      {1, 4, 0, 0, Material::Steel},        {1000, 2, 2, 0, Material::Steel},
      {1, 4, 1, 1, Material::SteelBevel},   {1000, 2, 0, 2, Material::Steel},
      {25.4, 3, 2, 0, Material::Pertinax},  {1, 4, 0, 0, Material::Pertinax},
  };
  for (const Case& k : cases) {
    MeasureState state = Gauge();
    state.Fiber = 4.5;
    const TChannel c = Channel(k.shape, k.levelOK);
    TResult snapshot = Stored(MakeResultTexts(state, c, k.material, DisplayOptions{}));
    // The lengths are taken before the unit changes, in the state the snapshot was made with.
    const SnapshotLengths lengths = SnapshotLengthsOf(state, LengthsOf(state, c, k.material));

    state.Units = k.units;
    state.Digits = k.digits;
    ConvertSnapshotTexts(snapshot, lengths, state);
    const ResultTexts now = MakeResultTexts(state, c, k.material, DisplayOptions{});
    SCOPED_TRACE(testing::Message() << "units " << k.units << " shape " << k.shape << " level " << k.levelOK);
    EXPECT_EQ(snapshot.Depth, now.depth);
    EXPECT_EQ(snapshot.Width, now.width);
    EXPECT_EQ(snapshot.Radius, now.radius);
    EXPECT_EQ(snapshot.AngleO, now.open);
    EXPECT_EQ(snapshot.Angle, now.alphaV);
  }
}

TEST(ResultSnapshot, KeepsTheScaleItWasMeasuredWithAndLeavesTextsWithoutMeasurement) {
  MeasureState state = Gauge();
  const TChannel c = Channel(0, 0);
  TResult snapshot = Stored(MakeResultTexts(state, c, Material::Steel, DisplayOptions{}));
  const SnapshotLengths lengths = SnapshotLengthsOf(state, LengthsOf(state, c, Material::Steel));
  // 70.9 px (x 1.02 x 0.98) at 3573 px per inch is 0.504 mm, 0.0198 inch.
  EXPECT_EQ(snapshot.Depth, "0.504");
  state.ImgCalibration.PixelPerInch = 1000;  // a new calibration after the snapshot
  state.Units = 1;
  state.Digits = 4;
  // ConvertSnapshotTexts works from the stored lengths, not from the channel's pixels, so the new
  // PixelPerInch does not enter.
  ConvertSnapshotTexts(snapshot, lengths, state);
  EXPECT_EQ(snapshot.Depth, "0.0198");

  TResult empty;
  empty.Depth = "0.000";
  // Empty SnapshotLengths carry no measurement, so the text is left as it was.
  ConvertSnapshotTexts(empty, SnapshotLengths{}, state);
  EXPECT_EQ(empty.Depth, "0.000");
}

}  // namespace
