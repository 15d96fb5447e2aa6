// Program entry: the application, its one window and the message loop.
#include "app/ThSort.h"
#include "app/WindowHistory.h"
#include "platform/system/ProgramFacts.h"
#include "platform/window/Forms.h"

int main() {
  plat::Application->Initialize();
  plat::Application->Title = kProgramTitle;
  plat::Application->CreateForm(frmThreads);
  // Each complete test is kept, as the console runner keeps its runs; the lines do not change.
  const THistoryRecorder history(*frmThreads, THistory::OfUser());
  return plat::Application->Run();
}
