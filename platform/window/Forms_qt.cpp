// The window layer on Qt Widgets.
//
// The form is a QDialog: only a dialog lets Enter in a line edit press the default button.
// Every widget carries its control's name as objectName, so tests and accessibility tools
// find it by the name the program uses.
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "platform/window/Forms.h"
#include "platform/window/FormsPeers_qt.h"

namespace plat {

namespace {

std::string FromQt(const QString& text) {
  return text.toUtf8().toStdString();
}

// What a screen reader says for a control: its given name, else its caption without the
// access-key marker.
QString AccessibleNameOf(const TControlDesc& desc) {
  if (!desc.AccessibleName.empty()) {
    return ToQt(desc.AccessibleName);
  }
  QString caption = ToQt(desc.Caption);
  caption.remove(QLatin1Char('&'));
  return caption;
}

template <class Widget>
std::unique_ptr<TControl::Peer> MakePeer(TForm& owner, const TControlDesc& desc, Widget* widget) {
  widget->setObjectName(ToQt(desc.Name));
  widget->setGeometry(desc.Left, desc.Top, desc.Width, desc.Height);
  widget->setAccessibleName(AccessibleNameOf(desc));
  if (desc.TabOrder < 0) {
    widget->setFocusPolicy(Qt::NoFocus);
  } else {
    owner.peer().tabStops.push_back({desc.TabOrder, widget});
  }
  auto peer = std::make_unique<TControl::Peer>();
  peer->widget = widget;
  return peer;
}

}  // namespace

// ---- the dialog window ---------------------------------------------------------------------

TFormWindow::TFormWindow(TForm& form) : form_(form) {}

void TFormWindow::keyPressEvent(QKeyEvent* event) {
  // A plain QDialog closes on Esc; this window closes only by the close box, the system menu
  // or Alt+F4.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (event->isAccepted() && Application->MainForm() == &form_) {
    Application->MainFormClosed();
  }
}

// ---- controls -------------------------------------------------------------------------------

TControl::TControl(std::string name, std::unique_ptr<Peer> peer)
    : name_(std::move(name)), peer_(std::move(peer)) {}

TControl::~TControl() = default;

TButton::TButton(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(owner, desc, new QPushButton(ToQt(desc.Caption), owner.peer().window))) {
  auto* button = static_cast<QPushButton*>(peer().widget);
  QObject::connect(button, &QPushButton::clicked, button,
                   [this] { Application->Dispatch(OnClick, this); });
}

bool TButton::Enabled() const {
  return peer().widget->isEnabled();
}

void TButton::SetEnabled(bool enabled) {
  peer().widget->setEnabled(enabled);
}

void TButton::SetDefault(bool isDefault) {
  static_cast<QPushButton*>(peer().widget)->setDefault(isDefault);
}

TEdit::TEdit(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name, MakePeer(owner, desc, new QLineEdit(owner.peer().window))) {
  SetText(desc.Caption);
}

std::string TEdit::Text() const {
  return FromQt(static_cast<QLineEdit*>(peer().widget)->text());
}

void TEdit::SetText(const std::string& text) {
  static_cast<QLineEdit*>(peer().widget)->setText(ToQt(text));
}

TCheckBox::TCheckBox(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(owner, desc, new QCheckBox(ToQt(desc.Caption), owner.peer().window))) {}

bool TCheckBox::Checked() const {
  return static_cast<QCheckBox*>(peer().widget)->isChecked();
}

void TCheckBox::SetChecked(bool checked) {
  static_cast<QCheckBox*>(peer().widget)->setChecked(checked);
}

TMemo::TMemo(TForm& owner, const TControlDesc& desc, TAlign align)
    : TControl(desc.Name, MakePeer(owner, desc, new QPlainTextEdit(owner.peer().window))),
      Lines(&lines_),
      lines_(*this) {
  auto* edit = static_cast<QPlainTextEdit*>(peer().widget);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control; Enter still starts a new line.
  edit->setTabChangesFocus(true);
  if (align == TAlign::alBottom) {
    const QSize client = owner.peer().window->size();
    edit->setGeometry(0, client.height() - desc.Height, client.width(), desc.Height);
  }
}

void TMemoLines::Add(const std::string& line) {
  auto* edit = static_cast<QPlainTextEdit*>(memo_.peer().widget);
  QTextDocument* document = edit->document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  // An empty first line leaves the document empty, so remember it: the next line must
  // still start a block of its own.
  if (!document->isEmpty() || memo_.peer().holdsEmptyFirstLine) {
    cursor.insertBlock();
  }
  cursor.insertText(ToQt(line));
  memo_.peer().holdsEmptyFirstLine = document->isEmpty();
  edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

TLabel::TLabel(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(owner, desc, new QLabel(ToQt(desc.Caption), owner.peer().window))) {
  static_cast<QLabel*>(peer().widget)->setTextFormat(Qt::PlainText);
}

TPanel::TPanel(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name, MakePeer(owner, desc, new QFrame(owner.peer().window))) {
  auto* frame = static_cast<QFrame*>(peer().widget);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(1);
  // Drawn behind the controls that lie on it.
  frame->lower();
}

// ---- the form -------------------------------------------------------------------------------

TForm::TForm(const TFormDesc& desc) : peer_(std::make_unique<Peer>()) {
  auto* window = new TFormWindow(*this);
  peer_->window = window;
  window->setObjectName(ToQt(desc.Name));
  window->setWindowTitle(ToQt(desc.Caption));
  window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
  window->setFixedSize(desc.ClientWidth, desc.ClientHeight);
  window->setAccessibleName(ToQt(desc.Caption));
}

TForm::~TForm() {
  controls_.clear();
  delete peer_->window;
}

std::string TForm::Caption() const {
  return FromQt(peer_->window->windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
  peer_->window->setWindowTitle(ToQt(caption));
  peer_->window->setAccessibleName(ToQt(caption));
}

void TForm::ApplyTabOrder() {
  auto& stops = peer_->tabStops;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
  }
  if (!stops.empty()) {
    stops.front().second->setFocus();
  }
}

// ---- timer --------------------------------------------------------------------------------

struct TTimer::Peer {
  QTimer timer;
};

TTimer::TTimer(unsigned intervalMs) : interval_(intervalMs), peer_(std::make_unique<Peer>()) {
  QObject::connect(&peer_->timer, &QTimer::timeout, [this] { Fire(); });
}

TTimer::~TTimer() = default;

void TTimer::Apply() {
  QTimer& timer = peer_->timer;
  timer.setInterval(
      static_cast<int>(std::min<unsigned>(interval_, std::numeric_limits<int>::max())));
  if (enabled_) {
    timer.start();  // restarts a running timer with the interval
  } else {
    timer.stop();
  }
}

}  // namespace plat
