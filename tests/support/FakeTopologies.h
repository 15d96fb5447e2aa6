// Machines of made-up processors for the tests of placement and of the scaling sweep.
#pragma once

#include "platform/system/ProcessorTopology.h"

namespace test_support {

// 16 processors: 8 performance (0-7, two threads per core), 8 efficiency (8-15).
inline plat::TProcessorTopology Hybrid16() {
  plat::TProcessorTopology t;
  for (int n = 0; n < 16; ++n) {
    t.processors.push_back({n, 0, n, n < 8 ? n - n % 2 : n, n < 8 ? 1 : 0});
  }
  t.classes = 2;
  return t;
}

// `count` processors of one class, a core each.
inline plat::TProcessorTopology OneClass(int count) {
  plat::TProcessorTopology t;
  for (int n = 0; n < count; ++n) {
    t.processors.push_back({n, 0, n, n, 0});
  }
  return t;
}

}  // namespace test_support
