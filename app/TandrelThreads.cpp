// Program entry: the application, its one window and the message loop.
#include "app/ThSort.h"
#include "platform/Forms.h"
#include "platform/ProgramFacts.h"

int main() {
  plat::Application->Initialize();
  plat::Application->Title = kProgramTitle;
  plat::Application->CreateForm(frmThreads);
  return plat::Application->Run();
}
