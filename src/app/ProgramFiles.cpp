#include "app/ProgramFiles.h"

#include "app/HelpCommands.h"
#include "core/SystemConstants.h"
#include "core/TerminalText.h"
#include "update/ImagePreflight.h"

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
  file.usable = file.found;
  return file;
}

// As the update checks it before the first write.
ProgramFile ImageFile(const ImageCheck& image) {
  ProgramFile file;
  file.path = Text(image.facts.path);
  file.found = image.facts.state != ImageFileState::Missing;
  file.usable = image.ready();
  QStringList parts;
  const std::string summary = ImageSummary(image.facts);
  if (!summary.empty()) parts << Text(summary);
  if (!image.ready() && file.found) parts << Text(image.reason);
  file.details = parts.join(QStringLiteral("; "));
  return file;
}

}  // namespace

QList<ProgramFile> ProgramFiles(const QString& filesFolder, const QString& helpFolder) {
  const QDir files(filesFolder.isEmpty() ? QDir::currentPath() : filesFolder);
  QList<ProgramFile> list;
  for (const ImageCheck& image : CheckFlashImages(files.absolutePath().toStdString()))
    list << ImageFile(image);
  for (const char* page : kStandardWebPages)
    list << PlainFile(files.filePath(QString::fromLatin1(page)));
  list << PlainFile(ProgramHelpFileName());
  list << PlainFile(QDir(helpFolder).filePath(UpdateHelpFileName()));
  return list;
}

bool ReportProgramFiles(const QList<ProgramFile>& files, std::FILE* out) {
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
    std::fprintf(out, "%-8s%s\n", state,
                 QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                     .toLocal8Bit()
                     .constData());
  }
  return all;
}
