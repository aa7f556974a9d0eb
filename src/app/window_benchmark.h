#pragma once
// For the idle-cost benchmark (bench/idle/run.sh, docs/idle-cost.md) only.
// With OSTREL_BENCH_WINDOWS naming a file, the program, a few seconds after
// its run loop started, opens every window through the command a user gives
// (the day panel as a hover over the clock opens it), times each from the
// command to the window painted, closes it again, and goes round all windows
// eleven times, writing the first opening times and its memory after every
// round to that file. Without the variable nothing happens.

namespace ostrel {

void startWindowBenchmarkFromEnvironment();

}  // namespace ostrel
