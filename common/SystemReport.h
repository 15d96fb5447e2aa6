// ShowSystemInfo: the ten-line machine report at the top of the results area.
#pragma once

#include <string>

#include "platform/system/SysUtils.h"
#include "sysinfo/uMIRELT_SystemInfo.h"

// Appends the processor's four registry facts, its measured clock (on x86 the time-stamp
// counter's rate; on AArch64 the cycles counted over the calibration) and the
// operating system's five facts to `memo`, one line each, each as soon as it is known. An error
// leaves the lines written so far and passes on; each record is released on every path.
//
// `memo` is anything with `Lines->Add(text)`; `stopWatch` anything with `GetCpuSpeed(force)`.
template <class Memo, class StopWatch>
void ShowSystemInfo(Memo& memo, StopWatch& stopWatch) {
  using plat::FloatToStrF;
  using plat::IntToStr;
  using plat::TFloatFormat;
  {
    const TCPU_Info cpu;
    memo.Lines->Add("CPU Name: " + cpu.CPUName);
    memo.Lines->Add("Vendor ID: " + cpu.VendorID);
    memo.Lines->Add("Core ID: " + cpu.CoreID);
    memo.Lines->Add("Windows MHz: " + IntToStr(cpu.WindowsMHz));
    const long double rate = stopWatch.GetCpuSpeed(false);
    memo.Lines->Add("MIRELT CPU Clock speed is " +
                    FloatToStrF(rate, TFloatFormat::ffNumber, 11, 0) + " Hz");
  }
  {
    const TOS_Info os;
    memo.Lines->Add("OS Name: " + os.OSName);
    memo.Lines->Add("Version: " + os.Version);
    memo.Lines->Add("Build: " + os.Build);
    memo.Lines->Add("Registered Owner: " + os.RegisteredOwner);
    memo.Lines->Add("Registered Organization: " + os.RegisteredOrganization);
  }
}
