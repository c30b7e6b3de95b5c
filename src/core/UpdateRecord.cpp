/*
 * Puts an update record into its starting state, taking the page names from the shared standard
 * list.
 */
#include "core/UpdateRecord.h"

#include "core/RecordDefaults.h"

void InitialiseRecord(UpdateRecord& rec) {
  const auto& pages = StandardWebPages();
  // HTMLname needs a slot for each standard page.
  for (qsizetype i = 0; i < pages.size(); ++i) rec.HTMLname[static_cast<std::size_t>(i)] = pages[i];
  rec.HTMLcnt = static_cast<std::int16_t>(pages.size());
  rec.OldIDN.clear();
  rec.SNstring.clear();
  rec.Bufstring = QString(UpdateRecord::kBufferLength, QLatin1Char(' '));
  rec.NL = QStringLiteral("\r\n");
  rec.UpdateState = 0;
}
