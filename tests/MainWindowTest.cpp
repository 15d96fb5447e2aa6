// The program's window, created as the program creates it and driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "app/ThSort.h"
#include "platform/window/Forms.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/GuiTestSupport.h"

namespace {

using gui_test::Find;
using gui_test::ModalBoxAnswerer;
using gui_test::ResultLines;
using plat::HKEY_LOCAL_MACHINE;
using plat::TRegValue;

const char* const kNotice =
    "NOTICE: This test takes one to five minutes per multithreaded iteration.";
const char* const kTitle = "MIRELT Tandrel Threads Benchmark";

class MainWindowTest : public ::testing::Test {
 protected:
  // Creates the window as the program does, answering any error box it raises.
  void CreateWindow() {
    plat::TScopedRegistry useHive(registry);
    plat::Application->CreateForm(frmThreads);
    ASSERT_NE(gui_test::MainWindow(), nullptr);
  }

  fake_time::TFreshFakes fakes;
  plat::TMemoryRegistry registry = gui_test::TypicalMachineRegistry();
  ModalBoxAnswerer answerer;
};

TEST_F(MainWindowTest, NormalStartWritesReportAndNoticeAndSetsDefaults) {
  CreateWindow();
  EXPECT_TRUE(answerer.Boxes().empty());
  EXPECT_EQ(gui_test::MainWindow()->windowTitle().toStdString(),
            "Tandrel Thread Benchmark, Version v0.11");

  const std::vector<std::string> lines = ResultLines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "CPU Name:   Test CPU 9000 @ 2.40GHz");
  EXPECT_EQ(lines[1], "Vendor ID: GenuineIntel");
  EXPECT_EQ(lines[2], "Core ID: Intel64 Family 6 Model 85 Stepping 4");
  EXPECT_EQ(lines[3], "Windows MHz: 2400");
  const QRegularExpression rateLine("^MIRELT CPU Clock speed is [0-9][0-9,]* Hz$");
  EXPECT_TRUE(rateLine.match(QString::fromStdString(lines[4])).hasMatch()) << lines[4];
  EXPECT_EQ(lines[5], "OS Name: Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(lines[6], "Version: 12");
  EXPECT_EQ(lines[7], "Build: 6.1.0-18-amd64");
  EXPECT_EQ(lines[8], "Registered Owner: Ada");
  EXPECT_EQ(lines[9], "Registered Organization: ");
  EXPECT_EQ(lines[10], kNotice);

  // The report measured the time-stamp counter over one second of the (fake) clock.
  EXPECT_EQ(fake_time::Current().sleptMs, 1000);
  EXPECT_EQ(registry.OpenKeyCount(), 0);

  EXPECT_EQ(Find<QLineEdit>("edN")->text(), "46");
  EXPECT_EQ(Find<QLineEdit>("edCount")->text(), "1");
  EXPECT_TRUE(Find<QCheckBox>("chkboxSort")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkboxFib")->isChecked());
  auto* run = Find<QPushButton>("StartBtn");
  EXPECT_TRUE(run->isEnabled());
  EXPECT_TRUE(run->isDefault());
}

TEST_F(MainWindowTest, ControlsStandWhereTheDescriptionPutsThem) {
  CreateWindow();
  struct Expected {
    const char* name;
    const char* className;
    QRect geometry;
    QString text;
    QString accessibleName;
  };
  const Expected controls[] = {
      {"StartBtn", "QPushButton", {48, 4, 75, 25}, "&Run Threads", "Run Threads"},
      {"edCount", "QLineEdit", {288, 4, 41, 21}, "1", "Iterations"},
      {"chkboxSort", "QCheckBox", {56, 41, 113, 17}, "Pi(15,000) Thread", "Pi(15,000) Thread"},
      {"chkboxFib", "QCheckBox", {184, 41, 97, 17}, "Fib(n) thread, n=", "Fib(n) thread, n="},
      {"edN", "QLineEdit", {288, 39, 33, 21}, "46", "Fibonacci n"},
      {"memoResults", "QPlainTextEdit", {0, 72, 382, 238}, "", "Results"},
      {"Label1", "QLabel", {232, 9, 43, 13}, "Iterations", "Iterations"},
      {"Panel1", "QFrame", {48, 33, 281, 33}, "", "Workloads"},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.name);
    auto* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), c.className);
    EXPECT_EQ(widget->geometry(), c.geometry);
    EXPECT_EQ(widget->accessibleName(), c.accessibleName);
    EXPECT_TRUE(widget->isEnabled());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), c.text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      EXPECT_EQ(edit->text(), c.text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), c.text);
    }
  }

  // Tab visits the controls in their order; the label and the panel take no focus.
  QStringList chain;
  QWidget* start = Find<QWidget>("StartBtn");
  QWidget* widget = start;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) {
      chain << widget->objectName();
    }
    widget = widget->nextInFocusChain();
  } while (widget != start);
  EXPECT_EQ(chain,
            QStringList({"StartBtn", "edCount", "chkboxSort", "chkboxFib", "edN", "memoResults"}));

  // A fixed dialog frame: not resizable, no minimise or maximise box, but a close box.
  QWidget* window = gui_test::MainWindow();
  EXPECT_EQ(window->minimumSize(), QSize(382, 310));
  EXPECT_EQ(window->maximumSize(), QSize(382, 310));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, EveryCaptionIsFullyVisibleInTheFontInUse) {
  CreateWindow();
  // Compares each caption's drawn width with the room the style gives it inside the control.
  auto textWidth = [](QWidget* widget, QString text) {
    text.remove(QLatin1Char('&'));
    return QFontMetrics(widget->font()).horizontalAdvance(text);
  };
  for (const char* name : {"chkboxSort", "chkboxFib"}) {
    SCOPED_TRACE(name);
    auto* box = Find<QCheckBox>(name);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_LE(textWidth(box, box->text()), room.width()) << box->font().family().toStdString();
    EXPECT_LE(QFontMetrics(box->font()).height(), box->height());
  }
  auto* run = Find<QPushButton>("StartBtn");
  QStyleOptionButton option;
  option.initFrom(run);
  const QRect room = run->style()->subElementRect(QStyle::SE_PushButtonContents, &option, run);
  EXPECT_LE(textWidth(run, run->text()), room.width());

  auto* label = Find<QLabel>("Label1");
  EXPECT_LE(textWidth(label, label->text()), label->contentsRect().width());
  EXPECT_LE(QFontMetrics(label->font()).height(), label->contentsRect().height());
}

TEST_F(MainWindowTest, EnterRunsTheDefaultButtonExceptInResultsAndEscDoesNotClose) {
  CreateWindow();
  plat::Application->ShowMainForm();
  QWidget* window = gui_test::MainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  frmThreads->StartBtn->OnClick = nullptr;  // only the key handling is under test here
  QSignalSpy clicks(Find<QPushButton>("StartBtn"), &QPushButton::clicked);

  QTest::keyClick(Find<QLineEdit>("edCount"), Qt::Key_Return);
  QTest::keyClick(Find<QLineEdit>("edN"), Qt::Key_Enter);
  EXPECT_EQ(clicks.count(), 2);

  auto* memo = Find<QPlainTextEdit>("memoResults");
  const int blocks = memo->document()->blockCount();
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(memo->document()->blockCount(), blocks + 1);

  QTest::keyClick(Find<QLineEdit>("edCount"), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, WindowOpensCentredOnTheScreen) {
  CreateWindow();
  plat::Application->ShowMainForm();
  QWidget* window = gui_test::MainWindow();
  const QPoint screenCentre = window->screen()->availableGeometry().center();
  const QPoint windowCentre = window->geometry().center();
  EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 2);
}

TEST_F(MainWindowTest, WithoutHighResCounterTheErrorIsReportedAndTheWindowStillOpens) {
  fake_time::Current().hasHighRes = false;
  CreateWindow();

  ASSERT_EQ(answerer.Boxes().size(), 1u);
  EXPECT_EQ(answerer.Boxes()[0].title, kTitle);
  EXPECT_EQ(answerer.Boxes()[0].text, "High resolution timer is not available.");
  EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::Critical);

  EXPECT_EQ(gui_test::MainWindow()->windowTitle(), "Tandrel Thread Benchmark, Version v0.11");
  EXPECT_TRUE(ResultLines().empty());
  EXPECT_EQ(Find<QLineEdit>("edN")->text(), "");
  EXPECT_EQ(fake_time::Current().sleeps, 0);
  plat::Application->ShowMainForm();
  EXPECT_TRUE(gui_test::MainWindow()->isVisible());
}

TEST_F(MainWindowTest, RegistryErrorsAtCreationKeepEarlierLinesAndSkipTheRest) {
  struct Case {
    const char* what;
    const char* valueName;
    const char* key;
    TRegValue value;
    const char* message;
    std::size_t linesKept;
  };
  const Case cases[] = {
      {"clock stored as four raw bytes", "~MHz", gui_test::kCpuKey,
       TRegValue::Binary({0x60, 0x09, 0x00, 0x00}), "Invalid data type for '~Mhz'", 0},
      {"clock too wide", "~MHz", gui_test::kCpuKey, TRegValue::Qword(2400),
       "Failed to get data for '~Mhz'", 0},
      {"build stored as a number", "CurrentBuildNumber", gui_test::kOsKey, TRegValue::Dword(19045),
       "Invalid data type for 'CurrentBuildNumber'", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry = gui_test::TypicalMachineRegistry();
    registry.SetValue(HKEY_LOCAL_MACHINE, c.key, c.valueName, c.value);
    const std::size_t boxesBefore = answerer.Boxes().size();
    CreateWindow();

    ASSERT_EQ(answerer.Boxes().size(), boxesBefore + 1);
    // These messages end in a quotation mark, so no full stop is added.
    EXPECT_EQ(answerer.Boxes().back().text, c.message);
    EXPECT_EQ(ResultLines().size(), c.linesKept);
    EXPECT_EQ(Find<QLineEdit>("edN")->text(), "");
    EXPECT_EQ(registry.OpenKeyCount(), 0);
  }
}

TEST_F(MainWindowTest, AnErrorInAnEventHandlerIsReportedAndTheWindowGoesOn) {
  CreateWindow();
  plat::Application->ShowMainForm();
  frmThreads->StartBtn->OnClick = [](plat::TObject*) { throw plat::Exception("Disk full"); };

  Find<QPushButton>("StartBtn")->click();
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  EXPECT_EQ(answerer.Boxes()[0].text, "Disk full.");
  EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(gui_test::MainWindow()->isVisible());

  // The loop goes on: the next click is handled again.
  Find<QPushButton>("StartBtn")->click();
  EXPECT_EQ(answerer.Boxes().size(), 2u);
}

TEST_F(MainWindowTest, TheErrorReportShowsAMessageWithANulByteWhole) {
  CreateWindow();
  frmThreads->StartBtn->OnClick = [](plat::TObject*) { plat::StrToInt(std::string("4\0 2", 4)); };
  Find<QPushButton>("StartBtn")->click();
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  const char shown[] = "'4\0 2' is not a valid integer value.";
  EXPECT_EQ(answerer.Boxes()[0].text, QString::fromUtf8(shown, sizeof shown - 1));
}

TEST_F(MainWindowTest, ShowMessageIsTitledWithTheApplicationAndHasNoIcon) {
  CreateWindow();
  plat::ShowMessage("You need to select at least one thread.");
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  EXPECT_EQ(answerer.Boxes()[0].title, kTitle);
  EXPECT_EQ(answerer.Boxes()[0].text, "You need to select at least one thread.");
  EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::NoIcon);
}

TEST_F(MainWindowTest, LinesAddAppendsWholeLinesIncludingAnEmptyFirstOne) {
  fake_time::Current().hasHighRes = false;  // leaves the results area empty
  CreateWindow();
  frmThreads->memoResults->Lines->Add("");
  frmThreads->memoResults->Lines->Add("**** Test Starts ****");
  frmThreads->memoResults->Lines->Add("");
  EXPECT_EQ(ResultLines(), (std::vector<std::string>{"", "**** Test Starts ****", ""}));
}

TEST(ErrorReportTextTest, FullStopOnlyAfterCharactersThatSortAfterIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"High resolution timer is not available", "High resolution timer is not available."},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"Failed to get data for '~Mhz'", "Failed to get data for '~Mhz'"},
      {"Thread creation error: (none)", "Thread creation error: (none)"},
      {"Version 11", "Version 11."},
      {"Done.", "Done."},
      {"a-", "a-"},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(plat::ErrorReportText(message), shown) << message;
  }
}

}  // namespace

namespace {

TEST(RegionalSettingsTest, AnnouncedLocaleChangeRereadsTheSeparators) {
  plat::FormatSettings = {"#", "~"};
  QEvent changed(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &changed);
  const plat::TFormatSettings system = plat::ReadSystemFormatSettings();
  EXPECT_EQ(plat::FormatSettings.DecimalSeparator, system.DecimalSeparator);
  EXPECT_EQ(plat::FormatSettings.ThousandSeparator, system.ThousandSeparator);
}

}  // namespace
