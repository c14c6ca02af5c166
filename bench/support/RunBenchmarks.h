#pragma once
// Runs the benchmarks the command line selects and reports them on the console, as the benchmark
// library's own main does, once a program has made what they work on. Returns what the program
// ends with: 1 when a benchmark's own check failed (it stopped with an error), else 0, so that a
// run whose results mean nothing does not pass for a good one.
int RunBenchmarks(int& argc, char** argv);
// The same for a program that has passed its command line to benchmark::Initialize itself.
int RunInitializedBenchmarks();
