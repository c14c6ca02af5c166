#pragma once
// Runs the benchmarks the command line selects and reports them, as the benchmark library's own
// main does, once a program has made what they work on.
void RunBenchmarks(int& argc, char** argv);
