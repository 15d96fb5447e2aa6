// The shared timing and reporting pieces: the stopwatch and the start-up system report.
#pragma once

#include "common/StopWatch.h"
#include "common/SystemReport.h"
