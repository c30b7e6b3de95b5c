#include "app/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

// Viewers of compiled HTML help, in the order they are tried: on Windows its own.
#ifdef _WIN32
const QStringList kChmViewers{QStringLiteral("hh.exe")};
#else
const QStringList kChmViewers{QStringLiteral("xchm"), QStringLiteral("kchmviewer")};
#endif
const QString kChmMimeType = QStringLiteral("application/vnd.ms-htmlhelp");
// The desktop's answer comes from a small script; the window waits no longer than this.
constexpr int kDesktopQueryTimeoutMs = 2000;

bool StartChmViewer(const QString& file) {
  for (const QString& name : kChmViewers) {
    const QString program = QStandardPaths::findExecutable(name);
    if (!program.isEmpty() && QProcess::startDetached(program, {file})) return true;
  }
  return false;
}

// Only a desktop that names an application for compiled help is asked to open the file: its
// opener starts detached and reports no failure, so asking blindly could show nothing at all.
bool DesktopHasChmViewer() {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return false;
  QProcess process;
  process.start(query, {QStringLiteral("query"), QStringLiteral("default"), kChmMimeType});
  if (!process.waitForFinished(kDesktopQueryTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
         !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

void OpenHelpFile(const QString& path, const HelpProblemBox& ask) {
  // A bare file name is looked up in the working folder; the message names where that was.
  const QString file = QFileInfo(path).absoluteFilePath();
  const QString shown = QDir::toNativeSeparators(file);
  if (!QFileInfo::exists(file)) {
    ask(QStringLiteral("The help file %1 does not exist.").arg(shown));
    return;
  }
  if (StartChmViewer(file)) return;
  if (DesktopHasChmViewer() && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
  ask(QStringLiteral("No viewer could open the help file %1.").arg(shown));
}

// Windows' file names are Unicode: carried as UTF-8, as the journal's paths are.
std::string HelpPathBytes(const QString& path) {
#ifdef _WIN32
  return path.toUtf8().toStdString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

QString HelpFilePath(const std::string& bytes) {
#ifdef _WIN32
  return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
#else
  return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}
