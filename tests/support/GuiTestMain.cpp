// The window's tests share one QApplication, offscreen unless the caller chose a platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <cstdlib>
#include <cstring>

#include "platform/window/Forms.h"

namespace {

void QuietHarmlessWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The offscreen platform says this once per fixed-size window; it means nothing here.
  if (message.contains(QLatin1String("does not support propagateSizeHints"))) {
    return;
  }
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) {
    std::abort();
  }
}

void PrivateRuntimeDir() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
    return;
  }
  char dir[] = "/tmp/tandrel-gui-tests-XXXXXX";
  if (mkdtemp(dir) != nullptr) {  // mkdtemp makes it 0700, as Qt requires
    setenv("XDG_RUNTIME_DIR", dir, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  PrivateRuntimeDir();
  qInstallMessageHandler(QuietHarmlessWarnings);
  QApplication app(argc, argv);
  plat::Application->Initialize();
  plat::Application->Title = "MIRELT Tandrel Threads Benchmark";
  const int result = RUN_ALL_TESTS();
  plat::Application->DestroyMainForm();
  return result;
}
