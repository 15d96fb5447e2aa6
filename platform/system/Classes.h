// The root class and the event type shared by every layer of the program.
#pragma once

#include <functional>

namespace plat {

// Root of the program's classes. The virtual destructor lets an owner release any object
// through a base pointer.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler: receives the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a member function as an event handler, as `MakeEvent(this, &TfrmX::ButtonClick)`.
template <class Owner>
TNotifyEvent MakeEvent(Owner* owner, void (Owner::*handler)(TObject*)) {
  return [owner, handler](TObject* sender) { (owner->*handler)(sender); };
}

}  // namespace plat
