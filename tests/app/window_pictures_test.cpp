/*
 * Checks the logo and the icon in the application's resources, and that the window's label and
 * icon carry them at the expected sizes.
 */
#include "WindowFixture.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QtEndian>

#include <set>
#include <utility>

namespace {

using PicturesTest = WindowFixture;

TEST_F(PicturesTest, LogoIs847By275In24BitColourStretchedToItsBox) {
  const QImage logo(QStringLiteral(":/app/VantrelLogo.png"));
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.size(), QSize(847, 275));
  EXPECT_FALSE(logo.hasAlphaChannel());
  auto* image = control<QLabel>("ImageVantrel");
  // The label keeps the full-size picture and scales it only when drawing, so its pixmap still has
  // the file's size.
  EXPECT_TRUE(image->hasScaledContents());
  EXPECT_EQ(image->pixmap().size(), QSize(847, 275));
}

TEST_F(PicturesTest, IconHolds48And32And16PixelsIn256ColoursAnd32Bit) {
  QFile file(QStringLiteral(":/app/Vantrel.ico"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray ico = file.readAll();
  ASSERT_GE(ico.size(), 6);
  const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
  ASSERT_EQ(qFromLittleEndian<quint16>(bytes + 2), 1);  // icon
  const int count = qFromLittleEndian<quint16>(bytes + 4);
  ASSERT_EQ(count, 6);
  // A 6-byte header and six 16-byte entries need 102 bytes; this keeps the reads in the loop
  // within the data.
  ASSERT_GE(ico.size(), 6 + 16 * count);
  std::set<std::pair<int, int>> images;  // size, bits per pixel
  for (int i = 0; i < count; ++i) {
    const uchar* entry = bytes + 6 + 16 * i;
    // Byte 0 of an entry is the width, and the two bytes at offset 6 are the bits per pixel. A
    // repeated pair would leave fewer than six in the set and fail.
    images.insert({entry[0], qFromLittleEndian<quint16>(entry + 6)});
  }
  EXPECT_EQ(images, (std::set<std::pair<int, int>>{
                        {16, 8}, {32, 8}, {48, 8}, {16, 32}, {32, 32}, {48, 32}}));

  const QList<QSize> sizes = window->windowIcon().availableSizes();
  for (int side : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

}  // namespace
