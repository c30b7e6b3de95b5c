#pragma once

#include <QList>
#include <QString>

#include <cstdio>

// A file the program opens, with its full path and whether it is there and fit for use. An
// image file also says what it holds and, when it would stop the update, why.
struct ProgramFile {
  QString path;
  bool found = false;
  bool usable = false;  // found, and for an image: ready to be written
  QString details;      // an image's area, revision, date, size and CRC-32, and what is wrong
};

// Every file the program opens: the firmware images and web pages in the files folder (the
// working folder when empty), the "Help" file in the working folder and the double-click help
// file in the help folder.
QList<ProgramFile> ProgramFiles(const QString& filesFolder, const QString& helpFolder);

// Writes one line per file: "found", "missing" or "bad", its path, and for an image what it
// holds. True when every file is usable.
bool ReportProgramFiles(const QList<ProgramFile>& files, std::FILE* out);
