// The window's stored description: frame, controls, captions, places and tab order.
#include "app/ThSort.h"

using namespace plat;

TfrmThreads* frmThreads = nullptr;

namespace {

const TFormDesc kWindow{"frmThreads", "Tandrel Thread Benchmark", 382, 310};

}  // namespace

TfrmThreads::TfrmThreads() : TForm(kWindow) {
  // The panel comes first so that the check boxes and edN, which lie on it, are drawn above.
  Panel1 = Add<TPanel>({"Panel1", 48, 33, 281, 33, "", -1, "Workloads"});
  StartBtn = Add<TButton>({"StartBtn", 48, 4, 75, 25, "&Run Threads", 0, ""});
  edCount = Add<TEdit>({"edCount", 288, 4, 41, 21, "1", 1, "Iterations"});
  chkboxSort = Add<TCheckBox>({"chkboxSort", 56, 41, 113, 17, "Pi(15,000) Thread", 2, ""});
  chkboxFib = Add<TCheckBox>({"chkboxFib", 184, 41, 97, 17, "Fib(n) thread, n=", 3, ""});
  edN = Add<TEdit>({"edN", 288, 39, 33, 21, "", 4, "Fibonacci n"});
  memoResults = Add<TMemo>({"memoResults", 0, 72, 382, 238, "", 5, "Results"}, TAlign::alBottom);
  Label1 = Add<TLabel>({"Label1", 232, 9, 43, 13, "Iterations", -1, ""});

  StartBtn->SetDefault(true);
  chkboxSort->SetChecked(true);
  chkboxFib->SetChecked(true);
  ApplyTabOrder();

  StartBtn->OnClick = MakeEvent(this, &TfrmThreads::StartBtnClick);
  OnCreate = MakeEvent(this, &TfrmThreads::FormCreate);
}
