/*
 * Tests the calibration station: the surface reference found on a frame of a flat sample, the
 * tolerance checks, the averaging of COUNTH channel captures into the scale (PixelPerInch) and the
 * depth factor, saving and loading calibration files, and recording captures in the history. From
 * StationTest come station, the shared MeasureState state, pictures, the folders home and inUse,
 * WriteSetup for the setup file, and panel. panel records sounds, questions, messages, reports and
 * camera commands, and answers questions from panel.answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "history/history.h"
#include "measure/calibration_file.h"
#include "measure/units.h"
#include "platform/profile_file.h"
#include "station/surface_reference.h"
#include "station_fixture.h"

namespace {

// A camera frame of the flat reference: a band of five rows of blue 200
// centred on the row m x + c of every column.
Bitmap ReferenceFrame(double m, double c) {
  Bitmap frame(1280, 1024);
  for (int x = 0; x < 1280; ++x) {
    // lround picks the nearest row: for m = 0 and c = 230 the band covers rows 228..232 in every
    // column.
    const int centre = static_cast<int>(std::lround(m * x + c));
    for (int y = centre - 2; y <= centre + 2; ++y) {
      // Rows outside the frame are skipped, so a band near an edge is drawn only in part.
      if (frame.Contains(x, y)) frame.Pixel(x, y)[0] = 200;
    }
  }
  return frame;
}

// True when the first three bytes are 0, 0, 255, the colour the fitted line is drawn in.
bool IsRed(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.Pixel(x, y);
  return p[0] == 0 && p[1] == 0 && p[2] == 255;
}

TEST(SurfaceReference, FlatSampleGivesRowBrightnessAndLevel) {
  Bitmap frame = ReferenceFrame(0, 230);
  // m and c are the fitted line's slope and offset, passed by reference; the results below come
  // from the frame, not from these starting values.
  Extended m = 5, c = 5;
  const SurfaceReference found = MeasureSurfaceReference(frame, m, c);
  EXPECT_EQ(found.top, 230);
  EXPECT_EQ(found.brightness, 25);  // 5 rows of 200 in the 40 rows of the rectangle
  EXPECT_NEAR(found.angle, 0, 1e-9);
  // The fitted line is drawn with a round pen 8 pixels wide: rows 226..234.
  for (int x : {0, 640, 1279}) {
    EXPECT_TRUE(IsRed(frame, x, 226) && IsRed(frame, x, 234)) << x;
    EXPECT_FALSE(IsRed(frame, x, 225) || IsRed(frame, x, 235)) << x;
  }
}

TEST(SurfaceReference, TiltedSampleGivesItsOrientation) {
  const double slope = std::tan(-1.2 * std::numbers::pi / 180);
  Bitmap frame = ReferenceFrame(slope, 230 - slope * 640);
  Extended m = 0, c = 0;
  const SurfaceReference found = MeasureSurfaceReference(frame, m, c);
  EXPECT_NEAR(found.top, 230, 1);
  EXPECT_NEAR(found.angle, -1.2, 0.02);
  // The last column lies off row 230 on the tilted line and still carries the drawn pen.
  EXPECT_TRUE(IsRed(frame, 1279, static_cast<int>(std::lround(slope * 1279 + 230 - slope * 640))));
}

TEST(SurfaceReference, ToleranceBoundaries) {
  // By the cases: the top passes while within 49 rows of 200 (151..249), the brightness while
  // within 19 of 120 (101..139), and the angle while its size is below 1.5 degrees.
  const TCalRef reference{200, 120, 3.0, 2.1};
  struct Case {
    int top;
    int brightness;
    double angle;
    bool green;
  } cases[] = {
      {230, 125, -1.2, true}, {230, 125, 1.5, false}, {230, 125, -1.5, false}, {230, 125, 1.49, true},
      {249, 120, 0, true},    {250, 120, 0, false},   {151, 120, 0, true},     {150, 120, 0, false},
      {200, 139, 0, true},    {200, 140, 0, false},   {200, 101, 0, true},     {200, 100, 0, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(SurfaceInTolerance(reference, {k.top, k.brightness, k.angle}), k.green)
        << k.top << " " << k.brightness << " " << k.angle;
  }
}

TEST(CalibrationTolerance, DepthWithin0008AndWidthWithin001) {
  // Width passes while it is less than 0.01 from 3.0, and depth while it is less than 0.008 from
  // 2.1: 3.0099 and 2.1079 pass, 3.01 and 2.108 fail.
  const TCalRef reference{200, 120, 3.0, 2.1};
  struct Case {
    double width;
    double depth;
    bool green;
  } cases[] = {
      {3.0099, 2.1079, true}, {2.9901, 2.0921, true}, {3.0, 2.108, false}, {3.0, 2.092, false},
      {3.01, 2.1, false},     {2.99, 2.1, false},     {3.0, 2.1, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(DimensionsInTolerance(reference, k.width, k.depth), k.green) << k.width << " " << k.depth;
  }
}

TEST_F(StationTest, MaxFindsTheReferenceAndStartsANewAverage) {
  // CALB=25 is the brightness the flat frame gives, so the brightness indicator turns green;
  // COUNTH=2 lets the capture below leave an average half done.
  WriteSetup("[VELDRAQXCALSETUP]\r\nCALTOP=200\r\nCALB=25\r\nCOUNTH=2\r\n");
  station.InitCalRef(0);
  station.CalcPPI(425, 300);  // a capture of an average now abandoned
  state.ImgCalibration.LUTX = {0, 14, 28, 42, 56, 2.1};
  station.controls.PPIRes = "3600";
  const Bitmap frame = ReferenceFrame(0, 230);
  // After MaxBtnClick the half-done average is dropped (CountH 0), PPIRes is emptied, LUTX[1] is 0
  // and the dimension indicator is white again.
  station.MaxBtnClick(frame);
  const CalibrationControls& c = station.controls;
  EXPECT_EQ(state.ImgCalibration.top, 230);
  EXPECT_EQ(state.SampleRep.ImgBr, 230);
  EXPECT_EQ(state.SampleRep.ActBr, 25);
  EXPECT_EQ(c.SampleTop, "230");
  EXPECT_EQ(c.BRLabel2, "25");
  EXPECT_EQ(c.HorizLabel, "0.0\u00b0");
  EXPECT_EQ(c.BRTolShape, Indicator::Green);
  EXPECT_EQ(c.DimShape, Indicator::White);
  EXPECT_EQ(c.PPIRes, "");
  EXPECT_EQ(station.CountH(), 0);
  EXPECT_EQ(state.ImgCalibration.LUTX[1], 0);
  // The line is drawn into the picture kept in pictures.ImgBrightness; the frame passed in is left
  // untouched.
  EXPECT_TRUE(IsRed(pictures.ImgBrightness, 640, 230));
  EXPECT_FALSE(IsRed(frame, 640, 230));

  // The default brightness reference of 3000 can never be met.
  WriteSetup(kPlainSetup);
  station.InitCalRef(0);
  station.MaxBtnClick(frame);
  EXPECT_EQ(station.controls.BRTolShape, Indicator::Red);
}

TEST_F(StationTest, SurfaceRowIsNeverAbove20) {
  // A dark frame leaves the fitted line as it was: here row 12.
  state.ImgCalibration.m = 0;
  state.ImgCalibration.c = 12;
  // An all-dark frame gives no fit, so the row comes from the old line (12) and is raised to the
  // minimum, row 20.
  station.FindMaxPos(Bitmap(1280, 1024));
  EXPECT_EQ(state.ImgCalibration.top, 20);
  EXPECT_EQ(station.controls.SampleTop, "20");
}

TEST_F(StationTest, CountHCapturesAreAveragedIntoTheScale) {
  // Three captures make one average; the counter label shows the progress, and the third plays a
  // different sound.
  WriteSetup("[VELDRAQXCALSETUP]\r\nCOUNTH=3\r\n");
  station.InitCalRef(0);
  const double widths[] = {425.0, 425.2, 425.4};
  const double depths[] = {298.5, 300.0, 301.5};
  const char* labels[] = {"1/3", "2/3", "3/3"};
  for (int i = 0; i < 3; ++i) {
    station.CalcPPI(widths[i], depths[i]);
    EXPECT_EQ(station.controls.CountHLabel, labels[i]);
  }
  EXPECT_EQ(panel.sounds, (std::vector<std::string>{"OK", "OK", "tada"}));
  const TImgCalibration& cal = state.ImgCalibration;
  // Mean width 425.2 and mean depth 300.0 pixels: 25.4 x 425.2 / 3.0 is about 3600.03 pixels per
  // inch, shown as 3600; 300 px is then about 2.1167 mm, so ZFaktor = 2.1 / 2.1167, about 0.992.
  EXPECT_DOUBLE_EQ(cal.PixelPerInch, 25.4 * 425.2 / 3.0);
  EXPECT_EQ(station.controls.PPIRes, "3600");
  EXPECT_NEAR(cal.ZFaktor, 2.1 / (300.0 * 25.4 / cal.PixelPerInch), 1e-12);
  EXPECT_EQ(station.controls.ZFactorRes, "0.992");
  EXPECT_EQ(station.controls.BWidth, "3.000");
  EXPECT_EQ(station.controls.BHeight, "2.100");
  // With the factor applied the sample reads back as exactly the references, 3.000 by 2.100, and
  // the dimension indicator is green.
  EXPECT_NEAR(state.SampleRep.width, 3.0, 1e-12);
  EXPECT_NEAR(state.SampleRep.depth, 2.1, 1e-12);
  EXPECT_EQ(station.controls.DimShape, Indicator::Green);
  EXPECT_EQ(station.CountH(), 0);

  // The next capture starts a new average.
  station.CalcPPI(400, 250);
  EXPECT_EQ(station.controls.CountHLabel, "1/3");
  EXPECT_EQ(station.controls.DimShape, Indicator::White);
}

TEST_F(StationTest, EmptyReferenceEditsFallBackToTheSetupFile) {
  // The setup values are read in thousandths of a millimetre: CALW=2000 gives 2.0 mm.
  WriteSetup("[VELDRAQXCALSETUP]\r\nCALW=2000\r\n");
  station.InitCalRef(0);
  // An empty width edit and a depth edit that holds no number both fall back to the setup values.
  station.controls.CALWEdit = "";
  station.controls.CalHEdit = "x";
  station.CalcPPI(300, 250);
  EXPECT_DOUBLE_EQ(station.CalRef().CALW, 2.0);
  EXPECT_DOUBLE_EQ(station.CalRef().CALD, 2.0);  // CALD missing: 2000 here, not 2100
  // 25.4 x 300 / 2.0 = 3810 pixels per inch.
  EXPECT_DOUBLE_EQ(state.ImgCalibration.PixelPerInch, 25.4 * 300 / 2.0);
}

TEST_F(StationTest, LinearisedDepthOutOfToleranceIsRedButKept) {
  station.InitCalRef(0);
  // A table that adds 2 pixels at the depth of the channel.
  state.ImgCalibration.LUTX = {0, 100, 200, 300, 400, 0};
  state.ImgCalibration.LUTY = {2, 2, 2, 2, 2, 2};
  station.CalcPPI(425.2, 297.5);
  EXPECT_EQ(station.controls.DimShape, Indicator::Red);
  EXPECT_EQ(panel.sounds.back(), "FAIL");
  EXPECT_DOUBLE_EQ(state.ImgCalibration.PixelPerInch, 25.4 * 425.2 / 3.0);
}

TEST_F(StationTest, CaptureWithoutChannelLeavesTheCalibrationUnchanged) {
  struct Case {
    double width;
    double depth;
    const char* setup;
    const char* widthEdit;
    const char* depthEdit;
    const char* label;
  } cases[] = {
      {0, 300, kPlainSetup, "3.000", "2.100", "1/1 no channel width"},
      {425, 0, kPlainSetup, "3.000", "2.100", "1/1 no channel depth"},
      {425, -1, kPlainSetup, "3.000", "2.100", "1/1 no channel depth"},
      {425, 300, kPlainSetup, "-3", "2.100", "1/1 no reference width"},
      {425, 300, kPlainSetup, "3.000", "-2,1", "1/1 no reference depth"},
      {1e10, 300, kPlainSetup, "1e-300", "2.100", "1/1 no scale"},
  };
  // Each case lacks an input that a scale needs: a width or depth in the capture, a positive
  // reference, or, in the last case, a finite result, since 25.4 x 1e10 / 1e-300 is about 2.5e311
  // and so exceeds the largest double.
  for (const Case& k : cases) {
    WriteSetup(k.setup);
    station.InitCalRef(0);
    station.controls.CALWEdit = k.widthEdit;
    station.controls.CalHEdit = k.depthEdit;
    // Copies of the state before the capture, compared below to show that a failed capture changes
    // nothing.
    const TImgCalibration before = state.ImgCalibration;
    const TImgCalReport sampleBefore = state.SampleRep;
    const TCalRef referenceBefore = station.CalRef();
    panel.sounds.clear();
    station.CalcPPI(k.width, k.depth);
    EXPECT_EQ(station.controls.DimShape, Indicator::Red) << k.label;
    EXPECT_EQ(panel.sounds, std::vector<std::string>{"FAIL"});
    EXPECT_EQ(station.controls.CountHLabel, k.label);
    EXPECT_EQ(state.ImgCalibration.PixelPerInch, before.PixelPerInch);
    EXPECT_EQ(state.ImgCalibration.ZFaktor, before.ZFaktor);
    EXPECT_EQ(state.SampleRep.depth, sampleBefore.depth);
    EXPECT_EQ(station.CalRef().CALW, referenceBefore.CALW);
    EXPECT_EQ(station.CountH(), 0);
  }
}

TEST_F(StationTest, CaptureTakesTheWidthAtTheConfiguredLevel) {
  // Point pairs at the top and at the 10, 20 and 50 levels; the 20 pair differs in both
  // coordinates, so level 2 shows the distance between the points, not just their horizontal span.
  state.MyChannel.plt = {100, 200};
  state.MyChannel.prt = {500, 200};
  state.MyChannel.pl10 = {110, 210};
  state.MyChannel.pr10 = {490, 210};
  state.MyChannel.pl20 = {120, 220};
  state.MyChannel.pr20 = {480, 223};
  state.MyChannel.pl50 = {150, 250};
  state.MyChannel.pr50 = {450, 250};
  state.MyChannel.depth = 300;
  struct Case {
    const char* level;
    double width;
  } cases[] = {{"0", 400}, {"1", 380}, {"3", 300}, {"2", std::hypot(360.0, 3.0)}};
  Bitmap picture(4, 4);
  picture.Fill(1, 2, 3);
  for (const Case& k : cases) {
    WriteSetup(std::string("[VELDRAQXCALSETUP]\r\nLEVEL=") + k.level + "\r\n");
    station.InitCalRef(0);
    station.Capture(picture, CalibratePage::Calibrate);
    EXPECT_DOUBLE_EQ(state.ImgCalibration.PixelPerInch, 25.4 * k.width / 3.0) << "LEVEL " << k.level;
  }
  // The captured picture is kept for display.
  EXPECT_EQ(pictures.ImgChannel, picture);
  // On the report page a capture changes nothing.
  state.MyChannel.prt = {900, 200};
  WriteSetup(kPlainSetup);
  station.Capture(picture, CalibratePage::Report);
  // The scale stays the one from the last case, LEVEL 2, though the top point moved.
  EXPECT_DOUBLE_EQ(state.ImgCalibration.PixelPerInch, 25.4 * std::hypot(360.0, 3.0) / 3.0);
}

TEST_F(StationTest, RefreshStartsAFreshCalibration) {
  station.InitCalRef(0);
  // Values the Refresh must reset: the calibration version, the depth factor, the depth table and
  // the indicator.
  state.ImgCalibration.CalVer = 0;
  state.ImgCalibration.DFaktor = 0.95;
  state.ImgCalibration.LUTX[1] = 14;
  station.controls.DimShape = Indicator::Red;
  station.controls.ShutterCombo = 4;
  station.RefreshbtnClick();
  EXPECT_EQ(state.ImgCalibration.CalVer, 1);
  EXPECT_EQ(state.ImgCalibration.DFaktor, 1);
  EXPECT_EQ(state.ImgCalibration.top, 200);
  EXPECT_EQ(state.ImgCalibration.LUTX[1], 0);
  EXPECT_EQ(station.controls.DimShape, Indicator::White);
  // The shutter index 4 chosen in the combo box reaches the camera with the refresh.
  EXPECT_EQ(panel.camera.back(), "refresh 4 gain 70 flip 0 mirror 0");

  station.controls.GainEdit = 120;
  station.GainEditChange();
  station.controls.Mirror = true;
  station.ShutterComboChange();
  EXPECT_EQ(state.ImgCalibration.Gain, 120);
  EXPECT_EQ(state.ImgCalibration.Shutter, 4);
  // The last camera command, from ShutterComboChange, carries the new gain and the mirror setting.
  EXPECT_EQ(panel.camera.back(), "shutter 4 gain 120 flip 0 mirror 1");
}

class SaveTest : public StationTest {
protected:
  // InitCalRef(1) is saved as BRAND 1, the serial 42 is padded to five digits, and the capture
  // gives about 3600.03 pixels per inch, read back as 3600.
  void Calibrate() {
    station.InitCalRef(1);
    station.controls.SNEdit = "42";
    station.controls.GainEdit = 90;
    station.CalcPPI(425.2, 297.5);
  }
  // The file for each device, named by the padded serial.
  std::filesystem::path Device() const { return home / "VELDRAQXINI" / "00042_VELDRAQX.INI"; }
};

TEST_F(SaveTest, SaveWritesTheFileInUseAndTheDeviceFile) {
  Calibrate();
  ASSERT_TRUE(station.SavebtnClick());
  // No device file exists yet, so nothing asks for confirmation.
  EXPECT_TRUE(panel.questions.empty());
  EXPECT_EQ(panel.sounds.back(), "OK");
  for (const auto& file : {inUse, Device()}) {
    MeasureState loaded;
    LoadCal(loaded, file);
    EXPECT_EQ(loaded.ImgCalibration.PixelPerInch, 3600) << file;
    EXPECT_NEAR(loaded.ImgCalibration.ZFaktor, state.ImgCalibration.ZFaktor, 1e-12);
    EXPECT_EQ(loaded.ImgCalibration.CalVer, 1);
    EXPECT_EQ(loaded.ImgCalibration.Gain, 90);
    EXPECT_EQ(loaded.SNEditText, "00042");
    EXPECT_EQ(ReadProfileString("VELDRAQX", "BRAND", "", 10, file), "1");
  }
  EXPECT_EQ(station.controls.SNEdit, "00042");
}

TEST_F(SaveTest, OverwriteAnsweredNoStillWritesTheFileInUse) {
  Calibrate();
  std::filesystem::create_directories(Device().parent_path());
  WriteBytes(Device(), "[VELDRAQXCAL]\r\nPixelPerInch=3000\r\n");
  // Answered No, the device file keeps its old content, while the file in use is still written
  // without SERIAL and the save still counts as done; answered Yes, both files are written and
  // SERIAL appears.
  panel.answers = {false};
  EXPECT_TRUE(station.SavebtnClick());
  ASSERT_EQ(panel.questions.size(), 1u);
  EXPECT_EQ(panel.questions[0], "Calibration File exists!");
  EXPECT_EQ(panel.titles[0], "File exists - save anyway?");
  EXPECT_EQ(panel.sounds.back(), "OK");
  EXPECT_EQ(ReadProfileInt("VELDRAQXCAL", "PixelPerInch", 0, inUse), 3600);
  EXPECT_EQ(ReadBytes(Device()), "[VELDRAQXCAL]\r\nPixelPerInch=3000\r\n");
  EXPECT_EQ(ReadProfileString("VELDRAQX", "SERIAL", "none", 15, inUse), "none");

  panel.answers = {true};
  EXPECT_TRUE(station.SavebtnClick());
  EXPECT_EQ(ReadProfileInt("VELDRAQXCAL", "PixelPerInch", 0, Device()), 3600);
  EXPECT_EQ(ReadProfileString("VELDRAQX", "SERIAL", "none", 15, inUse), "00042");
}

TEST_F(SaveTest, FailedSaveIsNotReportedAsSuccess) {
  Calibrate();
  // A folder in the way makes the write fail, which must give false, a failure sound and one
  // message.
  std::filesystem::create_directories(inUse);  // a folder where the file should be
  EXPECT_FALSE(station.SavebtnClick());
  EXPECT_EQ(panel.sounds.back(), "FAIL");
  EXPECT_EQ(panel.messages.size(), 1u);
}

// A serial field that holds no number would save the calibration under
// "00000" or another gauge's number: nothing is written.
TEST_F(SaveTest, SerialThatIsNoNumberIsRefused) {
  // Letters, empty, blank, negative and fifteen-digit serials are all refused; surrounding spaces,
  // as in " 42 " below, are not.
  for (const char* serial : {"12AB", "", "  ", "-5", "123456789012345"}) {
    Calibrate();
    station.controls.SNEdit = serial;
    panel.messages.clear();
    EXPECT_FALSE(station.SavebtnClick()) << serial;
    EXPECT_FALSE(station.SaveVerybtnClick().ok) << serial;
    EXPECT_FALSE(station.SaveLUTbtnClick()) << serial;
    ASSERT_EQ(panel.messages.size(), 2u) << serial;
    EXPECT_NE(panel.messages[0].find("no serial number"), std::string::npos) << panel.messages[0];
    // Neither the file in use nor the device folder may appear.
    EXPECT_FALSE(std::filesystem::exists(inUse)) << serial;
    EXPECT_FALSE(std::filesystem::exists(home / "VELDRAQXINI")) << serial;
  }
  Calibrate();
  station.controls.SNEdit = " 42 ";
  EXPECT_TRUE(station.SavebtnClick());
  EXPECT_TRUE(std::filesystem::exists(Device()));
}

TEST_F(SaveTest, CertificateNeedsBothIndicatorsGreen) {
  Calibrate();
  // With the brightness indicator not green, no certificate is made and the calibration is not
  // saved.
  station.controls.BRTolShape = Indicator::White;
  EXPECT_FALSE(station.CreatePDFbtnClick());
  EXPECT_EQ(panel.messages, std::vector<std::string>{"Calibration out of Tolerance or incomplete!"});
  EXPECT_TRUE(panel.reports.empty());
  EXPECT_FALSE(std::filesystem::exists(inUse));

  station.controls.BRTolShape = Indicator::Green;
  EXPECT_TRUE(station.CreatePDFbtnClick());
  EXPECT_EQ(panel.reports, std::vector<int>{0});
  // Making the certificate also saves the device file.
  EXPECT_EQ(ReadProfileInt("VELDRAQXCAL", "PixelPerInch", 0, Device()), 3600);

  // A red dimension indicator alone is enough to refuse.
  station.controls.DimShape = Indicator::Red;
  EXPECT_FALSE(station.CreatePDFbtnClick());
  EXPECT_EQ(panel.reports.size(), 1u);
}

TEST_F(SaveTest, LoadIniNewAndDelete) {
  Calibrate();
  std::filesystem::create_directories(Device().parent_path());
  WriteBytes(Device(), "[VELDRAQXCAL]\r\nPixelPerInch=3300\r\nGAIN=55\r\nSHUTTER=7\r\n[VELDRAQX]\r\nSERIAL=777\r\n");
  // LoadIni puts the scale into the state, gain and shutter into the controls, and the serial,
  // padded, into both the edit and the state.
  station.LoadIni(Device());
  EXPECT_EQ(state.ImgCalibration.PixelPerInch, 3300);
  EXPECT_EQ(station.controls.GainEdit, 55);
  EXPECT_EQ(station.controls.ShutterCombo, 7);
  // The serial is the loaded file's, as it is for the main window.
  EXPECT_EQ(station.controls.SNEdit, "00777");
  EXPECT_EQ(state.SNEditText, "00777");

  WriteBytes(inUse, "[VELDRAQXCAL]\r\nPixelPerInch=3500\r\n[VELDRAQX]\r\nSERIAL=42\r\n");
  station.controls.SNEdit = "31337";  // typed, not saved: Delete discards it
  // DeletebtnClick reloads the file in use, replacing the typed serial with the file's.
  station.DeletebtnClick();
  EXPECT_EQ(state.ImgCalibration.PixelPerInch, 3500);
  EXPECT_EQ(station.controls.SNEdit, "00042");
  EXPECT_TRUE(panel.messages.empty());

  // A refused file is named and the calibration in memory stays.
  WriteBytes(Device(), "[VELDRAQXCAL]\r\nPixelPerInch=1\r\n");
  // PixelPerInch=1 here and ZFaktor=5 in the file in use are each refused, and each refusal adds
  // one message naming its key.
  station.LoadIni(Device());
  WriteBytes(inUse, "[VELDRAQXCAL]\r\nZFaktor=5\r\n");
  station.DeletebtnClick();
  EXPECT_EQ(state.ImgCalibration.PixelPerInch, 3500);
  EXPECT_EQ(station.controls.SNEdit, "00042");  // refused files leave the serial
  ASSERT_EQ(panel.messages.size(), 2u);
  EXPECT_NE(panel.messages[0].find("key PixelPerInch"), std::string::npos) << panel.messages[0];
  EXPECT_NE(panel.messages[1].find("key ZFaktor"), std::string::npos) << panel.messages[1];

  state.ImgCalibration.LUTX[2] = 30;
  station.controls.CalHEdit = "9.999";
  // NewbtnClick(2) empties the depth table, resets the depth edit to the reference 2.100 and
  // selects brand 2.
  station.NewbtnClick(2);
  EXPECT_EQ(state.ImgCalibration.LUTX[2], 0);
  EXPECT_EQ(station.controls.CalHEdit, "2.100");
  EXPECT_EQ(station.controls.BrandGrp, 2);
}

// Every capture of a calibration is recorded with the calibration in memory
// when it was taken, the references and the tolerances of the check; the
// captures from one Refresh to the next share a session.
TEST_F(StationTest, CapturesAreRecordedWithTheCalibrationTheyWereMeasuredWith) {
  // With COUNTH=2 the second capture below completes the average and changes the scale.
  WriteSetup("[VELDRAQXCALSETUP]\r\nCOUNTH=2\r\n");
  station.controls.SNEdit = "42";
  // Recording starts before the first Refresh, which opens the first session.
  station.RecordCaptures();
  station.InitCalRef(0);
  station.RefreshbtnClick();
  const double millimetres = 25.4 / 3600;  // the fixture's scale, in use for both captures
  // Computed before any capture, with the scale of 3600 that the first capture is measured with;
  // after the second capture the scale has changed.
  const double depth = GetDepth(state, 300, 1) * millimetres;
  station.CalcPPI(425, 300);
  station.CalcPPI(426, 0);  // no depth found
  EXPECT_NE(state.ImgCalibration.PixelPerInch, 3600);  // the scale derived after the last one
  station.AddGraph(0, 100);  // a linearity capture of the same calibration
  station.RefreshbtnClick();
  station.CalcPPI(425, 300);

  std::unique_ptr<HistoryDb> db;
  ASSERT_TRUE(HistoryDb::Open(home.Path(), db, false).ok);
  std::vector<HistoryRecord> r;
  HistoryFilter filter;
  filter.purpose = "calibration";
  ASSERT_TRUE(db->Query(filter, r).ok);
  // Three captures and one linearity point, in the order taken.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].serial, "00042");
  EXPECT_EQ(station.controls.SNEdit, "42");  // recording leaves the edit as typed
  EXPECT_NEAR(*r[0].widthMm, 425 * millimetres, 1e-12);
  EXPECT_NEAR(*r[0].depthMm, depth, 1e-12);
  EXPECT_EQ(r[0].pixelPerInch, 3600);
  EXPECT_FALSE(r[1].depthMm);
  for (int i : {0, 1}) {
    EXPECT_EQ(r[i].referenceDepthMm, 2.1);
    EXPECT_EQ(r[i].referenceWidthMm, 3.0);
    EXPECT_EQ(r[i].toleranceDepthMm, kCalibrationDepthTolerance);
    EXPECT_EQ(r[i].toleranceWidthMm, kCalibrationWidthTolerance);
  }
  // The linearity record carries the first verification reference and the scale derived from the
  // average, but no width.
  EXPECT_EQ(r[2].referenceDepthMm, station.VerRef()[0]);
  EXPECT_EQ(r[2].pixelPerInch, state.ImgCalibration.PixelPerInch);
  EXPECT_FALSE(r[2].widthMm);
  EXPECT_FALSE(r[2].referenceWidthMm);
  EXPECT_EQ(r[0].session, r[1].session);
  EXPECT_EQ(r[1].session, r[2].session);
  EXPECT_NE(r[2].session, r[3].session);
  // A session name begins with the padded serial and a slash.
  EXPECT_EQ(r[0].session.rfind("00042/", 0), 0u) << r[0].session;
}

}  // namespace
