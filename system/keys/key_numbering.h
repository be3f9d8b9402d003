// Key series of table TABLEKEY: the keys of the rows the system generates
// itself (route numbers of copied routings, numbers of posted stock
// transactions). A series is plain or dated by year, month or day; its key
// is the leading letters, the date part and a zero-filled serial, of the
// series' fixed length. Drawing a key reads and advances the series row in
// one step that no other connection can interleave with.
#pragma once

#include <cstdint>
#include <string>

#include "erp/variant.h"

namespace erp::kernwal::keys {

enum class SeriesKind { Plain, Year, YearMonth, YearMonthDay };

// The period a call names: its kind, the date part of its keys, and the
// period number stored in MMONTH (the month, or month and day as 612 for
// 12 June; 0 for a year series).
struct Period {
  SeriesKind kind = SeriesKind::Plain;
  std::string date_part;
  int32_t number = 0;
  int32_t year = 0;
};

// The kind follows the arguments alone: no year is a plain series, a year
// without a month a year series, a month without a day a year-month series.
Period PeriodOf(int16_t year, int16_t month, int16_t day);

// L + D + serial, the serial left-filled with zeros to the length that
// remains. Raises when the length leaves no room for a serial or the serial
// has more digits than fit: such a key could not be told from others.
std::string FormatKey(const Variant& lead_chars, const std::string& date_part, int64_t serial,
                      int64_t length, const std::string& series);

enum class Outcome { Issued, NoSeries, EarlierPeriod };

struct Drawn {
  Outcome outcome = Outcome::NoSeries;
  std::string key;  // set when issued
};

// Draws the next key of the series named by `table` and `field` on a
// connection of its own, inside a transaction of its own that holds the
// series row's lock from the read to the advance. A call that names a year,
// or a month or day of the same year, before the series' current period
// changes nothing: going back would hand out keys that were issued already.
// Database and run-time errors are raised; the series row then stays as it
// was.
Drawn DrawKey(const std::string& connection_string, const std::string& table, const std::string& field,
              int16_t year, int16_t month, int16_t day);

}  // namespace erp::kernwal::keys
