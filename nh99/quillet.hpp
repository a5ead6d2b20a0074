// The model-building framework: one include for a model author. It gathers
// the AD library and the framework's topic headers, layer by layer.
#pragma once

#include <fvar.hpp>

// The model program: command line, files, signals and logs.
#include "program/ad_comm.hpp"
#include "program/banner_pause.hpp"
#include "program/help_text.hpp"
#include "program/library_call.hpp"
#include "program/library_call_options.hpp"
#include "program/minimizer_logs.hpp"
#include "program/program_name.hpp"
#include "program/signal_handlers.hpp"

// Named objects (the bases of every model object) and the data objects.
#include "named_objects/data_higher_arrays.hpp"
#include "named_objects/data_objects.hpp"
#include "named_objects/model_name_tag.hpp"
#include "named_objects/named_higher_arrays.hpp"
#include "named_objects/named_objects.hpp"
#include "named_objects/named_strings.hpp"

// The parameter registry and the estimated parameters.
#include "parameters/bound_transforms.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/monte_carlo_transforms.hpp"
#include "parameters/objective_function_value.hpp"
#include "parameters/param_init_bounded_matrix.hpp"
#include "parameters/param_init_d3array.hpp"
#include "parameters/param_init_dev_vector.hpp"
#include "parameters/param_init_matrix.hpp"
#include "parameters/param_init_number.hpp"
#include "parameters/param_init_vector.hpp"
#include "parameters/parameter_copy_restore.hpp"
#include "parameters/parameter_families.hpp"
#include "parameters/parameter_family_views.hpp"
#include "parameters/parameter_files.hpp"
#include "parameters/shared_parameters.hpp"
#include "parameters/shareinfo.hpp"
#include "parameters/soft_bounded_step.hpp"

// Objects bound to a calling program's memory.
#include "caller_bound/caller_bound_data.hpp"
#include "caller_bound/caller_bound_parameters.hpp"
#include "caller_bound/caller_bound_string.hpp"
#include "caller_bound/caller_bound_variables.hpp"
#include "caller_bound/caller_memory_order.hpp"

// The minimisers and the estimation driver.
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "minimizers/fmm.hpp"
#include "minimizers/hessian_store_file.hpp"
#include "minimizers/lbfgs.hpp"
#include "minimizers/limited_memory_fmm.hpp"
#include "minimizers/progress_table.hpp"
#include "minimizers/simplex.hpp"

// The post-estimation analyses: Hessian, reports, profiles, MCMC.
#include "analysis/hessian/hessian_reports.hpp"
#include "analysis/mcmc/bounded_multivariate_samplers.hpp"
#include "analysis/mcmc/chain_draw_summaries.hpp"
#include "analysis/mcmc/fixed_width_histogram.hpp"
#include "analysis/mcmc/mcmc_histograms.hpp"
#include "analysis/mcmc/metropolis_chain.hpp"
#include "analysis/mcmc/multivariate_mixture.hpp"
#include "analysis/mcmc/proposal_covariance_files.hpp"
#include "analysis/mcmc/proposal_distributions.hpp"
#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "analysis/mcmc/step_adaptation.hpp"
#include "analysis/mcmc/truncated_proposals.hpp"
#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/reports/covariance_registration.hpp"
#include "analysis/reports/param_stddev.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "analysis/result_files.hpp"

// Parallel evaluation: a model's share of the objective, the messages of the
// master and slave blocks, the slave argument list.
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"
#include "parallel/slave_args.hpp"
