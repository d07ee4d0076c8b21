/*
 * Builds a fixed-size about box with a two-column grid. The left column holds the title, the
 * program version, the web and mail links, a large web button and the calibration version. The
 * right column is a picture spanning all rows. The two version texts are filled in on every show,
 * so they follow a calibration loaded after construction. Both links and the button open their
 * address through the context's dialogs object.
 */
#include "app/about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

#include "app/artwork.h"
#include "app/palette.h"
#include "platform/version_info.h"
#include "ui/app_context.h"
#include "ui/user_dialogs.h"

// context_ is held by reference, so the dialog must not outlive the AppContext it was built with.
TAboutFrm::TAboutFrm(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName("AboutFrm");
  setWindowTitle("About VELDRA QX");
  setFixedSize(530, 309);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kPanelColor);
  setPalette(pal);

  // The link's text is the address itself. The label does not open the link itself; linkActivated
  // is routed to OpenWeb so the context's dialogs object does the opening.
  WebLabel = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kMakerWeb), this);
  WebLabel->setObjectName("WebLabel");
  WebLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(WebLabel, &QLabel::linkActivated, this, [this] { OpenWeb(); });
  MailLabel = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(kMakerMail), this);
  MailLabel->setObjectName("MailLabel");
  MailLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(MailLabel, &QLabel::linkActivated, this, [this] { OpenMail(); });
  LogoPicture = new QLabel(this);
  LogoPicture->setObjectName("LogoPicture");
  LogoPicture->setFixedSize(385, 309);
  LogoPicture->setPixmap(Artwork("about", 385, 309));
  WebButton = new QPushButton(this);
  WebButton->setObjectName("WebButton");
  WebButton->setFixedSize(107, 107);
  WebButton->setIcon(ArtworkIcon("web", 96));
  WebButton->setIconSize(QSize(96, 96));
  connect(WebButton, &QPushButton::clicked, this, [this] { OpenWeb(); });
  // A placeholder until FormActivate writes the loaded calibration's version.
  CalVerLabel = new QLabel("Calibration v0", this);
  CalVerLabel->setObjectName("CalVerLabel");

  auto* title = new QLabel("<b>VELDRA QX</b><br>VELDRA QuadraGauge", this);
  VersionLabel = new QLabel(this);
  VersionLabel->setObjectName("VersionLabel");
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 0, 0);
  layout->addWidget(title, 0, 0);
  layout->addWidget(VersionLabel, 1, 0);
  layout->addWidget(WebLabel, 2, 0);
  layout->addWidget(MailLabel, 3, 0);
  layout->addWidget(WebButton, 4, 0, Qt::AlignLeft);
  layout->setRowStretch(5, 1);
  layout->addWidget(CalVerLabel, 6, 0, Qt::AlignLeft | Qt::AlignBottom);
  // The picture spans rows 0 to 6 of column 1, so the stretch on row 5 of the left column pushes
  // CalVerLabel to the bottom edge.
  layout->addWidget(LogoPicture, 0, 1, 7, 1);
}

// Reads the context at call time, so each show reflects the current program file and calibration.
void TAboutFrm::FormActivate() {
  VersionLabel->setText("VELDRA QX v" + QString::fromStdString(GetVersionInfos(context_.programFile)));
  CalVerLabel->setText("Calibration v" + QString::number(context_.state.ImgCalibration.CalVer));
}

void TAboutFrm::showEvent(QShowEvent* event) {
  // The base show runs first, then the labels are filled.
  QDialog::showEvent(event);
  FormActivate();
}

void TAboutFrm::OpenWeb() { context_.dialogs->OpenUrl(QUrl(kMakerWeb)); }

// Adds subject and body query items, giving mailto:address?subject=...&body=..., so the mail
// program opens with both prefilled.
void TAboutFrm::OpenMail() {
  QUrl url(QStringLiteral("mailto:%1").arg(kMakerMail));
  QUrlQuery query;
  query.addQueryItem("subject", "VELDRA QX question");
  query.addQueryItem("body", "insert your question here...");
  url.setQuery(query);
  context_.dialogs->OpenUrl(url);
}
