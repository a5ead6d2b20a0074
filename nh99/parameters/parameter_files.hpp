// The parameter files written after every estimation phase: a text file
// (P.par or P.pNN) and a binary file (P.bar or P.bNN), P the program name,
// "ar" in the last phase and the two-digit phase otherwise. Both hold every
// registered object in registration order, whatever its phase, in the layouts
// the objects read as initial values, so the files of one run start the next.
// The writers are the static members initial_params::save() and
// initial_params::get_reportfile_name() (declared with the registry); each
// object writes its own block through its save_value() and bsave_value().
#pragma once

#include <ostream>

#include "named_objects/model_name_tag.hpp"
#include "parameters/initial_params.hpp"
#include "strings/adstring.hpp"

// The label line of an object's block in the text file: "# ", the label's
// text, ":" and a line end.
std::ostream& operator<<(std::ostream& s, const label_class& label);

// Whether a parameter file of this run could not be created or written. The
// run goes on, since later phases and analyses may still write what it
// found, and ends with a failure status at its end.
bool parameter_file_failed();
// A new run in the same process starts with no lost file.
void forget_parameter_file_failure();
