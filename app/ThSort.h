// TfrmThreads: the program's one window, its controls, and the state of a running test.
#pragma once

#include <cstdint>
#include <memory>

#include "common/MIRELT_Common.h"
#include "platform/Forms.h"

class TfrmThreads : public plat::TForm {
 public:
  // Builds the window and its controls from the stored description.
  TfrmThreads();

  // Creation handler: version in the caption, the stopwatch, the system report, defaults.
  void FormCreate(plat::TObject* Sender);

  plat::TButton* StartBtn;
  plat::TEdit* edCount;
  plat::TCheckBox* chkboxSort;
  plat::TCheckBox* chkboxFib;
  plat::TEdit* edN;
  plat::TMemo* memoResults;
  plat::TLabel* Label1;
  plat::TPanel* Panel1;

  // State of the current test, on the main thread only.
  long double fibStartTime = 0.0L;
  long double piStartTime = 0.0L;
  std::int32_t threadsRunning = 0;
  std::int32_t runsLeft = 0;
  std::int32_t iterations = 0;
  std::int32_t fibN = 0;
  std::int32_t threadsSelected = 0;
  std::unique_ptr<TStopWatch> stopWatch;
};

extern TfrmThreads* frmThreads;
