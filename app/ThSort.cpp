// The window's handlers.
#include "app/ThSort.h"

using namespace plat;

void TfrmThreads::FormCreate(TObject* /*Sender*/) {
  SetCaption(Caption() + ", Version " + "v0.11");
  stopWatch = std::make_unique<TStopWatch>();
  stopWatch->SetTimerSource(tsPerformanceCounter);
  ShowSystemInfo(*memoResults, *stopWatch);
  memoResults->Lines->Add(
      "NOTICE: This test takes one to five minutes per multithreaded iteration.");
  edN->SetText(IntToStr(46));
}
