// The application object, its error report and message boxes on Qt.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>

#include "platform/AppIcon_qt.h"
#include "platform/Forms.h"
#include "platform/FormsPeers_qt.h"
#include "platform/MainThread.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"

namespace plat {

namespace {

TApplication theApplication;

constexpr std::chrono::milliseconds kWorkerStopLimit(400);

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    return true;  // the user chose a platform (offscreen, vnc, ...) explicitly
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The window font: 8-point "MS Sans Serif" where a face of that name can be loaded, else
// Liberation Sans, whose widths come closest; the captions are laid out for these metrics.
QFont WindowFont() {
  static const char* const kFontFiles[] = {
      "/usr/share/wine/fonts/ms_sans_serif.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
  };
  for (const char* file : kFontFiles) {
    if (!QFile::exists(QString::fromLatin1(file))) {
      continue;
    }
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
      QFont font(families.front());
      font.setPointSize(8);
      return font;
    }
  }
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

// Re-reads the number separators when the system announces new regional settings.
class LocaleWatcher : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::LocaleChange) {
      RefreshFormatSettings();
    }
    return QObject::eventFilter(watched, event);
  }
};

// The program takes no command line, so the toolkit sees none either.
int qtArgc = 1;
char qtProgramName[] = "tandrel-threads";
char* qtArgv[] = {qtProgramName, nullptr};

QWidget* MainWindowWidget() {
  TForm* form = theApplication.MainForm();
  return form != nullptr ? form->peer().window : nullptr;
}

}  // namespace

TApplication* Application = &theApplication;

void TApplication::Initialize() {
  if (qApp == nullptr) {
    if (!HasDisplay()) {
      std::fputs("tandrel-threads: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
                 stderr);
      std::exit(EXIT_FAILURE);
    }
    new QApplication(qtArgc, qtArgv);  // lives until the process ends
  }
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setFont(WindowFont());
  QApplication::setWindowIcon(ApplicationIcon());
  static LocaleWatcher localeWatcher;
  qApp->installEventFilter(&localeWatcher);
  RefreshFormatSettings();
  // Only the main window's closing ends the program, not the last of its message boxes.
  QApplication::setQuitOnLastWindowClosed(false);
  // A completion handler's error is reported like any other handler's.
  SetMainThreadDispatch(
      [](const TNotifyEvent& handler, TObject* sender) { Application->Dispatch(handler, sender); });
  // Workers queue their completions; the main thread's event loop runs them.
  SetWakeMainThread([] {
    QMetaObject::invokeMethod(
        qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
}

void TApplication::MainFormClosed() {
  // From here on no completion runs, and every worker is asked to stop.
  CloseMainThreadQueue();
  TThread::TerminateAll(std::chrono::milliseconds(0));
  QCoreApplication::quit();
}

void TApplication::ShowMainForm() {
  QWidget* window = MainWindowWidget();
  if (window == nullptr) {
    return;
  }
  // Centres the client area: the frame's size is only known once a window manager has framed
  // the window, and its title bar would shift the result by a few pixels at most.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(screen->availableGeometry().center());
    window->setGeometry(placed);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

int TApplication::Run() {
  ShowMainForm();
  const int status = QApplication::exec();
  // Stopped workers end within a pass of their work; the program does not wait longer.
  TThread::TerminateAll(kWorkerStopLimit);
  return status;
}

void TApplication::HandleException(const std::exception& error) {
  QMessageBox box(QMessageBox::Critical, ToQt(Title), ToQt(ErrorReportText(error.what())),
                  QMessageBox::Ok, MainWindowWidget());
  box.setObjectName(QStringLiteral("ErrorReport"));
  box.exec();
}

void ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, ToQt(Application->Title), ToQt(text), QMessageBox::Ok,
                  MainWindowWidget());
  box.setObjectName(QStringLiteral("ShowMessage"));
  box.exec();
}

}  // namespace plat
