#pragma once

// The captures of a calibration or verification in the history of the home
// folder, with their purpose: each capture a station counts is one record,
// and the captures of one run share a session text. The tool image is not
// kept (a PNG costs more time than a capture may take at the station).
//
// A history that cannot be written never stops the station: the first
// failure is shown through the panel, later ones only after a record was
// written again. With a shop's server named, the captures wait in the home
// folder's file marked unsent and go with the next sending (a capture never
// waits for the network).

#include <filesystem>
#include <optional>
#include <string>

#include "history/history.h"
#include "history/shared_history.h"
#include "measure/records.h"
#include "station/station_panel.h"

// `pixels` in millimetres at the scale of `calibration`; none without a
// scale or where the pixels are no number.
std::optional<double> PixelsInMm(const TImgCalibration& calibration, double pixels);

class CaptureHistory {
public:
  // Records of `purpose` ("calibration" or "verification") into the history of `place`.
  CaptureHistory(HistoryPlace place, std::string purpose);

  // A session of the gauge `serial` begins: the serial, the time and the
  // process, so two programs at one history never share one.
  void BeginSession(const std::string& serial);
  void EndSession() { session_.clear(); }
  bool InSession() const { return !session_.empty(); }
  const std::string& Session() const { return session_; }

  // `record` with this history's purpose and session; a failure is shown on `panel`.
  void Record(HistoryRecord& record, StationPanel& panel);

private:
  HistoryPlace place_;
  std::string purpose_;
  std::string session_;
  bool failureShown_ = false;
};
