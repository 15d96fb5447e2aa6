// Helpers for driving the real window offscreen.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/support/TypicalMachine.h"

namespace gui_test {

// Answers every modal message box that opens while it lives, recording what each showed.
// A box opened by a click or a creation handler would otherwise block the test for ever.
class ModalBoxAnswerer {
 public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    bool modalToMainWindow;  // the main window is its parent, blocked while it shows
  };

  ModalBoxAnswerer();
  const std::vector<Box>& Boxes() const { return boxes_; }

 private:
  void AnswerOpenBox();
  QTimer timer_;
  std::vector<Box> boxes_;
};

// The program's window, found among the top-level widgets by its name.
QWidget* MainWindow();

template <class Widget>
Widget* Find(const char* name) {
  QWidget* window = MainWindow();
  return window != nullptr ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// The lines of the results area as the user sees them.
std::vector<std::string> ResultLines();

}  // namespace gui_test
