// The test driver on the Qt backend: widgets found by their object names, keys sent with
// QTest as the keyboard sends them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/window/Forms.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowDriver.h"

namespace gui_test {

namespace {

class TQtWindowDriver final : public TWindowDriver {
 public:
  std::string Text(const char* control) override {
    QWidget* widget = Widget(control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      return edit->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      return button->text().toStdString();
    }
    ADD_FAILURE() << control << " shows no text";
    return {};
  }
  void SetText(const char* control, const std::string& text) override {
    auto* edit = Find<QLineEdit>(control);
    ASSERT_NE(edit, nullptr) << control;
    edit->setText(QString::fromStdString(text));
  }
  void SetChecked(const char* control, bool checked) override {
    if (Checked(control) != checked) {
      Click(control);
    }
  }
  bool Checked(const char* control) override { return Button(control)->isChecked(); }
  void Click(const char* control) override { Button(control)->click(); }
  bool Enabled(const char* control) override { return Widget(control)->isEnabled(); }
  void PressKey(const char* control, TKey key) override {
    QWidget* widget = Widget(control);
    widget->setFocus();
    switch (key) {
      case TKey::Enter:
        QTest::keyClick(widget, Qt::Key_Return);
        break;
      case TKey::Escape:
        QTest::keyClick(widget, Qt::Key_Escape);
        break;
      case TKey::Tab:
        QTest::keyClick(widget, Qt::Key_Tab);
        break;
      case TKey::ShiftTab:
        QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
      case TKey::AltR:
        QTest::keyClick(widget, Qt::Key_R, Qt::AltModifier);
        break;
    }
  }
  std::string Focused() override {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == MainWindow() ? focus->objectName().toStdString()
                                                               : std::string();
  }
  std::vector<std::string> ResultLines() override { return gui_test::ResultLines(); }

  void Show() override {
    plat::Application->ShowMainForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow()));
  }
  bool Visible() override { return MainWindow()->isVisible(); }
  void Close() override { MainWindow()->close(); }

  void ServeEventsFor(std::chrono::milliseconds duration) override {
    QTest::qWait(static_cast<int>(duration.count()));
  }
  bool ServeEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QTest::qWait(5);
    }
    return done();
  }

  std::vector<TBoxSeen> Boxes() override {
    std::vector<TBoxSeen> seen;
    for (const ModalBoxAnswerer::Box& box : answerer_.Boxes()) {
      seen.push_back({box.title.toStdString(), box.text.toStdString(),
                      box.icon == QMessageBox::Critical ? TBoxIcon::Error : TBoxIcon::None,
                      box.modalToMainWindow});
    }
    return seen;
  }

 private:
  static QWidget* Widget(const char* control) {
    QWidget* widget = Find<QWidget>(control);
    EXPECT_NE(widget, nullptr) << control;
    return widget;
  }
  static QAbstractButton* Button(const char* control) {
    auto* button = Find<QAbstractButton>(control);
    EXPECT_NE(button, nullptr) << control;
    return button;
  }

  ModalBoxAnswerer answerer_;
};

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TQtWindowDriver>();
}

}  // namespace gui_test
