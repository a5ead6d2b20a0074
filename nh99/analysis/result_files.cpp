// The naming rule of the analyses' exchange files, in one place so that the
// writer of each file and all its readers agree.
#include "analysis/result_files.hpp"

#include "program/ad_comm.hpp"

adstring result_file_name(const char* extension) {
  if (ad_comm::wd_flag) return ad_comm::adprogram_name + adstring(extension);
  return adstring("quillet") + adstring(extension);
}

adstring program_file_name(const char* extension) {
  return ad_comm::adprogram_name + adstring(extension);
}
