#include "platform/system/InputFile.h"

namespace plat::detail {

std::string TooLargeReason(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return "larger than " +
         (limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                            : std::to_string(limit) + " bytes") +
         ", the most this program reads";
}

}  // namespace plat::detail
