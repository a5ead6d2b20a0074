// The option table and the help text. Every help line is kept exactly as it
// stands, spelling and trailing blanks included, because scripts and golden
// outputs compare it; "-master" appears twice on purpose.
#include "program/help_text.hpp"

#include <iterator>

#include "engine/exit_hooks.hpp"

// Each row pairs the option key with the full text shown for it, so the tag stands twice in a row
// and nothing checks that the two agree: change both together. A null key marks a heading, so code
// that compares keys must test for null before it reads the string. The last row of the first part
// mentions -help in its text, but its key is only "-?", so a search of the keys for "-help" finds
// no row. The extern declaration in the header gives this const array external linkage; without
// that include it would be local to this file.
const option_help command_line_help[] = {
    {nullptr, " where an option consists of -option_tag followed by arguments if necessary"},
    {"-ainp", " -ainp NAME      change default ascii input parameter file name to NAME"},
    {"-binp", " -binp NAME      change default binary input parameter file name to NAME"},
    {"-est", " -est            only do the parameter estimation"},
    {"-noest", " -noest          do not do the parameter estimation (optimization) "},
    {"-ind", " -ind NAME       change default input data file name to NAME"},
    {"-lmn", " -lmn N          use limited memory quasi newton -- keep N steps"},
    {"-dd", " -dd N           check derivatives after n function evaluations"},
    {"-lprof", " -lprof          perform profile likelihood calculations"},
    {"-maxph", " -maxph N        increase the maximum phase number to N"},
    {"-mcdiag", " -mcdiag         use diagonal covariance matrix for mcmc with diagonal values 1"},
    {"-mcmc", " -mcmc [N]       perform markov chain monte carlo with N simulations"},
    {"-mcmult", " -mcmult N       multiplier N for mcmc default"},
    {"-mcr", " -mcr            resume previous mcmc"},
    {"-mcrb", " -mcrb  N        reduce the amount of correlation in the covariance matrix 1<=N<=9"},
    {"-mcnoscale", " -mcnoscale      don't rescale step size for mcmc depending on acceptance rate"},
    {"-nosdmcmc", " -nosdmcmc       turn off mcmc histogram calcs to make mcsave run faster"},
    {"-mcgrope", " -mcgrope N      use probing strategy for mcmc with factor N"},
    {"-mcseed", " -mcseed N       seed for random number generator for markov chain monte carlo"},
    {"-mcscale", " -mcscale N       rescale step size for first N evaluations"},
    {"-mcsave", " -mcsave N       save the parameters for every N'th simulation"},
    {"-mceval", " -mceval         Go throught the saved mcmc values from a previous mcsave"},
    {"-crit", " -crit N1,N2,... set gradient magnitude convergence criterion to N"},
    {"-iprint", " -iprint N       print out function minimizer report every N iterations"},
    {"-maxfn", " -maxfn N1,N2,.. set maximum number opf function eval's to N"},
    {"-rs", " -rs             if function minmimizer can't make progress rescale and try again"},
    {"-nox", " -nox            don't show vector and gradient values in function minimizer screen report"},
    {"-phase", " -phase N        start minimization in phase N"},
    {"-simplex", " -simplex        use simplex algorithm for minimization (new test version)"},
    {"-nohess", " -nohess         don't do hessian or delta method for std dev"},
    {"-eigvec", " -eigvec         calculate eigenvectors of the Hessian"},
    {"-sdonly", " -sdonly         do delta method for std dev estimates without redoing hessian"},
    {"-ams", " -ams N          set arrmblsize to N (ARRAY_MEMBLOCK_SIZE)"},
    {"-cbs", " -cbs N          set CMPDIF_BUFFER_SIZE to N (ARRAY_MEMBLOCK_SIZE)"},
    {"-mno", " -mno N          set the maximum number of independent variables to N"},
    {"-mdl", " -mdl N          set the maximum number of dvariables to N"},
    {"-master", " -master         run as PVM master program"},
    {"-gbs", " -gbs N          set GRADSTACK_BUFFER_SIZE to N (ARRAY_MEMBLOCK_SIZE)"},
    {"-master", " -master         run as PVM master program"},
    {"-slave", " -slave          run as PVM slave program"},
    {"-pvmtime", " -pvmtime        record timing information for PVM performance analysis"},
    {"-?", " -? or -help     this message"},
    {nullptr, " Random effects options if applicable"},
    {"-nr", " -nr N           maximum number of Newton-Raphson steps"},
    {"-imaxfn", " -imaxfn N       maximum number of fevals in quasi-Newton inner optimization"},
    {"-is", " -is N           set importance sampling size to n for random effects"},
    {"-isf", " -isf N          set importance sampling size funnel blocksto n for random effects"},
    {"-isdiag", " -isdiag         print importance sampling diagnostics"},
    {"-gh", " -gh N           use N Gauss-Hermite points per random effect in place of the Laplace approximation"},
    {"-hybrid", " -hybrid         do hybrid Monte Carlo version of MCMC"},
    {"-hbf", " -hbf            set the hybrid bounded flag for bounded parameters"},
    {"-hyeps", " -hyeps          mean step size for hybrid Monte Carlo"},
    {"-hynstep", " -hynstep        number of steps for hybrid Monte Carlo"},
    {"-noinit", " -noinit         do not initialize random effects before inner optimzation"},
    {"-ndi", " -ndi N          set maximum number of separable calls"},
    {"-ndb", " -ndb N          set number of blocks for derivatives for random effects (reduces temporary file sizes)"},
    {"-ddnr", " -ddnr           use high precision Newton-Raphson for inner optimization for banded hessian case ONLY even if implemented"},
    {"-nrdbg", " -nrdbg           verbose reporting for debugging newton-raphson"},
    {"-mm", " -mm N          do minimax optimization"},
    {"-shess", " -shess         use sparse Hessian structure inner optimzation"},
};

// The header declares the array without a bound, so other files cannot take its size themselves
// and need this count. It includes headings and the repeated row, and valid indices run from 0 to
// one less. There is no end marker: a loop that stopped at a null key would stop at row 0, which
// is a heading. The count follows the table when rows are added.
const int command_line_help_size = static_cast<int>(std::size(command_line_help));

// The bound 2 is also part of the declaration in the header, so a third line means changing both.
// With fewer strings than the bound, the rest would be null pointers, which the print loop would
// hand to %s.
const char* const help_banner[2] = {
    " Zorvan -- nonlinear model fitting with exact derivatives",
    " version 1.0",
};

// Output goes line by line through the hook in a fixed order: banner, usage line, then the table
// from first row to last. The hook must be set before the call, as do_dll_housekeeping does with
// printf when it finds none, and program_name must not be null because %s reads it.
void print_help_text(const char* program_name) {
  // The text is passed as an argument and not as the format, so a percent sign in it would print
  // as it stands.
  for (const char* line : help_banner) ad_printf("%s\n", line);
  // For the name "model" this prints " USAGE--model options".
  ad_printf(" USAGE--%s options\n", program_name);
  // Only the text is read, never the key, so headings with their null key print like other rows.
  for (const option_help& entry : command_line_help) ad_printf("%s\n", entry.line);
}
