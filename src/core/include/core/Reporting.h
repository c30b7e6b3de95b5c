#pragma once

#include "core/Reporter.h"
#include "core/UpdateRecord.h"

#include <QString>

// The reporting operations shared by every procedure.

// Decimal text of a number with one leading space when it is 0 or positive and a minus sign
// when it is negative: ' 5', ' 0', '-1'. Status codes follow their message directly.
QString NumberText(long long value);

// The Progress Window's text becomes `text`.
void SetProgress(Reporter& ui, const QString& text);
// The Progress Window's text becomes its current text (read back from the box, so operator
// typing survives), NL, then `line`.
void AddProgress(Reporter& ui, const UpdateRecord& rec, const QString& line);
// The error box's text becomes `text`, the box is made visible, the system beep sounds.
void ShowError(Reporter& ui, const QString& text);
// The error box is made invisible; its text stays.
void HideError(Reporter& ui);
// The Server Response box gets `line` appended after NL.
void AddServerResponse(Reporter& ui, const UpdateRecord& rec, const QString& line);
