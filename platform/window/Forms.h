// The window layer: a form, the standard controls, the application object and message boxes.
//
// The program's window is written once against these classes; each backend (Forms_qt.cpp,
// and a native one on Windows) supplies the peers behind them. Nothing of a toolkit shows
// through this header. Positions and sizes are pixels at 96 dots per inch.
//
// Every call here belongs to the main thread.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Classes.h"
#include "platform/system/SysUtils.h"  // ErrorReportText

namespace plat {

class TForm;

// Where a control sits, what it shows first and where it stands in the tab order (-1: it
// takes no focus). AccessibleName is what a screen reader announces.
struct TControlDesc {
  std::string Name;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::string Caption;
  int TabOrder = -1;
  std::string AccessibleName;
};

enum class TAlign : std::uint8_t { alNone, alBottom };

// A child control of a form. The form owns it; the backend's peer holds the real widget.
class TControl : public TObject {
 public:
  struct Peer;

  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  Peer& peer() const { return *peer_; }

 protected:
  TControl(std::string name, std::unique_ptr<Peer> peer);

 private:
  std::string name_;
  std::unique_ptr<Peer> peer_;
};

class TButton : public TControl {
 public:
  TButton(TForm& owner, const TControlDesc& desc);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  // The form's default button: Enter in a single-line edit box presses it.
  void SetDefault(bool isDefault);

  TNotifyEvent OnClick;
};

class TEdit : public TControl {
 public:
  TEdit(TForm& owner, const TControlDesc& desc);

  std::string Text() const;
  void SetText(const std::string& text);
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, const TControlDesc& desc);

  bool Checked() const;
  void SetChecked(bool checked);
};

class TMemo;

// The lines of a memo. The program only ever appends.
class TMemoLines {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  // Appends one line after the last; an empty string appends an empty line.
  void Add(const std::string& line);

 private:
  // The window backend writes into the memo's widget; the console backend sends every line
  // to its sink and never reads the memo.
  [[maybe_unused]] TMemo& memo_;
};

// A multi-line edit box: word-wrapped, vertical scroll bar, Enter starts a new line.
class TMemo : public TControl {
 public:
  TMemo(TForm& owner, const TControlDesc& desc, TAlign align);

  TMemoLines* const Lines;

 private:
  TMemoLines lines_;
};

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, const TControlDesc& desc);
};

// A raised frame drawn behind other controls; it takes no focus and has no caption.
class TPanel : public TControl {
 public:
  TPanel(TForm& owner, const TControlDesc& desc);
};

// A periodic call on the main thread, from its message loop: the main thread does work of its
// own while it would otherwise only wait (reading the processors' clock during a test). It
// starts disabled. Created, used and destroyed on the main thread; a handler that raises is
// reported like any other event handler's error and the timer goes on.
class TTimer : public TObject {
 public:
  struct Peer;

  explicit TTimer(unsigned intervalMs);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  unsigned Interval() const { return interval_; }
  // A running timer restarts with the new interval.
  void SetInterval(unsigned intervalMs);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

  // The backend's call when the interval has passed.
  void Fire();

 private:
  void Apply();

  unsigned interval_;
  bool enabled_ = false;
  std::unique_ptr<Peer> peer_;
};

// What a form is made from: caption, client size and frame.
struct TFormDesc {
  std::string Name;
  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
};

// A fixed-size dialog-framed window, centred on the screen when first shown. Esc does not
// close it; the close box, the system menu and Alt+F4 do.
class TForm : public TObject {
 public:
  struct Peer;

  explicit TForm(const TFormDesc& desc);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Creates a control on this form; the form owns it for its whole life.
  template <class Control, class... Extra>
  Control* Add(const TControlDesc& desc, Extra&&... extra) {
    auto control = std::make_unique<Control>(*this, desc, std::forward<Extra>(extra)...);
    Control* added = control.get();
    controls_.push_back(std::move(control));
    return added;
  }

  // Sets the order in which Tab visits the controls, as given by their descriptions.
  void ApplyTabOrder();

  TNotifyEvent OnCreate;

  Peer& peer() const { return *peer_; }

 private:
  std::unique_ptr<Peer> peer_;
  std::vector<std::unique_ptr<TControl>> controls_;
};

// The application: its title, its one main window and the message loop.
class TApplication {
 public:
  // Prepares the window system. Without a display it says so in one line and ends the
  // program with a failure status.
  void Initialize();

  // Builds the form, stores it in `reference`, runs its creation handler and makes it the
  // main window. An error in the creation handler is reported and the rest of it skipped.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    AdoptMainForm(std::move(form));
  }

  // Shows the main window and processes messages until it is closed. Errors raised by event
  // handlers are reported and the loop goes on.
  int Run();

  // Shows the main window centred on the screen, without entering the message loop.
  void ShowMainForm();

  // Shows an error in a modal box titled with Title, with an error icon and an OK button.
  void HandleException(const std::exception& error);
  void HandleException(std::exception_ptr error);

  // Runs an event handler, reporting whatever it raises.
  void Dispatch(const TNotifyEvent& handler, TObject* sender);

  TForm* MainForm() const { return mainForm_.get(); }

  // The main window has closed: stops the workers and ends the message loop.
  void MainFormClosed();

  // Destroys the main window, before the window system itself goes away.
  void DestroyMainForm() { mainForm_.reset(); }

  std::string Title;

 private:
  void AdoptMainForm(std::unique_ptr<TForm> form);
  std::unique_ptr<TForm> mainForm_;
};

extern TApplication* Application;

// A modal box titled with the application's title, showing `text`, with an OK button and no
// icon.
void ShowMessage(const std::string& text);

}  // namespace plat
