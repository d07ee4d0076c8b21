/*
 * Tests how a measured channel record becomes display texts. MaskShape decides which
 * shape-specific groups stay visible. MakeResultTexts scales pixel values through the calibration
 * factors and the unit and digit settings into strings. The material table, stored index,
 * uncertainty and limit texts are checked case by case. Each test builds its own MeasureState,
 * mostly from MillimetreState, so no case depends on another's settings.
 */
#include <gtest/gtest.h>

#include "measure/result_texts.h"

namespace {

// Units 25.4 with PixelPerInch 2540 gives 100 px per mm. DFaktor 0.5 halves depths and PWFaktor
// 0.5 halves Pertinax widths, while the other factors leave values as they are.
MeasureState MillimetreState() {
  MeasureState state;
  state.Units = 25.4;
  state.Digits = 3;
  auto& cal = state.ImgCalibration;
  cal.PixelPerInch = 2540;  // 100 px per mm
  cal.ZFaktor = 1;
  cal.RFaktor = 1;
  cal.DFaktor = 0.5;
  cal.WFaktor = 1;
  cal.PWFaktor = 0.5;
  return state;
}

// depth, depthv and depthr differ (100, 120, 140 px), so each expected depth shows which field the
// shape reads. alphav 42.5 lies exactly on a half to exercise the rounding.
TChannel Channel(int shape, int levelOK) {
  TChannel c;
  c.shape = shape;
  c.levelOK = levelOK;
  c.depth = 100;
  c.depthv = 120;
  c.depthr = 140;
  c.radius = 50;
  c.width = 300;
  c.alphav = 42.5;
  c.alphaO = 12.5;
  return c;
}

// Shape 2 survives only with showRadius on, and shape 1 only with showAlpha on. Shapes 3 and 0
// come out 0 in every case listed.
TEST(MaskShape, ClearsTheHiddenShapes) {
  struct Case {
    int shape;
    bool radius, alpha;
    int shown;
  } cases[] = {{2, true, true, 2}, {2, false, true, 0}, {1, true, false, 0},
               {1, false, true, 1}, {3, false, false, 0}, {0, true, true, 0}};
  for (const auto& c : cases) {
    DisplayOptions options;
    options.showRadius = c.radius;
    options.showAlpha = c.alpha;
    EXPECT_EQ(MaskShape(c.shape, options), c.shown) << c.shape;
  }
}

TEST(ResultTexts, DepthByShape) {
  const MeasureState state = MillimetreState();
  DisplayOptions options;
  const ResultTexts flat = MakeResultTexts(state, Channel(0, 0), Material::Steel, options);
  EXPECT_EQ(flat.depth, "0.500");  // 100 px * DFaktor 0.5 = 50 px = 0.5 mm
  EXPECT_FALSE(flat.alphaVisible);
  EXPECT_FALSE(flat.radiusVisible);
  EXPECT_EQ(flat.alphaV, "");

  // Shape 1 reads depthv: 120 px * 0.5 = 60 px = 0.600 mm. Shape 2 below reads depthr, so 140 px
  // gives 0.700.
  const ResultTexts v = MakeResultTexts(state, Channel(1, 0), Material::Steel, options);
  EXPECT_EQ(v.depth, "0.600");
  EXPECT_EQ(v.alphaV, "42\u00b0");  // 42.5 rounds to even
  EXPECT_TRUE(v.alphaVisible);

  const ResultTexts round = MakeResultTexts(state, Channel(2, 0), Material::Steel, options);
  EXPECT_EQ(round.depth, "0.700");
  EXPECT_EQ(round.radius, "1.000");  // 2 * 50 px * RFaktor 1
  EXPECT_TRUE(round.radiusVisible);
  EXPECT_EQ(round.open, "12\u00b0");
}

// levelOK 0 shows the width plainly, 1 and -1 keep the number but mark it red, and 2 and 5 replace
// it with the dash pattern. For Pertinax, 300 px * PWFaktor 0.5 = 150 px, plus Fiber 20 gives 170
// px = 1.700 mm.
TEST(ResultTexts, WidthByLevelGradeAndMaterial) {
  MeasureState state = MillimetreState();
  state.Fiber = 20;
  DisplayOptions options;
  struct Case {
    int levelOK;
    Material material;
    double width;
    const char* text;
    bool red;
  } cases[] = {
      {0, Material::Steel, 300, "3.000", false},
      {1, Material::Steel, 300, "3.000", true},
      {-1, Material::SteelBevel, 300, "3.000", true},
      {2, Material::Steel, 300, "- . - - -", true},
      {5, Material::Pertinax, 300, "- . - - -", true},
      {0, Material::Pertinax, 300, "1.700", false},  // 300 * 0.5 + 20 fibre
      {0, Material::Pertinax, 0, "0.000", false},    // no fibre without a width
  };
  for (const auto& c : cases) {
    TChannel channel = Channel(0, c.levelOK);
    channel.width = c.width;
    const ResultTexts texts = MakeResultTexts(state, channel, c.material, options);
    EXPECT_EQ(texts.width, c.text) << c.levelOK;
    EXPECT_EQ(texts.widthRed, c.red) << c.levelOK;
  }
}

// A default-built ResultTexts is the cleared panel. With PixelPerInch 0 the depth and width come
// out as empty strings.
TEST(ResultTexts, ClearedPanelAndHiddenGroups) {
  const ResultTexts cleared;
  EXPECT_EQ(cleared.depth, "0.000");
  EXPECT_EQ(cleared.width, "0.000");
  EXPECT_EQ(cleared.open, "0\u00b0");
  EXPECT_EQ(cleared.radius, "");

  DisplayOptions hidden;
  hidden.showOpen = false;
  hidden.showRadius = false;
  const MeasureState state = MillimetreState();
  const ResultTexts round = MakeResultTexts(state, Channel(2, 0), Material::Steel, hidden);
  EXPECT_FALSE(round.openVisible);
  EXPECT_FALSE(round.radiusVisible);

  MeasureState noScale = state;
  noScale.ImgCalibration.PixelPerInch = 0;
  const ResultTexts empty = MakeResultTexts(noScale, Channel(0, 0), Material::Steel, DisplayOptions{});
  EXPECT_EQ(empty.depth, "");
  EXPECT_EQ(empty.width, "");
}

// Indices 3 and -1 fall back to Steel. WidthFactor takes PWFaktor only for Pertinax, and
// ParseMaterial reports false for an unknown name.
TEST(Material, TableAndStoredIndex) {
  EXPECT_EQ(SettingsOf(Material::Steel).scanStart, 1);
  EXPECT_EQ(SettingsOf(Material::Steel).threshold, 50);
  EXPECT_EQ(SettingsOf(Material::SteelBevel).scanStart, 0);
  EXPECT_EQ(SettingsOf(Material::SteelBevel).threshold, 80);
  EXPECT_TRUE(SettingsOf(Material::SteelBevel).grayPreparation);
  EXPECT_FALSE(SettingsOf(Material::Pertinax).grayPreparation);
  EXPECT_EQ(MaterialFromIndex(3), Material::Steel);
  EXPECT_EQ(MaterialFromIndex(-1), Material::Steel);
  EXPECT_EQ(MaterialFromIndex(2), Material::Pertinax);
  TImgCalibration cal;
  cal.WFaktor = 0.97;
  cal.PWFaktor = 0.93;
  EXPECT_EQ(WidthFactor(cal, Material::Pertinax), 0.93);
  EXPECT_EQ(WidthFactor(cal, Material::SteelBevel), 0.97);
  Material m = Material::Steel;
  EXPECT_TRUE(ParseMaterial("BEVEL", m));
  EXPECT_EQ(m, Material::SteelBevel);
  EXPECT_FALSE(ParseMaterial("wood", m));
}

// U and job limits in the units and decimals of the result texts; U rounded up.
TEST(ResultTexts, UncertaintyAndLimitsInDisplayUnits) {
  struct Case {
    double units;
    int digits;
    double uMm;
    const char* u;
    Tolerance limits;
    const char* limitsText;
  };
  // Shown values are mm * units / 25.4, rounded up for U. At units 1, 0.006 / 25.4 ≈ 0.000236
  // becomes 0.0003, and a limit of 0.254 mm reads 0.0100. At units 1000, 0.0254 mm reads 1.00. An
  // absent limit prints as "-".
  const Case cases[] = {
      {25.4, 3, 0.006, "\u00b1 0.006", {0.33, 0.37}, "0.330 .. 0.370"},
      {25.4, 3, 0.0061, "\u00b1 0.007", {std::nullopt, 0.4}, "- .. 0.400"},
      {25.4, 2, 0.0001, "\u00b1 0.01", {1.35, std::nullopt}, "1.35 .. -"},
      {1, 4, 0.006, "\u00b1 0.0003", {0.254, 0.508}, "0.0100 .. 0.0200"},
      {1000, 2, 0.0254, "\u00b1 1.00", {0.254, 0.508}, "10.00 .. 20.00"},
  };
  for (const Case& c : cases) {
    MeasureState state;
    state.Units = c.units;
    state.Digits = c.digits;
    EXPECT_EQ(UncertaintyText(state, c.uMm), c.u) << c.units << " " << c.uMm;
    EXPECT_EQ(LimitsText(state, c.limits), c.limitsText) << c.units;
  }
}

}  // namespace
