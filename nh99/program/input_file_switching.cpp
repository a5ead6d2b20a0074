// Switching the data file or the text initial-value file in the middle of a
// data section, and coming back later to where the earlier file stopped.
#include <iostream>
#include <string>

#include "engine/exit_hooks.hpp"
#include "io/cifstream.hpp"
#include "program/ad_comm.hpp"

namespace {

// The new file is opened before the current one is closed, so that when it
// cannot be opened and the exit hook returns, reading goes on in the
// current file as it was.
std::streampos switch_file(cifstream*& file, const std::string& name, const adstring& shown,
                           const std::streampos& pos, const char* message) {
  cifstream* next = new cifstream(name.c_str(), static_cast<int>(std::ios::in), '#');
  if (!next->is_open() || next->fail()) {
    delete next;
    std::cerr << message << shown << "\n";
    ad_exit(1);
    return std::streampos(-1);
  }
  std::streampos reached = 0;
  if (file != nullptr) {
    reached = file->tellg();
    delete file;
  }
  file = next;
  if (std::streamoff(pos) != 0) file->seekg(pos);
  return reached;
}

}  // namespace

std::streampos ad_comm::change_datafile_name(const adstring& s, const std::streampos& pos) {
  std::string name = static_cast<const char*>(s);
  if (wd_flag) name = std::string(static_cast<const char*>(working_directory_path)) + name;
  return switch_file(global_datafile, name, s, pos, "Error trying to open data input file ");
}

std::streampos ad_comm::change_pinfile_name(const adstring& s, const std::streampos& pos) {
  return switch_file(global_parfile, static_cast<const char*>(s), s, pos,
                     "Error trying to open parameter input file ");
}
