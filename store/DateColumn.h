#pragma once

#include "core/base/Date.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteValue.h"

namespace lumetry {

// A date column holds seconds since 1970 as a real number.
inline SQLiteValue dateValue(Date d) { return SQLiteValue::real(d.secondsSince1970); }

inline Date dateAt(const SQLiteStatement& s, int column) { return Date{s.real(column)}; }

}  // namespace lumetry
