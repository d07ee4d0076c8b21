#pragma once

// The about box: the program's version, the maker's web and mail links and
// the version of the loaded calibration.

#include <QDialog>

class QLabel;
class QPushButton;
struct AppContext;

inline constexpr const char* kMakerWeb = "https://www.veldra-gauges.example";
inline constexpr const char* kMakerMail = "support@veldra-gauges.example";

class TAboutFrm final : public QDialog {
  Q_OBJECT
public:
  explicit TAboutFrm(AppContext& context, QWidget* parent = nullptr);

  void FormActivate();
  void OpenWeb();
  void OpenMail();

  QLabel* WebLabel;
  QLabel* MailLabel;
  QLabel* LogoPicture;
  QPushButton* WebButton;
  QLabel* CalVerLabel;
  QLabel* VersionLabel;  // "VELDRA QX v" and the program file's version

protected:
  void showEvent(QShowEvent* event) override;

private:
  AppContext& context_;
};
