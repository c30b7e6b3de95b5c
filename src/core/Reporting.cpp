/*
 * Reports straight through the window: additions read the box's present text and write the whole
 * back, with no copy kept here.
 */
#include "core/Reporting.h"

QString NumberText(long long value) {
  const QString digits = QString::number(value);
  return value < 0 ? digits : QStringLiteral(" ") + digits;
}

void SetProgress(Reporter& ui, const QString& text) {
  ui.setProgressText(text);
}

void AddProgress(Reporter& ui, const UpdateRecord& rec, const QString& line) {
  // The break comes from the record, so InitialiseRecord has to run first to make it CR LF.
  ui.setProgressText(ui.progressText() + rec.NL + line);
}

void ShowError(Reporter& ui, const QString& text) {
  ui.setErrorText(text);
  ui.setErrorVisible(true);
  ui.beep();
}

void HideError(Reporter& ui) {
  ui.setErrorVisible(false);
}

void AddServerResponse(Reporter& ui, const UpdateRecord& rec, const QString& line) {
  ui.setServerResponseText(ui.serverResponseText() + rec.NL + line);
}
