// The Greek alphabet in its own order, and the names of the letters and
// signs of letter_table, for the notation chart. The program does not use
// them; the chart checks that they name every filled slot of letter_table.
#pragma once

#include <string_view>

#include "engine/tables/rows.h"

namespace polytag {

inline constexpr LetterName alphabet[] = {
    {'a', "alpha"},  {'b', "beta"}, {'g', "gamma"}, {'d', "delta"}, {'e', "epsilon"},
    {'z', "zeta"},   {'h', "eta"},  {'q', "theta"}, {'i', "iota"},  {'k', "kappa"},
    {'l', "lambda"}, {'m', "mu"},   {'n', "nu"},    {'x', "xi"},    {'o', "omicron"},
    {'p', "pi"},     {'r', "rho"},  {'s', "sigma"}, {'t', "tau"},   {'u', "upsilon"},
    {'f', "phi"},    {'c', "chi"},  {'y', "psi"},   {'w', "omega"}, {'v', "digamma"},
};

// The other keys of sigma: j is always final sigma, J the capital lunate sigma.
inline constexpr LetterName other_sigma = {'j', "final sigma; capital lunate sigma"};

inline constexpr LetterName sign_names[] = {
    {';', "ano teleia, the raised dot"},
    {'\'', "psili, a smooth breathing alone (for elision)"},
    {'`', "dasia, a rough breathing alone"},
    {'&', "the word kai"},
};

}  // namespace polytag
