// An environment variable set for a scope and put back as it was, also when an assertion ends
// the test half-way: a test that leaves XDG_DATA_HOME or TERM changed changes the tests after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class TScopedEnvironment {
 public:
  // Sets `name` to `value`, or removes it when `value` is null.
  TScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
      old_ = old;
    }
    Set(value);
  }
  ~TScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

  // Changes the variable again within the scope; the end still puts back the first state.
  void Set(const char* value) const {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace test_support
