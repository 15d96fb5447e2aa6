#include "platform/Forms.h"

namespace plat {

std::string ErrorReportText(const std::string& message) {
  // A message ending in a letter or digit reads as a sentence and gets its full stop; one
  // ending in a quotation mark or bracket already closes on that character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + ".";
  }
  return message;
}

}  // namespace plat
