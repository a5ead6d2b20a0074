// The model-building framework: one include for a model author. It gathers
// the AD library and the framework's topic headers.
#pragma once

#include <fvar.hpp>

#include "program/bound_transforms.hpp"
#include "program/data_objects.hpp"
#include "program/flat_vector_transfer.hpp"
#include "program/help_text.hpp"
#include "program/initial_params.hpp"
#include "program/initial_value_files.hpp"
#include "program/minimizer_logs.hpp"
#include "program/model_name_tag.hpp"
#include "program/monte_carlo_transforms.hpp"
#include "program/named_objects.hpp"
#include "program/param_init_bounded_matrix.hpp"
#include "program/param_init_d3array.hpp"
#include "program/param_init_dev_vector.hpp"
#include "program/param_init_matrix.hpp"
#include "program/param_init_number.hpp"
#include "program/param_init_vector.hpp"
#include "program/parameter_copy_restore.hpp"
#include "program/program_name.hpp"
#include "program/shared_parameters.hpp"
#include "program/shareinfo.hpp"
#include "program/signal_handlers.hpp"
