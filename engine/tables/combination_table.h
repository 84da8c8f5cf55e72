// Marked letters: each key letter with a set of marks, and the precomposed
// Greek character that carries exactly those marks. The rows follow the
// Greek Extended block wherever Unicode also has a tonos form, and name every
// character that decomposes into one of the sixteen base letters and a set of
// the seven marks. One source line holds one set of marks, letters in the
// order a e h i o u w r (A E H I O U W R for the capitals).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/polytag.h"
#include "engine/tables/rows.h"

namespace polytag {

// clang-format off
inline constexpr CombinationRow combination_table[] = {
    // small letters
    {'a', SMOOTH, "&#x1f00;"}, {'e', SMOOTH, "&#x1f10;"}, {'h', SMOOTH, "&#x1f20;"}, {'i', SMOOTH, "&#x1f30;"}, {'o', SMOOTH, "&#x1f40;"}, {'u', SMOOTH, "&#x1f50;"}, {'w', SMOOTH, "&#x1f60;"}, {'r', SMOOTH, "&#x1fe4;"},
    {'a', ROUGH, "&#x1f01;"}, {'e', ROUGH, "&#x1f11;"}, {'h', ROUGH, "&#x1f21;"}, {'i', ROUGH, "&#x1f31;"}, {'o', ROUGH, "&#x1f41;"}, {'u', ROUGH, "&#x1f51;"}, {'w', ROUGH, "&#x1f61;"}, {'r', ROUGH, "&#x1fe5;"},
    {'a', ACUTE, "&#x1f71;"}, {'e', ACUTE, "&#x1f73;"}, {'h', ACUTE, "&#x1f75;"}, {'i', ACUTE, "&#x1f77;"}, {'o', ACUTE, "&#x1f79;"}, {'u', ACUTE, "&#x1f7B;"}, {'w', ACUTE, "&#x1f7D;"},
    {'a', SMOOTH | ACUTE, "&#x1f04;"}, {'e', SMOOTH | ACUTE, "&#x1f14;"}, {'h', SMOOTH | ACUTE, "&#x1f24;"}, {'i', SMOOTH | ACUTE, "&#x1f34;"}, {'o', SMOOTH | ACUTE, "&#x1f44;"}, {'u', SMOOTH | ACUTE, "&#x1f54;"}, {'w', SMOOTH | ACUTE, "&#x1f64;"},
    {'a', ROUGH | ACUTE, "&#x1f05;"}, {'e', ROUGH | ACUTE, "&#x1f15;"}, {'h', ROUGH | ACUTE, "&#x1f25;"}, {'i', ROUGH | ACUTE, "&#x1f35;"}, {'o', ROUGH | ACUTE, "&#x1f45;"}, {'u', ROUGH | ACUTE, "&#x1f55;"}, {'w', ROUGH | ACUTE, "&#x1f65;"},
    {'a', GRAVE, "&#x1f70;"}, {'e', GRAVE, "&#x1f72;"}, {'h', GRAVE, "&#x1f74;"}, {'i', GRAVE, "&#x1f76;"}, {'o', GRAVE, "&#x1f78;"}, {'u', GRAVE, "&#x1f7A;"}, {'w', GRAVE, "&#x1f7C;"},
    {'a', SMOOTH | GRAVE, "&#x1f02;"}, {'e', SMOOTH | GRAVE, "&#x1f12;"}, {'h', SMOOTH | GRAVE, "&#x1f22;"}, {'i', SMOOTH | GRAVE, "&#x1f32;"}, {'o', SMOOTH | GRAVE, "&#x1f42;"}, {'u', SMOOTH | GRAVE, "&#x1f52;"}, {'w', SMOOTH | GRAVE, "&#x1f62;"},
    {'a', ROUGH | GRAVE, "&#x1f03;"}, {'e', ROUGH | GRAVE, "&#x1f13;"}, {'h', ROUGH | GRAVE, "&#x1f23;"}, {'i', ROUGH | GRAVE, "&#x1f33;"}, {'o', ROUGH | GRAVE, "&#x1f43;"}, {'u', ROUGH | GRAVE, "&#x1f53;"}, {'w', ROUGH | GRAVE, "&#x1f63;"},
    {'a', CIRCUMFLEX, "&#x1fb6;"}, {'h', CIRCUMFLEX, "&#x1fc6;"}, {'i', CIRCUMFLEX, "&#x1fd6;"}, {'u', CIRCUMFLEX, "&#x1fe6;"}, {'w', CIRCUMFLEX, "&#x1ff6;"},
    {'a', SMOOTH | CIRCUMFLEX, "&#x1f06;"}, {'h', SMOOTH | CIRCUMFLEX, "&#x1f26;"}, {'i', SMOOTH | CIRCUMFLEX, "&#x1f36;"}, {'u', SMOOTH | CIRCUMFLEX, "&#x1f56;"}, {'w', SMOOTH | CIRCUMFLEX, "&#x1f66;"},
    {'a', ROUGH | CIRCUMFLEX, "&#x1f07;"}, {'h', ROUGH | CIRCUMFLEX, "&#x1f27;"}, {'i', ROUGH | CIRCUMFLEX, "&#x1f37;"}, {'u', ROUGH | CIRCUMFLEX, "&#x1f57;"}, {'w', ROUGH | CIRCUMFLEX, "&#x1f67;"},
    {'i', DIAERESIS, "&#x03ca;"}, {'u', DIAERESIS, "&#x03cb;"},
    {'i', ACUTE | DIAERESIS, "&#x1fd3;"}, {'u', ACUTE | DIAERESIS, "&#x1fe3;"},
    {'i', GRAVE | DIAERESIS, "&#x1fd2;"}, {'u', GRAVE | DIAERESIS, "&#x1fe2;"},
    {'i', CIRCUMFLEX | DIAERESIS, "&#x1fd7;"}, {'u', CIRCUMFLEX | DIAERESIS, "&#x1fe7;"},
    {'a', IOTA_SUBSCRIPT, "&#x1fb3;"}, {'h', IOTA_SUBSCRIPT, "&#x1fc3;"}, {'w', IOTA_SUBSCRIPT, "&#x1ff3;"},
    {'a', SMOOTH | IOTA_SUBSCRIPT, "&#x1f80;"}, {'h', SMOOTH | IOTA_SUBSCRIPT, "&#x1f90;"}, {'w', SMOOTH | IOTA_SUBSCRIPT, "&#x1fa0;"},
    {'a', ROUGH | IOTA_SUBSCRIPT, "&#x1f81;"}, {'h', ROUGH | IOTA_SUBSCRIPT, "&#x1f91;"}, {'w', ROUGH | IOTA_SUBSCRIPT, "&#x1fa1;"},
    {'a', ACUTE | IOTA_SUBSCRIPT, "&#x1fb4;"}, {'h', ACUTE | IOTA_SUBSCRIPT, "&#x1fc4;"}, {'w', ACUTE | IOTA_SUBSCRIPT, "&#x1ff4;"},
    {'a', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1f84;"}, {'h', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1f94;"}, {'w', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1fa4;"},
    {'a', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1f85;"}, {'h', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1f95;"}, {'w', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1fa5;"},
    {'a', GRAVE | IOTA_SUBSCRIPT, "&#x1fb2;"}, {'h', GRAVE | IOTA_SUBSCRIPT, "&#x1fc2;"}, {'w', GRAVE | IOTA_SUBSCRIPT, "&#x1ff2;"},
    {'a', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1f82;"}, {'h', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1f92;"}, {'w', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1fa2;"},
    {'a', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1f83;"}, {'h', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1f93;"}, {'w', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1fa3;"},
    {'a', CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1fb7;"}, {'h', CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1fc7;"}, {'w', CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1ff7;"},
    {'a', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f86;"}, {'h', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f96;"}, {'w', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1fa6;"},
    {'a', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f87;"}, {'h', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f97;"}, {'w', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1fa7;"},
    // capital letters
    {'A', SMOOTH, "&#x1f08;"}, {'E', SMOOTH, "&#x1f18;"}, {'H', SMOOTH, "&#x1f28;"}, {'I', SMOOTH, "&#x1f38;"}, {'O', SMOOTH, "&#x1f48;"}, {'W', SMOOTH, "&#x1f68;"},
    {'A', ROUGH, "&#x1f09;"}, {'E', ROUGH, "&#x1f19;"}, {'H', ROUGH, "&#x1f29;"}, {'I', ROUGH, "&#x1f39;"}, {'O', ROUGH, "&#x1f49;"}, {'U', ROUGH, "&#x1f59;"}, {'W', ROUGH, "&#x1f69;"}, {'R', ROUGH, "&#x1fec;"},
    {'A', ACUTE, "&#x1fbb;"}, {'E', ACUTE, "&#x1fc9;"}, {'H', ACUTE, "&#x1fcb;"}, {'I', ACUTE, "&#x1fdb;"}, {'O', ACUTE, "&#x1ff9;"}, {'U', ACUTE, "&#x1feb;"}, {'W', ACUTE, "&#x1ffb;"},
    {'A', SMOOTH | ACUTE, "&#x1f0c;"}, {'E', SMOOTH | ACUTE, "&#x1f1c;"}, {'H', SMOOTH | ACUTE, "&#x1f2c;"}, {'I', SMOOTH | ACUTE, "&#x1f3c;"}, {'O', SMOOTH | ACUTE, "&#x1f4c;"}, {'W', SMOOTH | ACUTE, "&#x1f6c;"},
    {'A', ROUGH | ACUTE, "&#x1f0d;"}, {'E', ROUGH | ACUTE, "&#x1f1d;"}, {'H', ROUGH | ACUTE, "&#x1f2d;"}, {'I', ROUGH | ACUTE, "&#x1f3d;"}, {'O', ROUGH | ACUTE, "&#x1f4d;"}, {'U', ROUGH | ACUTE, "&#x1f5d;"}, {'W', ROUGH | ACUTE, "&#x1f6d;"},
    {'A', GRAVE, "&#x1fba;"}, {'E', GRAVE, "&#x1fc8;"}, {'H', GRAVE, "&#x1fca;"}, {'I', GRAVE, "&#x1fda;"}, {'O', GRAVE, "&#x1ff8;"}, {'U', GRAVE, "&#x1fea;"}, {'W', GRAVE, "&#x1ffa;"},
    {'A', SMOOTH | GRAVE, "&#x1f0a;"}, {'E', SMOOTH | GRAVE, "&#x1f1a;"}, {'H', SMOOTH | GRAVE, "&#x1f2a;"}, {'I', SMOOTH | GRAVE, "&#x1f3a;"}, {'O', SMOOTH | GRAVE, "&#x1f4a;"}, {'W', SMOOTH | GRAVE, "&#x1f6a;"},
    {'A', ROUGH | GRAVE, "&#x1f0b;"}, {'E', ROUGH | GRAVE, "&#x1f1b;"}, {'H', ROUGH | GRAVE, "&#x1f2b;"}, {'I', ROUGH | GRAVE, "&#x1f3b;"}, {'O', ROUGH | GRAVE, "&#x1f4b;"}, {'U', ROUGH | GRAVE, "&#x1f5b;"}, {'W', ROUGH | GRAVE, "&#x1f6b;"},
    {'A', SMOOTH | CIRCUMFLEX, "&#x1f0e;"}, {'H', SMOOTH | CIRCUMFLEX, "&#x1f2e;"}, {'I', SMOOTH | CIRCUMFLEX, "&#x1f3e;"}, {'W', SMOOTH | CIRCUMFLEX, "&#x1f6e;"},
    {'A', ROUGH | CIRCUMFLEX, "&#x1f0f;"}, {'H', ROUGH | CIRCUMFLEX, "&#x1f2f;"}, {'I', ROUGH | CIRCUMFLEX, "&#x1f3f;"}, {'U', ROUGH | CIRCUMFLEX, "&#x1f5f;"}, {'W', ROUGH | CIRCUMFLEX, "&#x1f6f;"},
    {'I', DIAERESIS, "&#x03aa;"}, {'U', DIAERESIS, "&#x03ab;"},
    {'A', IOTA_SUBSCRIPT, "&#x1fbc;"}, {'H', IOTA_SUBSCRIPT, "&#x1fcc;"}, {'W', IOTA_SUBSCRIPT, "&#x1ffc;"},
    {'A', SMOOTH | IOTA_SUBSCRIPT, "&#x1f88;"}, {'H', SMOOTH | IOTA_SUBSCRIPT, "&#x1f98;"}, {'W', SMOOTH | IOTA_SUBSCRIPT, "&#x1fa8;"},
    {'A', ROUGH | IOTA_SUBSCRIPT, "&#x1f89;"}, {'H', ROUGH | IOTA_SUBSCRIPT, "&#x1f99;"}, {'W', ROUGH | IOTA_SUBSCRIPT, "&#x1fa9;"},
    {'A', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1f8c;"}, {'H', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1f9c;"}, {'W', SMOOTH | ACUTE | IOTA_SUBSCRIPT, "&#x1fac;"},
    {'A', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1f8d;"}, {'H', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1f9d;"}, {'W', ROUGH | ACUTE | IOTA_SUBSCRIPT, "&#x1fad;"},
    {'A', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1f8a;"}, {'H', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1f9a;"}, {'W', SMOOTH | GRAVE | IOTA_SUBSCRIPT, "&#x1faa;"},
    {'A', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1f8b;"}, {'H', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1f9b;"}, {'W', ROUGH | GRAVE | IOTA_SUBSCRIPT, "&#x1fab;"},
    {'A', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f8e;"}, {'H', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f9e;"}, {'W', SMOOTH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1fae;"},
    {'A', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f8f;"}, {'H', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1f9f;"}, {'W', ROUGH | CIRCUMFLEX | IOTA_SUBSCRIPT, "&#x1faf;"},
};
// clang-format on

static_assert(sizeof combination_table / sizeof combination_table[0] == 209);

}  // namespace polytag
