// Program entry: the application, its one window and the message loop.
#include "app/ThSort.h"
#include "platform/Forms.h"

int main() {
  plat::Application->Initialize();
  plat::Application->Title = "MIRELT Tandrel Threads Benchmark";
  plat::Application->CreateForm(frmThreads);
  return plat::Application->Run();
}
