// Running log-sum-exp of genes' weighted log-densities, one cluster's
// column at a time: what the mixture's fast pass and its evaluation form
// per gene over the clusters (and the noise) in group order.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/mixture/zm2info.h"

// Below `far`, a new largest term's rescale of the sum, sum e^(top - e) + 1,
// rounds to 1 exactly: with the sum at most the count of its terms (each at
// most 1) the product stays under 2^-54.  Enough for log-sums of `terms`
// terms.
inline double farrescale(uint32_t terms) { return -38.0 - std::log(double(terms) + 1.0); }

// Term e into a gene's log-sum (largest term `top`, sum of the terms'
// exponentials over it): -inf and NaN add nothing, the far rescales and
// the terms below 2^-54 of the sum take no exponential; the same bits as
// the plain formulas.
inline void addlogterm(double& top, double& sum, double e, double far) {
    constexpr double neginf = -std::numeric_limits<double>::infinity();
    if (e == neginf || std::isnan(e)) return;
    if (e <= top) {
        sum = addtologsum(sum, e - top);
    } else {
        const double x = top - e;
        sum = x < far ? 1.0 : sum * expornothing(x) + 1.0;
        top = e;
    }
}

// The log of a gene's sum of exponentials (-inf for none).  A sum of 1
// (no other term within reach of the largest) adds ln 1 = +0 without the
// call: the addition stays, so that a top of -0 gives +0 as before.
inline double logsumvalue(double top, double sum) {
    if (top == -std::numeric_limits<double>::infinity()) return top;
    return top + (sum == 1.0 ? 0.0 : std::log(sum));
}

// One cluster's weighted log-densities lw + line[l] (-inf throughout when
// `silent`) into `terms` and into the `count` genes' log-sums.  `wide`:
// eight genes to an AVX-512 vector where the processor has it (the same
// bits; the lanes that take an exponential go one at a time).  `ahead`: the
// line's values that many genes on are asked for meanwhile (the caller's
// next block of genes; 0: none).
void logsumcolumn(double* terms, const float* line, double lw, bool silent, double* top, double* sum, uint32_t count,
                  double far, bool wide, uint32_t ahead = 0);
