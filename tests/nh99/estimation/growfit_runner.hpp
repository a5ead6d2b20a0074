// Runs the example program as a subprocess in a scratch directory of its own
// (see program_runner.hpp): linked in as ./growfit next to a copy of its data
// file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace growfit_test {

namespace fs = std::filesystem;
using program_runner::read_text;
using program_runner::run_result;
using program_runner::started_run;
using program_runner::wait_for;
using program_runner::write_text;

// Creates dir afresh with ./growfit and growfit.dat, plus the extra files
// given (name -> contents), which may replace the data file.
inline void prepare_run_dir(const fs::path& dir,
                            const std::map<std::string, std::string>& files = {}) {
  program_runner::prepare_program_dir(dir, GROWFIT_PROGRAM, "growfit");
  fs::copy_file(GROWFIT_DATA, dir / "growfit.dat");
  for (const auto& [name, contents] : files) write_text(dir / name, contents);
}

// Starts ./growfit args < input in dir, which already holds what the run needs.
inline started_run start_prepared(const fs::path& dir, const std::vector<std::string>& args,
                                  const std::string& input = "", const std::string& name = "") {
  return program_runner::start_program(dir, "growfit", args, input, name);
}

// Runs ./growfit args < input in dir, which already holds what the run needs.
inline run_result run_prepared(const fs::path& dir, const std::vector<std::string>& args,
                               const std::string& input = "") {
  return wait_for(start_prepared(dir, args, input));
}

// A fresh run of ./growfit args < input in dir.
inline run_result run_growfit(const fs::path& dir, const std::vector<std::string>& args,
                              const std::string& input = "",
                              const std::map<std::string, std::string>& files = {}) {
  prepare_run_dir(dir, files);
  return run_prepared(dir, args, input);
}

}  // namespace growfit_test
