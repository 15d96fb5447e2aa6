// The window layer without a window: controls keep their values, memo lines go to a sink.
#include <cstdio>

#include "platform/window/Console.h"
#include "platform/window/Forms.h"

namespace plat {

namespace {

std::function<void(const std::string&)>& LinesSink() {
  static std::function<void(const std::string&)> sink = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);  // a reader on a pipe sees each line as it is written
  };
  return sink;
}

}  // namespace

struct TControl::Peer {
  std::string text;
  bool checked = false;
  bool enabled = true;
};

struct TForm::Peer {
  std::string caption;
};

void SetConsoleLinesSink(std::function<void(const std::string&)> sink) {
  LinesSink() = std::move(sink);
}

TControl::TControl(std::string name, std::unique_ptr<Peer> peer)
    : name_(std::move(name)), peer_(std::move(peer)) {}

TControl::~TControl() = default;

namespace {

std::unique_ptr<TControl::Peer> MakePeer(const TControlDesc& desc) {
  auto peer = std::make_unique<TControl::Peer>();
  peer->text = desc.Caption;
  return peer;
}

}  // namespace

TButton::TButton(TForm&, const TControlDesc& desc) : TControl(desc.Name, MakePeer(desc)) {}
bool TButton::Enabled() const {
  return peer().enabled;
}
void TButton::SetEnabled(bool enabled) {
  peer().enabled = enabled;
}
void TButton::SetDefault(bool) {}

TEdit::TEdit(TForm&, const TControlDesc& desc) : TControl(desc.Name, MakePeer(desc)) {}
std::string TEdit::Text() const {
  return peer().text;
}
void TEdit::SetText(const std::string& text) {
  peer().text = text;
}

TCheckBox::TCheckBox(TForm&, const TControlDesc& desc) : TControl(desc.Name, MakePeer(desc)) {}
bool TCheckBox::Checked() const {
  return peer().checked;
}
void TCheckBox::SetChecked(bool checked) {
  peer().checked = checked;
}

TMemo::TMemo(TForm&, const TControlDesc& desc, TAlign)
    : TControl(desc.Name, MakePeer(desc)), Lines(&lines_), lines_(*this) {}

void TMemoLines::Add(const std::string& line) {
  if (LinesSink()) {
    LinesSink()(line);
  }
}

TLabel::TLabel(TForm&, const TControlDesc& desc) : TControl(desc.Name, MakePeer(desc)) {}

TPanel::TPanel(TForm&, const TControlDesc& desc) : TControl(desc.Name, MakePeer(desc)) {}

TForm::TForm(const TFormDesc& desc) : peer_(std::make_unique<Peer>()) {
  peer_->caption = desc.Caption;
}

TForm::~TForm() {
  controls_.clear();
}

std::string TForm::Caption() const {
  return peer_->caption;
}
void TForm::SetCaption(const std::string& caption) {
  peer_->caption = caption;
}
void TForm::ApplyTabOrder() {}

// A timer that never fires: the console program has no message loop that would deliver ticks
// between its own turns. Its runner reads the processors' clock from its own wait loop
// (TConsoleRun::Tick), and nothing else it runs enables a timer.
struct TTimer::Peer {};

TTimer::TTimer(unsigned intervalMs) : interval_(intervalMs), peer_(std::make_unique<Peer>()) {}
TTimer::~TTimer() = default;
void TTimer::Apply() {}

}  // namespace plat
