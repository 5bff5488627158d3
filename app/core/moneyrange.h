// The one range of amounts the data file holds: prices, face values, payments and order totals
// are finite and their magnitude is at most the largest amount a money box takes
// (domain::kMoneyMax), on either side of nothing. An amount below nothing is a refund or a
// correction that an older program let the collector store; an import takes it as it stands.
// Every amount entering the file is held to this range (the windows, the imports of older files);
// an amount outside it that a file holds all the same (an older build's) is still shown, never
// thrown on: modCommon::formatMoney gives the infinities as "∞" and "-∞", NaN as "非数值" and a
// magnitude from 1e15 up in six significant digits ("1e+308").
#pragma once

#include "app/core/domainfacts.h"

namespace domain {

// The most negative amount the file holds: the largest box amount, owed.
inline constexpr double kMoneyMin = -kMoneyMax;

} // namespace domain

namespace modCommon {

// True when the amount is one the data file may hold: from domain::kMoneyMin to
// domain::kMoneyMax; NaN and the infinities are not.
bool isMoneyInRange(double amount);

} // namespace modCommon
