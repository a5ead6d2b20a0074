// Runs the example program as a subprocess in a scratch directory of its own:
// the program is linked in as ./growfit (files are named after argv[0]) next
// to a copy of its data file, standard input comes from a given text, and the
// exit status, both output streams and the files left behind are returned.
#pragma once

#include <fcntl.h>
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

namespace growfit_test {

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

// Creates dir afresh with ./growfit and growfit.dat, plus the extra files
// given (name -> contents).
inline void prepare_run_dir(const fs::path& dir,
                            const std::map<std::string, std::string>& files = {}) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(GROWFIT_PROGRAM, dir / "growfit");
  fs::copy_file(GROWFIT_DATA, dir / "growfit.dat");
  for (const auto& [name, contents] : files) write_text(dir / name, contents);
}

// Runs ./growfit args < input in dir, which already holds what the run needs.
inline run_result run_prepared(const fs::path& dir, const std::vector<std::string>& args,
                               const std::string& input = "") {
  write_text(dir / "stdin.txt", input);
  std::vector<std::string> words{"./growfit"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  run_result r;
  r.dir = dir;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open("stdin.txt", O_RDONLY);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv("./growfit", argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = read_text(dir / "stdout.txt");
  r.err = read_text(dir / "stderr.txt");
  return r;
}

// A fresh run of ./growfit args < input in dir.
inline run_result run_growfit(const fs::path& dir, const std::vector<std::string>& args,
                              const std::string& input = "",
                              const std::map<std::string, std::string>& files = {}) {
  prepare_run_dir(dir, files);
  return run_prepared(dir, args, input);
}

}  // namespace growfit_test
