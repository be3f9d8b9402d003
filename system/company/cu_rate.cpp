// The exchange rates: the contract's operations with a two-part key whose
// second part is a date literal.
#include "company/cu_rate.h"

#include "erp/vb.h"
#include "contract/date_literal.h"

namespace erp::kernwal {

using contract::CheckedDateLiteral;
using contract::DateDelimiter;
using contract::DateLiteral;

using contract::kFailed;
using contract::kOk;
using contract::Right;

namespace {
const char* const kProgram = "SYS0044";
constexpr int32_t kMsgDateClosed = 10000112;  // "The date has  been closed,the date must add!"
}  // namespace

void CCuRate::Describe(ClassBuilder<CCuRate>& b) {
  b.name("CCuRate");
  contract::DescribeContract(b);
  b.method("Read", [](CCuRate& o, Args& a) { return o.Read(a[0], a[1], a[2], a[3]); });
  b.method("Update", [](CCuRate& o, Args& a) { return o.Update(a[0], a[1], a[2], a[3]); });
  b.method("Insert", [](CCuRate& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3]); });
  b.method("Delete", [](CCuRate& o, Args& a) { return o.Delete(a[0], a[1]); });
}

// Only the currency goes through Fill, which doubles its apostrophes. The date literal is appended
// afterwards as it stands, so a fragment must end right at "INUREDT=".
std::string CCuRate::Key(const char* fragment, const Variant& currency, const std::string& date_literal) const {
  return contract::Fill(fragment, {currency}) + date_literal;
}

Variant CCuRate::Read(const Variant& currency, const Variant& date, Variant& names, Variant& values) {
  return Trapped([&] {
    Prologue();
    // The date is converted before any connection opens, so a value that does not read as a date
    // ends the call without touching the database.
    const std::string day = DateLiteral(date, system_database);
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, Key("Select CURATE.* FROM CURATE Where CURATE.CURRENCYNM='{0}' And CURATE.INUREDT=",
                             currency, day));
    // A missing rate only sets the message: the result is still kOk and the two collections stay
    // as they were, so a caller has to look at err.
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, names, values);
    rs.Close();
    op.cn->Close();
    return kOk;
  });
}

Variant CCuRate::Update(const Variant& currency, const Variant& date, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    const std::string day = DateLiteral(date, system_database);
    Op op;
    RequireRight(op, kProgram, Right::Update,
                 Key("Select ADDBY from CURATE WHERE CURRENCYNM='{0}' AND INUREDT=", currency, day),
                 data::adOpenStatic);
    // The rights test opens the connection only when it has to look up ADDBY, so at this point it
    // may be open or closed.
    OpenIfClosed(op);
    // This result must stay open until the next line, because BuildUpdate hands op.rs to the SQL
    // builder and closes it afterwards.
    Query(op, "Select top 1 * From CURATE");
    const std::string sql = BuildUpdate(op, "CURATE", names, values);
    // The row is chosen by the key arguments, not by any key values among the names and values.
    Execute(op, sql + Key(" Where CURRENCYNM='{0}' And INUREDT=", currency, day));
    op.cn->Close();
    return kOk;
  });
}

Variant CCuRate::Insert(const Variant& currency, const Variant& date, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    const std::string day = DateLiteral(date, system_database);
    Op op;
    RequireRight(op, kProgram, Right::Insert);
    OpenIfClosed(op);
    // One query serves two purposes: it finds a duplicate key and, when there is none, stays open
    // as the recordset BuildInsert needs.
    auto& rs = Query(op, Key("Select * From CURATE Where CURRENCYNM='{0}' And INUREDT=", currency, day));
    if (!rs.EOF()) {
      Message(contract::kMsgExists);
      rs.Close();
      op.cn->Close();
      return kFailed;
    }
    const std::string sql = BuildInsert(op, "CURATE", names, values);
    Execute(op, sql);
    op.cn->Close();
    return kOk;
  });
}

Variant CCuRate::Delete(Variant& currency, const Variant& date) {
  err.Clear();
  InitOnce();
  currency = Variant(vb::Trim(currency.ToString()));
  // A date that does not read as one is reported, not raised.
  std::string day;
  try {
    day = DateLiteral(date, system_database);
  } catch (const RuntimeError& e) {
    err.Set(e);
    return kFailed;
  }
  Op op;
  try {
    // This runs outside Trapped, so Refused has to be caught here. The message is already in err
    // by then.
    RequireRight(op, kProgram, Right::Delete,
                 Key("Select ADDBY from CURATE WHERE CURRENCYNM='{0}' AND INUREDT=", currency, day),
                 data::adOpenForwardOnly);
  } catch (const contract::Refused&) {
    return kFailed;
  }
  OpenIfClosed(op);
  return Trapped([&] {
    // One close dated on or after the rate is enough to refuse. With a close on 31 March, a rate
    // of 10 March stays, while a rate of 1 April can go if no later close exists.
    auto& closes = Query(op, "Select STKCLOSEHD.* From STKCLOSEHD Where STKCLOSEHD.CLOSEDT>=" + day);
    const bool closed = !closes.EOF();
    closes.Close();
    if (closed) {
      op.cn->Close();
      Refuse(kMsgDateClosed);
    }
    InTransaction(op, [&] { Execute(op, Key("Delete From CURATE Where CURRENCYNM='{0}' And INUREDT=", currency, day)); });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::kernwal
