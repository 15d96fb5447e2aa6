// What stands behind the window layer's classes on Qt. Only the Qt backend includes this.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Forms.h"

namespace plat {

// The layer's texts are UTF-8.
inline QString ToQt(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

struct TControl::Peer {
  QWidget* widget = nullptr;  // owned by the form's window
  // Memo only: the one line it holds is empty, which an empty document cannot show.
  bool holdsEmptyFirstLine = false;
};

class TFormWindow : public QDialog {
 public:
  explicit TFormWindow(TForm& form);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm& form_;
};

struct TForm::Peer {
  TFormWindow* window = nullptr;
  std::vector<std::pair<int, QWidget*>> tabStops;  // tab order, widget
};

}  // namespace plat
