// What a worker asks of the system when the user asked for placed workers (--cpus, --place,
// --copies): to run on one processor only, and to run at full speed. The default test asks
// for neither.
#pragma once

#include <string>

namespace plat {

// Binds the calling thread to the logical processor `index` (as ProcessorTopology numbers
// it), so that it runs there and nowhere else. False, with the system's reason in `error`,
// when it could not be bound.
bool PinCurrentThread(int index, std::string& error);

enum class TSpeedRequest {
  granted,     // the system took the request
  refused,     // the system has the switch and refused it (the reason is in `error`)
  unsupported  // no such switch here: Windows before 10 (1709); Linux has none to ask
};

// Asks that the calling thread be run at full speed: on Windows, power throttling off (the
// EcoQoS switch that lets Windows run a background-looking thread on efficiency cores at a low
// clock). Linux has no such per-thread switch: the governor and the scheduler decide.
TSpeedRequest RequestFullSpeed(std::string& error);

// "granted", "refused", "unsupported", as reports write it.
const char* SpeedRequestName(TSpeedRequest request);

}  // namespace plat
