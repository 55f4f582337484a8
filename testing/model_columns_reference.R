# at_least of estimators/model_columns_test.cc from vegan's specpool,
# independent of the C++ code: a record's n restarts as n sites, each
# optimum present at as many sites as it was reached; specpool's chao and
# chao.se give T = chao - k and var = chao.se^2, and
#   at_least = max(k, floor(k + T / exp(1.645 sqrt(ln(1 + var / T^2))))).
#
#   Rscript testing/model_columns_reference.R
suppressMessages(library(vegan))
at_least <- function(n, counts) {
  visits <- rep(as.integer(names(counts)), counts)
  x <- matrix(0L, nrow = n, ncol = length(visits))
  for (j in seq_along(visits)) x[seq_len(visits[j]), j] <- 1L
  pool <- specpool(x)
  k <- length(visits)
  t <- pool$chao - k
  v <- pool$chao.se^2
  z <- 1.645
  low <- k + t / exp(z * sqrt(log(1 + v / t^2)))
  cat(sprintf("n = %d, k = %d: chao %.15g, se %.15g, lower end %.15g, at_least %d\n", n, k,
              pool$chao, pool$chao.se, low, max(k, floor(low))))
}
at_least(142, c("1" = 31, "2" = 12, "3" = 7, "4" = 4, "5" = 2, "6" = 2, "7" = 1, "9" = 1, "12" = 1))
at_least(30, c("1" = 12, "2" = 4, "3" = 2, "4" = 1, "6" = 1))
at_least(40, c("1" = 9, "3" = 2, "5" = 1))
