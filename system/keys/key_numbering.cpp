// Drawing a key from a TABLEKEY series on the call's own connection. The
// usual call (a plain series, or a dated one in the period it names)
// advances the row and reads the serial back in one statement, which
// commits by itself; a call for another period runs in one transaction
// whose first statement locks the row with a statement that changes
// nothing, reads it as it stands and writes the new period. On PostgreSQL
// a second caller waits on the row until the first commits and then sees
// the advanced row; on SQLite a writer holds the database's write lock. So
// no two callers, threads or processes, get one serial.
#include "keys/key_numbering.h"

#include <cmath>
#include <memory>
#include <optional>

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::kernwal::keys {
namespace {

// The last two characters of "00" followed by the number's text.
std::string TwoDigits(int16_t n) { return vb::Right("00" + std::to_string(n), 2); }

std::optional<double> Number(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return std::nullopt;
  return v.ToDouble();
}

int64_t Whole(const Variant& v, const char* column) {
  if (v.IsNull() || v.IsEmpty()) Raise(kErrInvalidNull, std::string("Invalid use of Null (TABLEKEY.") + column + ")");
  return static_cast<int64_t>(std::llround(v.ToDouble()));
}

// Rolls the call's transaction back unless it was committed, whatever ends
// the call early.
class Transaction {
 public:
  explicit Transaction(data::Connection& cn) : cn_(cn) { cn_.BeginTrans(); }
  ~Transaction() {
    if (open_) {
      try {
        cn_.RollbackTrans();
      } catch (...) {
        // The connection is closed right after; its close rolls back too.
      }
    }
  }
  void Commit() {
    cn_.CommitTrans();
    open_ = false;
  }

 private:
  data::Connection& cn_;
  bool open_ = true;
};

}  // namespace

Period PeriodOf(int16_t year, int16_t month, int16_t day) {
  Period p;
  if (year == 0) return p;
  p.year = year;
  p.date_part = std::to_string(year);
  if (month <= 0) {
    p.kind = SeriesKind::Year;
    return p;
  }
  const std::string mm = TwoDigits(month);
  if (day <= 0) {
    p.kind = SeriesKind::YearMonth;
    p.date_part += mm;
    p.number = std::stoi(mm);
    return p;
  }
  const std::string dd = TwoDigits(day);
  p.kind = SeriesKind::YearMonthDay;
  p.date_part += mm + dd;
  p.number = std::stoi(mm + dd);
  return p;
}

std::string FormatKey(const Variant& lead_chars, const std::string& date_part, int64_t serial, int64_t length,
                      const std::string& series) {
  const std::string lead = lead_chars.IsNull() || lead_chars.IsEmpty() ? "" : vb::Trim(lead_chars.ToString());
  const int64_t width = length - static_cast<int64_t>(vb::Len(lead)) - static_cast<int64_t>(vb::Len(date_part));
  if (width <= 0)
    Raise(kErrInvalidCall, "The key series " + series + " has a length of " + std::to_string(length) +
                               " that leaves no room for a serial");
  std::string digits = std::to_string(serial);
  if (static_cast<int64_t>(digits.size()) > width)
    Raise(kErrOverflow, "The key series " + series + " is used up: serial " + digits + " does not fit in " +
                            std::to_string(width) + " digits");
  return lead + date_part + std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

Drawn DrawKey(const std::string& connection_string, const std::string& table, const std::string& field,
              int16_t year, int16_t month, int16_t day) {
  const Period period = PeriodOf(year, month, day);
  const std::string series = table + "/" + field;
  // Closes every statement: the series' two names as text literals.
  const std::string where = " Where TableNm=" + vb::Quote(table) + " and FieldNm=" + vb::Quote(field);

  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string, "", "", data::adConnectUnspecified);
  Drawn drawn;

  // The usual call: a plain series, or a dated one already in the period
  // the call names. One statement advances the row and reads it back, so
  // that the row is locked for that statement only, not across round trips
  // (many clients then draw as fast as one); the serial issued is one less
  // than the one read back.
  std::string current = where;
  if (period.kind != SeriesKind::Plain)
    current += " and MYEAR=" + std::to_string(period.year) + " and MMONTH=" + std::to_string(period.number);
  {
    auto rs = cn->Execute("Update TableKey set KEYID=KEYID+1" + current + " Returning KEYID, LEADCHAR, LENTH",
                          nullptr, data::adCmdUnspecified);
    if (rs->State() == data::adStateOpen && !rs->EOF()) {
      const int64_t advanced = Whole(rs->Field("KEYID").Value(), "KEYID");
      try {
        drawn.key = FormatKey(rs->Field("LEADCHAR").Value(), period.date_part, advanced - 1,
                              Whole(rs->Field("LENTH").Value(), "LENTH"), series);
      } catch (const RuntimeError&) {
        // A series without room for the serial is refused; the advance is
        // taken back unless another caller advanced the row since (its
        // serial has no room either).
        cn->Execute("Update TableKey set KEYID=KEYID-1" + current + " and KEYID=" + std::to_string(advanced), nullptr,
                    data::adCmdUnspecified);
        throw;
      }
      rs->Close();
      cn->Close();
      drawn.outcome = Outcome::Issued;
      return drawn;
    }
  }
  if (period.kind == SeriesKind::Plain) return drawn;  // no series: nothing changed
  {
    Transaction tx(*cn);
    auto read_row = [&] {
      auto rs = std::make_shared<data::Recordset>();
      rs->Open("Select * From TableKey" + where, cn, data::adOpenStatic, data::adLockReadOnly,
               data::adCmdUnspecified);
      return rs;
    };
    int64_t affected = 0;

    // A dated series in another period, or none: lock the row first, then
    // read it as it stands (another caller may have moved it meanwhile).
    cn->Execute("Update TableKey set KEYID=KEYID" + where, &affected, data::adCmdUnspecified);
    if (affected == 0) return drawn;
    auto rs = read_row();
    if (rs->EOF()) return drawn;
    const Variant keyid = rs->Field("KEYID").Value();
    const Variant lead = rs->Field("LEADCHAR").Value();
    const Variant length = rs->Field("LENTH").Value();
    const std::optional<double> myear = Number(rs->Field("MYEAR").Value());
    const std::optional<double> mmonth = Number(rs->Field("MMONTH").Value());
    rs->Close();
    const std::string y = std::to_string(period.year);
    const std::string p = std::to_string(period.number);

    std::string update;
    int64_t serial = 1;
    if (myear && *myear == period.year) {
      if (mmonth && *mmonth == period.number) {
        update = "Update TableKey set KEYID=KEYID+1";
        serial = Whole(keyid, "KEYID");
      } else if (period.kind == SeriesKind::Year) {
        update = "Update TableKey set KEYID=KEYID+1,MMONTH=0 ";
        serial = Whole(keyid, "KEYID");
      } else if (mmonth && period.number < *mmonth) {
        // An earlier month or day of the current year would restart the
        // serial over keys already issued.
        drawn.outcome = Outcome::EarlierPeriod;
        return drawn;
      } else {
        update = "Update TableKey set KEYID=2,MMONTH=" + p;
      }
    } else if (myear && period.year < *myear) {
      drawn.outcome = Outcome::EarlierPeriod;
      return drawn;
    } else if (period.kind == SeriesKind::Year) {
      update = "Update TableKey set KEYID=2,MYEAR=" + y;
    } else {
      update = "Update TableKey set KEYID=2,MYEAR=" + y + ",MMONTH=" + p;
    }
    // The key is formed before the advance, so that a series without room
    // for it is refused with its row unchanged.
    drawn.key = FormatKey(lead, period.date_part, serial, Whole(length, "LENTH"), series);
    cn->Execute(update + where, nullptr, data::adCmdUnspecified);
    tx.Commit();
    drawn.outcome = Outcome::Issued;
  }
  cn->Close();
  return drawn;
}

}  // namespace erp::kernwal::keys
