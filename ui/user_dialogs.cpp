/*
 * Implements the dialog interface with Qt's message boxes, file dialogs and desktop services.
 * Message and Question show the application's display name when no caption is given. The save
 * dialog keeps its default suffix in step with the chosen file type through FilterSuffix, both at
 * start and on each change of filter.
 */
#include "ui/user_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstdlib>

void QtUserDialogs::Message(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox::information(parent, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text);
}

bool QtUserDialogs::Question(QWidget* parent, const QString& text, const QString& caption) {
  return QMessageBox::question(parent, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text) ==
         QMessageBox::Yes;
}

void QtUserDialogs::Fatal(const QString& text) {
  QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
  // The exit comes only after the modal box is closed, so the user reads the text before the
  // process ends with code 1.
  std::exit(1);
}

int QtUserDialogs::ExecModal(QDialog* dialog) {
  const int result = dialog->exec();
  // Any result other than Accepted, including a rejected or closed dialog, maps to 2.
  return result == QDialog::Accepted ? 1 : 2;
}

QString QtUserDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString FilterSuffix(const QString& filter, const QString& otherwise) {
  // Compiled once; the group takes the word characters after the first "*.", so "Images (*.png
  // *.jpg)" gives "png".
  static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
  const QRegularExpressionMatch match = pattern.match(filter);
  return match.hasMatch() ? match.captured(1) : otherwise;
}

QString QtUserDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter, const QString& defaultSuffix) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets the one of the file type chosen.
  dialog.setDefaultSuffix(FilterSuffix(dialog.selectedNameFilter(), defaultSuffix));
  // The dialog is the connection's context, so this handler, which captures the dialog by
  // reference, is disconnected when the dialog is destroyed on return.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString& chosen) {
    dialog.setDefaultSuffix(FilterSuffix(chosen, defaultSuffix));
  });
  // Cancelling or accepting with no file selected gives an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void QtUserDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
