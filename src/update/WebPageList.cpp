#include "update/WebPageList.h"

#include <algorithm>

QString WebPageList(const UpdateRecord& rec) {
  // Never past the slots the record has, whatever the count says.
  const int used = std::clamp<int>(rec.HTMLcnt, 0, UpdateRecord::kHtmlNameSlots);
  QString list;
  for (int i = 0; i < used; ++i) {
    if (i > 0) list += QLatin1Char(':');
    list += rec.HTMLname[static_cast<std::size_t>(i)];
  }
  list += QChar(u'\0');
  return list;
}
