#include <QCoreApplication>

#include <gtest/gtest.h>

// The journal that a setup opens names the program holding it, which takes an application
// object.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
