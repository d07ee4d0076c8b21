/*
 * Gives the simulated gauge a small tool window for choosing a sample and pressing the trigger.
 * The shape list and the four dimension boxes are turned into a SimulatedSample by Sample, and
 * ApplySample places it under the gauge through UnderGauge on every change. The key button
 * forwards presses to the gauge, and a 10 ms timer keeps the button drawn down until the gauge
 * reports the key released. The camera check box plugs the gauge in or unplugs it.
 */
#include "app/simulated_gauge_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTimer>

#include "capture/simulated_gauge.h"

namespace {

// Index of the shape list: the four channel shapes and the flat reference
// sample without a channel.
enum ShapeItem { kFlat, kTrapezoid, kV, kRound, kFlatReference };

// Decimals are set before the range and the value, so the value is rounded to 3 places and clamped
// to [min, max], not to the spin box's default range.
QDoubleSpinBox* MillimetreBox(QWidget* parent, const char* name, double value, double min, double max,
                              const char* suffix = " mm") {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  box->setDecimals(3);
  box->setSingleStep(0.05);
  box->setRange(min, max);
  box->setValue(value);
  box->setSuffix(suffix);
  return box;
}

}  // namespace

SimulatedGaugePanel::SimulatedGaugePanel(SimulatedGauge& gauge, const GaugeTruth& truth, QWidget* parent)
    : QWidget(parent, Qt::Tool), gauge_(gauge), truth_(truth) {
  setObjectName("SimulatedGaugePanel");
  // Beside the main window, not a window that keeps the program running.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle("Simulated gauge");
  ShapeCombo = new QComboBox(this);
  ShapeCombo->setObjectName("ShapeCombo");
  ShapeCombo->addItems({"Flat", "Trapezoid", "V", "Round", "Flat reference sample"});
  DepthEdit = MillimetreBox(this, "DepthEdit", 0.5, 0.05, 3.0);
  WidthEdit = MillimetreBox(this, "WidthEdit", 1.4, 0.3, 7.0);
  // The angle box reuses the helper with a degree suffix, then switches to one decimal and
  // whole-degree steps.
  AngleEdit = MillimetreBox(this, "AngleEdit", 20, 0, 60, " \u00b0");
  AngleEdit->setDecimals(1);
  AngleEdit->setSingleStep(1);
  RadiusEdit = MillimetreBox(this, "RadiusEdit", 0.3, 0.05, 3.0);
  TriggerKey = new QPushButton("Trigger key", this);
  TriggerKey->setObjectName("TriggerKey");
  TriggerKey->setToolTip("Click or hold to press the gauge's key: each press starts one scan.");
  TriggerKey->setMinimumHeight(40);
  Plugged = new QCheckBox("Camera plugged in", this);
  Plugged->setObjectName("Plugged");
  // The box is checked before its signal is connected, so construction calls neither PlugIn nor
  // Unplug.
  Plugged->setChecked(true);

  auto* form = new QFormLayout(this);
  form->addRow("Sample", ShapeCombo);
  form->addRow("Depth", DepthEdit);
  form->addRow("Width", WidthEdit);
  form->addRow("Flank angle", AngleEdit);
  form->addRow("Bottom radius", RadiusEdit);
  form->addRow(Plugged);
  form->addRow(TriggerKey);

  // The index is set before the signal is connected, so no sample is applied until the explicit
  // calls at the end of the constructor.
  ShapeCombo->setCurrentIndex(kTrapezoid);
  connect(ShapeCombo, &QComboBox::currentIndexChanged, this, [this] {
    ShapeChanged();
    ApplySample();
  });
  for (QDoubleSpinBox* box : {DepthEdit, WidthEdit, AngleEdit, RadiusEdit}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, &SimulatedGaugePanel::ApplySample);
  }
  connect(TriggerKey, &QPushButton::pressed, this, [this] { gauge_.PressKey(true); });
  // The timer is created later in this constructor, but this handler can only run once the window
  // is shown, when keyShown_ is set.
  connect(TriggerKey, &QPushButton::released, this, [this] {
    gauge_.PressKey(false);
    // A quick click stays pressed until the camera has seen it; the key shows it.
    if (gauge_.KeyDown()) {
      TriggerKey->setDown(true);
      keyShown_->start();
    }
  });
  keyShown_ = new QTimer(this);
  keyShown_->setInterval(10);
  // The button is released on screen only once the gauge no longer reports the key down, checked
  // every 10 ms.
  connect(keyShown_, &QTimer::timeout, this, [this] {
    if (gauge_.KeyDown()) return;
    keyShown_->stop();
    TriggerKey->setDown(false);
  });
  connect(Plugged, &QCheckBox::toggled, this, [this](bool on) {
    if (on) {
      gauge_.PlugIn();
    } else {
      gauge_.Unplug();
    }
  });
  ShapeChanged();
  ApplySample();
}

void SimulatedGaugePanel::ShapeChanged() {
  const int item = ShapeCombo->currentIndex();
  // The flat reference sample ignores every box. Angle matters only for the trapezoid and radius
  // only for the round channel, so the other boxes are disabled.
  const bool channel = item != kFlatReference;
  DepthEdit->setEnabled(channel);
  WidthEdit->setEnabled(channel);
  AngleEdit->setEnabled(item == kTrapezoid);
  RadiusEdit->setEnabled(item == kRound);
}

SimulatedSample SimulatedGaugePanel::Sample() const {
  SimulatedSample s;
  // The default branch covers the trapezoid and any unexpected index, such as -1 from an empty
  // list.
  switch (ShapeCombo->currentIndex()) {
    case kFlat:
      s.shape = synth::ChannelShape::Flat;
      break;
    case kV:
      s.shape = synth::ChannelShape::V;
      break;
    case kRound:
      s.shape = synth::ChannelShape::Round;
      break;
    case kFlatReference:
      return FlatReferenceSample();
    default:
      s.shape = synth::ChannelShape::Trapezoid;
      break;
  }
  // All four values are copied whatever the shape, including those of disabled boxes.
  s.depthMm = DepthEdit->value();
  s.widthMm = WidthEdit->value();
  s.flankAngle = AngleEdit->value();
  s.bottomRadiusMm = RadiusEdit->value();
  return s;
}

void SimulatedGaugePanel::ApplySample() { gauge_.SetSample(UnderGauge(truth_, Sample())); }
