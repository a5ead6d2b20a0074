// The main of a benchmark whose runs read and write files named after a
// model program in the working directory: the benchmarks run in a scratch
// directory of their own, which is removed afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline int run_benchmarks_in_scratch_directory(int argc, char** argv, const std::string& prefix) {
  std::string dir = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(dir.data())) return 2;
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  return 0;
}
