// The one range of amounts the data file holds: prices, face values, payments and order totals
// all run from nothing to the largest amount a money box takes (domain::kMoneyMax). Every amount
// entering the file is held to it (the windows, the imports of older files); an amount outside it
// that a file holds all the same (an older file's, an older build's) is still shown, never thrown
// on: modCommon::formatMoney gives the infinities as "∞" and "-∞", NaN as "非数值" and a magnitude
// from 1e15 up in six significant digits ("1e+308").
#pragma once

#include "app/core/domainfacts.h"

namespace domain {

// No amount the file holds is negative.
inline constexpr double kMoneyMin = 0;

} // namespace domain

namespace modCommon {

// True when the amount is one the data file may hold: from domain::kMoneyMin to
// domain::kMoneyMax; NaN and the infinities are not.
bool isMoneyInRange(double amount);

} // namespace modCommon
