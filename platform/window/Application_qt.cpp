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
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/MainThread.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SysUtils.h"
#include "platform/window/AppIcon_qt.h"
#include "platform/window/ApplicationBackend.h"
#include "platform/window/Forms.h"
#include "platform/window/FormsPeers_qt.h"

namespace plat {

namespace {

// Never destroyed. When the display goes away, Qt ends the process with exit() from inside
// the event loop; a static application object would then delete the window in a static
// destructor, after Qt's thread data is gone, and crash. The window is destroyed in Run instead.
TApplication& theApplication = *new TApplication;

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    return true;  // the user chose a platform (offscreen, vnc, ...) explicitly
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Whether the window's text is drawn at the pixel sizes a bitmap face holds: one device pixel
// per logical pixel, at 96 dpi. On a HiDPI desktop (a scale factor, or a 144-dpi font setting,
// which Qt turns into one) a bitmap face is not scaled: its glyphs stay at their own size while
// their advances grow, and the text comes out letter-spaced ("R un Threads").
bool DrawsAtBitmapSizes() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ||
         (screen->devicePixelRatio() == 1.0 && qRound(screen->logicalDotsPerInchY()) == 96);
}

// The first of `files` that loads, as a font of `pointSize` points.
std::optional<QFont> LoadFace(std::initializer_list<const char*> files, qreal pointSize) {
  for (const char* file : files) {
    if (!QFile::exists(QString::fromLatin1(file))) {
      continue;
    }
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
      QFont font(families.front());
      font.setPointSizeF(pointSize);
      return font;
    }
  }
  return std::nullopt;
}

// The window font: 8-point "MS Sans Serif" where it is drawn at its own size and a face of that
// name can be loaded. Elsewhere a scalable face: Tahoma, else Liberation Sans, at 7.5 points
// (10 pixels at 96 dpi), where each caption is as wide as in "MS Sans Serif" or a few pixels
// narrower; at 8 points "Fib(n) thread, n=" would not fit its check box. The captions are laid
// out for these metrics.
QFont WindowFont() {
  if (DrawsAtBitmapSizes()) {
    if (auto font = LoadFace({"/usr/share/wine/fonts/ms_sans_serif.ttf"}, 8)) {
      return *font;
    }
  }
  if (auto font = LoadFace({"/usr/share/wine/fonts/tahoma.ttf",
                            "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
                           7.5)) {
    return *font;
  }
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

// Re-reads the number separators when the system announces new regional settings.
class LocaleWatcher : public QObject {
 public:
  using QObject::QObject;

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
std::string qtProgramName = kWindowProgramName;  // Qt takes the arguments as char*
char* qtArgv[] = {qtProgramName.data(), nullptr};

// What Qt says while it connects to the display. It explains a failure in several lines and
// then aborts with a core dump; the user gets one line saying why, and a failure status.
struct StartupMessages {
  static inline std::vector<std::string> lines;
  static inline std::string reason;  // the platform plugin's first complaint

  static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::string message = text.toLocal8Bit().toStdString();
    const std::string category = context.category != nullptr ? context.category : "";
    if (reason.empty() && category.rfind("qt.qpa", 0) == 0) {
      reason = message;
    }
    if (type == QtFatalMsg) {
      if (reason.empty()) {
        reason = message.substr(0, message.find('\n'));
      }
      std::fprintf(stderr, "%s: cannot open the window: %s\n", kWindowProgramName, reason.c_str());
      std::fflush(stderr);
      // Returning would abort; the half-built application must not run exit handlers either.
      std::_Exit(EXIT_FAILURE);
    }
    lines.push_back(category.empty() || category == "default" ? message
                                                              : category + ": " + message);
  }

  // Start-up went well: what Qt said is passed on as it would have been.
  static void Replay() {
    for (const std::string& line : lines) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    lines.clear();
  }
};

QWidget* MainWindowWidget() {
  TForm* form = theApplication.MainForm();
  return form != nullptr ? form->peer().window : nullptr;
}

}  // namespace

TApplication* Application = &theApplication;

void backend::StartWindowSystem() {
  if (qApp == nullptr) {
    if (!HasDisplay()) {
      std::fprintf(stderr, "%s: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
                   kWindowProgramName);
      std::exit(EXIT_FAILURE);
    }
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages::Collect);
    new QApplication(qtArgc, qtArgv);  // lives until the process ends
    qInstallMessageHandler(previous);
    StartupMessages::Replay();
  }
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setFont(WindowFont());
  QApplication::setWindowIcon(ApplicationIcon());
  // The name of the installed menu entry: a Wayland shell matches the window to the entry,
  // and so to its name and icon, by this alone.
  QGuiApplication::setDesktopFileName(QStringLiteral(TANDREL_APP_ID));
  // Owned by the application object, for the same reason as the window: no static QObject.
  static LocaleWatcher* localeWatcher = new LocaleWatcher(qApp);
  qApp->installEventFilter(localeWatcher);
  // Only the main window's closing ends the program, not the last of its message boxes.
  QApplication::setQuitOnLastWindowClosed(false);
}

void backend::WakeMainThread() {
  QMetaObject::invokeMethod(
      qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

int backend::RunMessageLoop() {
  return QApplication::exec();
}

void backend::EndMessageLoop() {
  QCoreApplication::quit();
}

void backend::ShowErrorReport(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQt(Application->Title), ToQt(text), QMessageBox::Ok,
                  MainWindowWidget());
  box.setObjectName(QStringLiteral("ErrorReport"));
  box.exec();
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

void ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, ToQt(Application->Title), ToQt(text), QMessageBox::Ok,
                  MainWindowWidget());
  box.setObjectName(QStringLiteral("ShowMessage"));
  box.exec();
}

}  // namespace plat
