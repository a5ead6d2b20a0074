// The program name from argv[0], and the path stripping offered to models.
// The directory part is never lower-cased or cut: on a case-sensitive file
// system "../Runs/v1.2/growfit" must find "../Runs/v1.2/growfit.dat".
#include "program/program_name.hpp"

#include <cctype>

#include "program/ad_comm.hpp"

namespace {

// Index of the first character of the last component of a "/"-separated path.
std::size_t last_component_start(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string lower_case_program_name(const char* argv0) {
  std::string name = argv0 ? argv0 : "";
  for (std::size_t i = last_component_start(name); i < name.size(); ++i) {
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  return name;
}

std::string cut_program_extension(const std::string& name) {
  std::size_t start = last_component_start(name);
  // A leading "." names a hidden file, not an extension; a "." in the very
  // last position is not examined.
  std::size_t dot = name.find('.', start + 1);
  if (dot == std::string::npos || dot + 1 >= name.size()) return name;
  return name.substr(0, dot);
}

std::string usage_program_name(const char* argv0) {
  std::string name = lower_case_program_name(argv0);
  std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  return cut_program_extension(name);
}

void ad_comm::strip_full_path(adstring& path) {
  const char* text = path;
  const int n = path.size();
  for (int i = n - 2; i >= 0; --i) {
    if (text[i] == '\\' || text[i] == '/' || text[i] == ':') {
      path = adstring(text + i + 1);
      return;
    }
  }
}
