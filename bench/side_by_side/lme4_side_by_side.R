# The R side of lme4_side_by_side.sh, run in the directory holding our two
# model programs: it writes the seeded data for both, fits each model with
# both, and prints times, ratios and estimates.
suppressPackageStartupMessages(library(lme4))

groups <- 1000
per_group <- 20
rounds <- 5

set.seed(20261228)
g <- factor(rep(seq_len(groups), each = per_group))
u <- rep(0.6 * rnorm(groups), each = per_group)
x <- runif(groups * per_group, -1, 1)
counts <- data.frame(g = g, x = x, y = rpois(groups * per_group, exp(0.5 + 0.3 * x + u)))
u <- rep(0.6 * rnorm(groups), each = per_group)
gauss <- data.frame(g = g, y = 1 + u + 0.8 * rnorm(groups * per_group))

# Our data files: the counts of groups and observations, then one group a
# row of each table (the covariate's before the responses').
write_rows <- function(file, ...) {
  cat(groups, "\n", per_group, "\n", file = file, sep = "")
  for (v in list(...)) {
    write.table(matrix(v, nrow = groups, byrow = TRUE), file, append = TRUE,
                row.names = FALSE, col.names = FALSE)
  }
}
options(digits = 17, width = 120)
write_rows("poisson_intercepts.dat", counts$x, counts$y)
write_rows("linear_mixed.dat", gauss$y)

fits <- list(
  list(name = "Poisson, Laplace", program = "poisson_intercepts", args = character(),
       peer = "glmer", fit = function() glmer(y ~ x + (1 | g), counts, family = poisson)),
  list(name = "Poisson, Gauss-Hermite 20", program = "poisson_intercepts",
       args = c("-gh", "20", "-mno", "2100", "-ams", "20000000"),
       peer = "glmer nAGQ=20", fit = function() glmer(y ~ x + (1 | g), counts, family = poisson, nAGQ = 20)),
  # Ours maximises the marginal likelihood, so lmer does too.
  list(name = "Gaussian", program = "linear_mixed", args = character(),
       peer = "lmer", fit = function() lmer(y ~ 1 + (1 | g), gauss, REML = FALSE)))

run_ours <- function(f, extra = character()) {
  status <- system2(file.path(".", f$program), c(f$args, extra), stdout = FALSE, stderr = FALSE)
  if (status != 0) stop(f$program, " ", paste(f$args, collapse = " "), " ended with status ", status)
}
seconds <- function(expr) unname(system.time(expr)["elapsed"])

# The .par file's values by name (a vector's first element), and the
# .std report's standard deviations.
par_values <- function(program) {
  lines <- readLines(paste0(program, ".par"))
  heads <- grep("^# [A-Za-z_0-9]+:$", lines)
  first <- sapply(strsplit(trimws(lines[heads + 1]), " +"), `[`, 1)
  setNames(as.numeric(first), sub("^# (.*):$", "\\1", lines[heads]))
}
std_devs <- function(program) {
  rows <- read.table(paste0(program, ".std"), skip = 1, stringsAsFactors = FALSE)
  rows <- rows[!duplicated(rows[[2]]), ]
  setNames(rows[[4]], rows[[2]])
}

# Our parameters (b0, b1 or mu; log_tau and log_sigma the logs of the
# standard deviations) against lme4's fixed effects and the logs of its
# standard deviations, with standard errors from our .std and lme4's vcov.
side_by_side <- function(f, peer_fit) {
  ours <- par_values(f$program)
  sd_ours <- std_devs(f$program)
  fe <- fixef(peer_fit)
  se <- sqrt(diag(as.matrix(vcov(peer_fit))))
  vc <- as.data.frame(VarCorr(peer_fit))
  names_ours <- if (f$program == "linear_mixed") "mu" else c("b0", "b1")
  rows <- data.frame(parameter = names_ours, ours = ours[names_ours], lme4 = unname(fe),
                     sd_ours = sd_ours[names_ours], se_lme4 = unname(se))
  rows <- rbind(rows, data.frame(parameter = "log_tau", ours = ours[["log_tau"]],
                                 lme4 = log(vc$sdcor[vc$grp == "g"]),
                                 sd_ours = sd_ours[["log_tau"]], se_lme4 = NA))
  if (f$program == "linear_mixed") {
    rows <- rbind(rows, data.frame(parameter = "log_sigma", ours = ours[["log_sigma"]],
                                   lme4 = log(sigma(peer_fit)), sd_ours = sd_ours[["log_sigma"]],
                                   se_lme4 = NA))
  }
  rows$difference <- rows$ours - rows$lme4
  rownames(rows) <- NULL
  rows
}

# One full run of each (estimates and standard deviations, read before the
# next run of the same program replaces them, and a warm-up of both sides),
# then the timed rounds: in each, every fit by us and by lme4 in turn.
estimates <- lapply(fits, function(f) {
  run_ours(f)
  side_by_side(f, f$fit())
})

ours_s <- matrix(NA, rounds, length(fits))
peer_s <- matrix(NA, rounds, length(fits))
for (r in seq_len(rounds)) {
  for (k in seq_along(fits)) {
    ours_s[r, k] <- seconds(run_ours(fits[[k]], "-nohess"))
    peer_s[r, k] <- seconds(fits[[k]]$fit())
  }
}

cat(sprintf("Seeded data: %d groups x %d observations; %d rounds; medians (ours: whole process with -nohess; lme4: the fit call)\n\n",
            groups, per_group, rounds))
cat(sprintf("%-28s %10s %-15s %10s %8s\n", "model", "ours (s)", "lme4 call", "lme4 (s)", "ratio"))
for (k in seq_along(fits)) {
  cat(sprintf("%-28s %10.3f %-15s %10.3f %8.2f\n", fits[[k]]$name, median(ours_s[, k]), fits[[k]]$peer,
              median(peer_s[, k]), median(ours_s[, k] / peer_s[, k])))
}
for (k in seq_along(fits)) {
  cat(sprintf("\n%s: estimates (ours from .par, standard deviations from .std) against %s\n",
              fits[[k]]$name, fits[[k]]$peer))
  print(estimates[[k]], digits = 10, row.names = FALSE)
}
