#include "platform/system/ThreadPlacement.h"

namespace plat {

const char* SpeedRequestName(TSpeedRequest request) {
  switch (request) {
    case TSpeedRequest::granted:
      return "granted";
    case TSpeedRequest::refused:
      return "refused";
    case TSpeedRequest::unsupported:
      break;
  }
  return "unsupported";
}

}  // namespace plat
