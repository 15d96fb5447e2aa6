/*
 * Finds the program's window by object name, reads its results area as lines, and answers message
 * boxes from a 5 ms timer, which keeps firing in a box's own event loop while the code that opened
 * it is blocked.
 */
#include "tests/support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>

namespace gui_test {

ModalBoxAnswerer::ModalBoxAnswerer() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenBox(); });
  timer_.start(5);
}

void ModalBoxAnswerer::AnswerOpenBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) {
    return;
  }
  // Recorded before the click, which closes the box.
  boxes_.push_back({box->windowTitle(), box->text(), box->icon(),
                    box->parentWidget() == MainWindow() && box->isModal()});
  box->button(QMessageBox::Ok)->click();
}

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("frmThreads")) {
      return widget;
    }
  }
  return nullptr;
}

std::vector<std::string> ResultLines() {
  std::vector<std::string> lines;
  auto* memo = Find<QPlainTextEdit>("memoResults");
  // Splitting an empty text would give one empty line instead of none.
  if (memo == nullptr || memo->document()->isEmpty()) {
    return lines;
  }
  for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) {
    lines.push_back(line.toStdString());
  }
  return lines;
}

}  // namespace gui_test
