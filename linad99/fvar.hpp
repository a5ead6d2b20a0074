// The automatic-differentiation library: one include for a model author.
// It gathers the topic headers of the engine, the containers and the numerics.
#pragma once

#include "arith/min_max.hpp"
#include "cmdline/ad_comm.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/unit_pool.hpp"
