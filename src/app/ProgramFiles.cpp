/*
 * Lists the files the program opens and prints one line for each with its state. The unit files
 * bring a verdict and details from their own check, while the two help files are tested only for
 * being there. Both kinds end up in the same record, so the report treats them alike.
 */
#include "app/ProgramFiles.h"

#include "app/HelpCommands.h"
#include "core/TerminalText.h"
#include "startup/UnitFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Text(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

ProgramFile PlainFile(const QString& path) {
  ProgramFile file;
  file.path = QFileInfo(path).absoluteFilePath();
  file.found = QFileInfo(file.path).isFile();
  // Nothing inside such a file is checked, so it can be found or missing but not bad.
  file.usable = file.found;
  return file;
}

ProgramFile FromUnitFile(const UnitFile& unitFile) {
  ProgramFile file;
  file.path = Text(unitFile.path);
  file.found = unitFile.found;
  file.usable = unitFile.usable;
  file.details = Text(unitFile.details);
  return file;
}

}  // namespace

QList<ProgramFile> ProgramFiles(const QString& filesFolder, const QString& helpFolder) {
  QList<ProgramFile> list;
  for (const UnitFile& file : CheckUnitFiles(filesFolder.toLocal8Bit().toStdString()))
    list << FromUnitFile(file);
  // The same lookup as the Help click, so the path listed is the one that click would open.
  list << PlainFile(ProgramHelpFilePath(filesFolder, helpFolder));
  list << PlainFile(QDir(helpFolder).filePath(UpdateHelpFileName()));
  return list;
}

bool ReportProgramFiles(const QList<ProgramFile>& files, std::FILE* out) {
  // Stays true for an empty list; a single unusable file turns the result false, yet the remaining
  // files are still printed.
  bool all = true;
  for (const ProgramFile& file : files) {
    all = all && file.usable;
    const char* state = !file.found ? "missing" : file.usable ? "found" : "bad";
    QString line = QDir::toNativeSeparators(file.path);
    if (!file.details.isEmpty()) line += QStringLiteral(": ") + file.details;
    // The header's texts are the file's bytes: a control character in them could overwrite
    // the line's state.
    const QByteArray utf8 = line.toUtf8();
    const std::string shown = TerminalTextOfUtf8(std::string(utf8.constData(), utf8.size()));
    // The state is padded to eight columns, so "bad" is followed by five spaces and the paths line
    // up.
    std::fprintf(out, "%-8s%s\n", state,
                 QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                     .toLocal8Bit()
                     .constData());
  }
  return all;
}
