#pragma once

#include "core/UpdateRecord.h"

#include <QString>
#include <QStringList>

// The standard web pages of the unit, in the order the reload writes them.
inline const QStringList& StandardWebPages() {
  static const QStringList pages{"404.html",    "501.html",     "index.html",
                                 "config.html", "confirm.html", "reboot.html",
                                 "Rly.html",    "500.html",     "Vantrel-Logo.gif"};
  return pages;
}

// The record's part of the window's load step: page names, cleared identification, the blank
// buffer template, the line break and the update state.
void InitialiseRecord(UpdateRecord& rec);
