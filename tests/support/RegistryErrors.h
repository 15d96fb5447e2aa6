// The message of the registry error a read raises, for tests of the registry and its users.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/system/Registry.h"

namespace test_support {

// The message of the ERegistryException that `read` raises; fails the test if none is raised.
inline std::string RegistryError(const std::function<void()>& read) {
  try {
    read();
  } catch (const plat::ERegistryException& e) {
    return e.Message;
  }
  ADD_FAILURE() << "no ERegistryException";
  return {};
}

}  // namespace test_support
