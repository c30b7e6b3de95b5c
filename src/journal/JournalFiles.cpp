/*
 * Works out where the journal and its lock lie on disk, takes the lock for one program at a time,
 * and lists the firmware images with their checksums. The paths are built from a folder and a
 * fixed file name, so the database and its lock sit side by side when both are given the same
 * folder. No folder is made here: it must exist before the lock is taken.
 */
#include "journal/JournalFiles.h"

#include "update/FlashProgramming.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace {
constexpr char kJournalFileName[] = "journal.sqlite";
constexpr char kLockFileName[] = "journal.lock";
constexpr char kDataFolderName[] = "vxi11-updater";

// Called after a failed attempt, on the lock that was not obtained. The details come from the lock
// file itself, so they can be unreadable, for instance when the holder has just let go.
QString Holder(const QLockFile& lock) {
  qint64 pid = 0;
  QString host;
  QString program;
  if (!lock.getLockInfo(&pid, &host, &program)) return QStringLiteral("another program");
  const QString where =
      host.isEmpty() || host == QSysInfo::machineHostName() ? QStringLiteral("this bench") : host;
  return QStringLiteral("%1 (process %2) on %3")
      .arg(program.isEmpty() ? QStringLiteral("a program") : program)
      .arg(pid)
      .arg(where);
}
}  // namespace

QString JournalFilePath(const QString& folder) {
  return QDir(folder).filePath(QLatin1String(kJournalFileName));
}

QString DefaultJournalFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return QString();
  return QDir(data).filePath(QLatin1String(kDataFolderName));
}

// An empty folder is passed on as empty; otherwise "simulated" would become a path relative to the
// working directory.
QString JournalFolder(bool simulated) {
  const QString folder = DefaultJournalFolder();
  if (!simulated || folder.isEmpty()) return folder;
  return QDir(folder).filePath(QStringLiteral("simulated"));
}

std::unique_ptr<QLockFile> TakeJournalLock(const QString& folder, QString& reason) {
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(kLockFileName)));
  // Held for as long as the program runs, however long that is: only a holder that no longer
  // runs leaves a lock that may be taken over.
  lock->setStaleLockTime(0);
  // One attempt, without waiting. The returned object owns the lock and gives it up when
  // destroyed, so the caller must keep it.
  if (lock->tryLock(0)) return lock;
  switch (lock->error()) {
    case QLockFile::LockFailedError:
      reason = QStringLiteral("in use by ") + Holder(*lock) +
               QStringLiteral("; two programs never update at once on one bench");
      break;
    case QLockFile::PermissionError:
      reason = QStringLiteral("the folder cannot be written");
      break;
    default:
      reason = QStringLiteral("the lock file cannot be made");
      break;
  }
  return nullptr;
}

// Gives one part for each image name, such as "a.bin sha256:...; b.bin missing". A file that
// exists but cannot be opened or read is listed as missing too.
std::string ImageChecksums(const QString& folder) {
  QStringList parts;
  for (const std::string& name : FlashImageFileNames()) {
    const QString fileName = QString::fromStdString(name);
    QFile file(QDir(folder).filePath(fileName));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly) && hash.addData(&file)) {
      parts << fileName + QStringLiteral(" sha256:") + QString::fromLatin1(hash.result().toHex());
    } else {
      parts << fileName + QStringLiteral(" missing");
    }
  }
  return parts.join(QStringLiteral("; ")).toStdString();
}
