#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Takes the desktop's file openings while it lives, so a test sees what would have been opened.
class FileOpenings : public QObject {
  Q_OBJECT

 public:
  FileOpenings() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~FileOpenings() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};
