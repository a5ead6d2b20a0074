#!/bin/sh
# Whole random-effects fits of this toolkit against R's lme4 on the same
# seeded data (1000 groups of 20 observations, random intercepts): Poisson
# counts by the Laplace approximation and by Gauss-Hermite quadrature of 20
# nodes, and Gaussian responses. It times our whole process (with -nohess)
# against lme4's fit call alone, in turn over five rounds, prints the median
# of the paired ratios and the estimates side by side. Not part of the test
# suite; it needs R with lme4 and an optimised build.
#
#   bench/side_by_side/lme4_side_by_side.sh [build directory, default build/opt]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/opt}" && pwd)
models="$build/tests/randeff/models"

if ! command -v Rscript >/dev/null 2>&1; then
  echo "lme4_side_by_side: skipped, R (Rscript) is not installed"
  exit 0
fi
if ! Rscript --vanilla -e 'quit(status = !requireNamespace("lme4", quietly = TRUE))' >/dev/null 2>&1; then
  echo "lme4_side_by_side: skipped, the R package lme4 is not installed"
  exit 0
fi
for program in poisson_intercepts linear_mixed; do
  if [ ! -x "$models/$program" ]; then
    echo "lme4_side_by_side: $models/$program is missing; build the optimised tree first" >&2
    exit 1
  fi
done

# The programs read and write files named after themselves in the directory
# they are run from.
work=$(mktemp -d "${TMPDIR:-/tmp}/lme4-side-by-side-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$models/poisson_intercepts" "$models/linear_mixed" "$work/"
cd "$work"
Rscript --vanilla "$here/lme4_side_by_side.R"
