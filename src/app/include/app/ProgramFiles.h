#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// Every file the program opens, with its full path: the firmware images and web pages in the
// files folder (the working folder when empty), the "Help" file in the working folder and the
// double-click help file in the help folder.
QStringList ProgramFiles(const QString& filesFolder, const QString& helpFolder);

// Writes one line per file, "found" or "missing" and its path; true when every file is found.
bool ReportProgramFiles(const QStringList& files, std::FILE* out);
