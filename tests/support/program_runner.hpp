// Runs a model program as a subprocess in a scratch directory of its own: the
// program is linked into the directory under its own name (files are named
// after argv[0]), standard input comes from a given text, and the exit
// status (or ending signal), both output streams and the files left behind
// are returned. A run may also be started and waited for later.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.hpp"

namespace program_runner {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct run_result {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended the program, 0 when it exited
  std::string out;
  std::string err;
  fs::path dir;

  bool has(const std::string& file) const { return fs::exists(dir / file); }
  std::string text(const std::string& file) const { return read_text(dir / file); }
  // The doubles of a binary parameter file.
  std::vector<double> doubles(const std::string& file) const {
    const std::string bytes = text(file);
    std::vector<double> v(bytes.size() / sizeof(double));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(double));
    return v;
  }
  // The values of a text parameter file: every line that is not a comment.
  std::vector<double> par_values(const std::string& file) const {
    std::istringstream in(text(file));
    std::vector<double> v;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      double x;
      while (words >> x) v.push_back(x);
    }
    return v;
  }
};

// Creates dir afresh with the program linked in as ./name, plus the files
// given (name -> contents).
inline void prepare_program_dir(const fs::path& dir, const fs::path& program,
                                const std::string& name,
                                const std::map<std::string, std::string>& files = {}) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(program, dir / name);
  for (const auto& [file, contents] : files) write_text(dir / file, contents);
}

// A run started in dir and not waited for yet; its standard streams go to
// files named after the run (stdin.txt, stdout.txt, stderr.txt for the
// unnamed one, <name>.stdout.txt and so on otherwise).
struct started_run {
  pid_t pid = -1;
  fs::path dir;
  std::string streams;  // prefix of the stream files' names
};

// Starts the command words (words[0] a path: ./program, or a launcher that
// starts it) < input in dir, which already holds what the run needs. The run
// makes no core file, whatever the signal that may end it; with a file-size
// limit its writes fail as on a full disk once a file would pass it.
inline started_run start_command(const fs::path& dir, std::vector<std::string> words,
                                 const std::string& input = "", const std::string& name = "",
                                 rlim_t file_size_limit = RLIM_INFINITY) {
  started_run run{-1, dir, name.empty() ? std::string() : name + "."};
  write_text(dir / (run.streams + "stdin.txt"), input);
  const std::string path = words.front();
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string in_name = run.streams + "stdin.txt";
  const std::string out_name = run.streams + "stdout.txt";
  const std::string err_name = run.streams + "stderr.txt";

  run.pid = fork();
  if (run.pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (file_size_limit != RLIM_INFINITY) limit_file_size(file_size_limit);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(in_name.c_str(), O_RDONLY);
    const int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return run;
}

// Starts ./program args < input in dir (see start_command).
inline started_run start_program(const fs::path& dir, const std::string& program,
                                 const std::vector<std::string>& args,
                                 const std::string& input = "", const std::string& name = "",
                                 rlim_t file_size_limit = RLIM_INFINITY) {
  std::vector<std::string> words{"./" + program};
  words.insert(words.end(), args.begin(), args.end());
  return start_command(dir, words, input, name, file_size_limit);
}

// Waits for the run to end and collects how it ended and what it wrote.
inline run_result wait_for(const started_run& run) {
  run_result r;
  r.dir = run.dir;
  int wstatus = 0;
  waitpid(run.pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  r.out = read_text(run.dir / (run.streams + "stdout.txt"));
  r.err = read_text(run.dir / (run.streams + "stderr.txt"));
  return r;
}

// A fresh run of ./name args < input in dir, with the program and the files
// given.
inline run_result run_program(const fs::path& dir, const fs::path& program,
                              const std::string& name, const std::vector<std::string>& args,
                              const std::string& input = "",
                              const std::map<std::string, std::string>& files = {}) {
  prepare_program_dir(dir, program, name, files);
  return wait_for(start_program(dir, name, args, input));
}

}  // namespace program_runner
