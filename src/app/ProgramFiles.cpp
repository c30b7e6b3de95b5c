#include "app/ProgramFiles.h"

#include "app/HelpCommands.h"
#include "core/SystemConstants.h"
#include "update/FlashProgramming.h"

#include <QDir>
#include <QFileInfo>

QStringList ProgramFiles(const QString& filesFolder, const QString& helpFolder) {
  const QDir files(filesFolder.isEmpty() ? QDir::currentPath() : filesFolder);
  QStringList paths;
  QStringList names;
  for (const std::string& image : FlashImageFileNames())
    names << QString::fromLatin1(image.c_str());
  for (const char* page : kStandardWebPages) names << QString::fromLatin1(page);
  for (const QString& name : names) paths << QFileInfo(files.filePath(name)).absoluteFilePath();
  paths << QFileInfo(ProgramHelpFileName()).absoluteFilePath();
  paths << QFileInfo(QDir(helpFolder).filePath(UpdateHelpFileName())).absoluteFilePath();
  return paths;
}

bool ReportProgramFiles(const QStringList& files, std::FILE* out) {
  bool all = true;
  for (const QString& path : files) {
    const bool found = QFileInfo(path).isFile();
    all = all && found;
    std::fprintf(out, "%-8s%s\n", found ? "found" : "missing",
                 QDir::toNativeSeparators(path).toLocal8Bit().constData());
  }
  return all;
}
