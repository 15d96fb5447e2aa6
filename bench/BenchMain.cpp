// The benchmarks' entry: the window system the workers report through, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>

#include "platform/window/Forms.h"

namespace {

// Qt wants a private runtime directory and complains on every start without one.
void PrivateRuntimeDir() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
    return;
  }
  char dir[] = "/tmp/tandrel-bench-XXXXXX";
  if (mkdtemp(dir) != nullptr) {  // 0700, as Qt requires
    setenv("XDG_RUNTIME_DIR", dir, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  // Workers' completions run in the Qt event loop; no window is ever shown, so no display
  // is needed unless the caller chose a platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PrivateRuntimeDir();
  plat::Application->Initialize();
  // The toolkit adopts the user's locale; the reports (JSON above all) need a "." decimal.
  std::setlocale(LC_NUMERIC, "C");

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
