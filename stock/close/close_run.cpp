// The close run. Everything it writes (the removal of orphaned balances,
// each department's balance, the valued balance and the close row) is one
// transaction on the run's connection, committed once: a failure anywhere,
// the client's yield hook included, or a process killed midway, leaves the
// database as it was. Runs are serialized: on SQLite the transaction takes
// the write lock at its start, before the existence query; on PostgreSQL
// its first statement takes a lock on the close table that conflicts with
// itself (not with readers, nor with the key numbering's own session). A
// second run of the same date then finds the first's row and reports
// 10000004.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "codes/row_writer.h"
#include "codes/detached.h"
#include "codes/part_spelling.h"
#include "codes/stock_codes.h"
#include "contract/date_literal.h"
#include "contract/key.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "close_period.h"
#include "price_book.h"
#include "stock_close.h"

namespace erp::hodrin {

using contract::Fill;
using contract::kOk;

namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
int32_t Whole(const Variant& v) { return v.IsNull() ? 0 : v.ToLong(); }
// A sum over lines without quantities counts nothing.
double Sum(const Variant& v) { return v.IsNull() ? 0.0 : v.ToDouble(); }

using PartSum = CStockClose::PartSum;

// A grouped list of part sums, as the database returns it.
std::vector<PartSum> PartSums(contract::BusinessObject::Op& op, const std::string& sql) {
  std::vector<PartSum> out;
  auto rs = Detached(op, sql);
  for (; !rs->EOF(); rs->MoveNext()) out.push_back({Text(rs->Field("PARTNO").Value()), Sum(rs->Field("QTY").Value())});
  rs->Close();
  return out;
}

const char* const kSumHead =
    "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
    "STKTRANDT.TRANNO=STKTRANHD.TRANNO ";
const char* const kSumTail = " GROUP BY STKTRANDT.PARTNO Order by STKTRANDT.PARTNO";

}  // namespace

void CStockClose::DepartmentBalance(Op& op, const std::string& key, const std::string& close_literal,
                                    const std::string& department, const DepartmentSums* sums,
                                    const PartSpelling* spelling, ValuedSums* valued) {
  if (sums) return WriteDepartmentBalance(op, key, department, *sums, *spelling, valued);
  const std::vector<Variant> k{Variant(department)};
  DepartmentSums read;
  read.own = PartSums(op, kSumHead + Fill(" Where  STKTRANHD.DEPTNOFR='{0}'", k) + " And STKTRANHD.TRANDT>" +
                              prev_close_dt + " AND STKTRANHD.TRANDT<=" + close_literal +
                              " AND  STKTRANHD.TRANTYPE<>'STKCLOSEALL'" + kSumTail);
  read.incoming = PartSums(op, kSumHead + Fill(" Where  STKTRANHD.DEPTNOTO='{0}'", k) +
                                   " And STKTRANHD.TRANTYPE='STK024MRPL' And STKTRANHD.TRANDT>" + prev_close_dt +
                                   " AND STKTRANHD.TRANDT<=" + close_literal + " " + kSumTail);
  std::vector<std::string> parts;
  for (const auto* list : {&read.own, &read.incoming})
    for (const PartSum& s : *list) parts.push_back(s.part);
  WriteDepartmentBalance(op, key, department, read, PartSpelling(op, parts), valued);
}

void CStockClose::WriteDepartmentBalance(Op& op, const std::string& key, const std::string& department,
                                         const DepartmentSums& sums, const PartSpelling& spelling,
                                         ValuedSums* valued) {
  if (sums.own.empty() && sums.incoming.empty()) return;
  // Each part spelled as its master row spells it; the merge below then
  // compares the spellings by character code, case included, so both lists
  // are put in that order whatever the database's collation.
  auto spelled = [&](const std::vector<PartSum>& list) {
    std::vector<PartSum> out;
    out.reserve(list.size());
    for (const PartSum& s : list) out.push_back({spelling.Of(s.part), s.qty});
    std::stable_sort(out.begin(), out.end(), [](const PartSum& x, const PartSum& y) { return x.part < y.part; });
    return out;
  };
  const std::vector<PartSum> a = spelled(sums.own), b = spelled(sums.incoming);
  const std::string user = vb::Quote(user_id);
  Execute(op, "Insert Into STKTRANHD(TRANNO,TRANTYPE,STATUSSN,TRANDT,DEPTNOFR,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) Values(" +
                  vb::Quote(key) + ",'STK027CLOSE',0," + next_dt + "," + vb::Quote(department) + ",''," + user + "," +
                  today_dt + "," + user + "," + today_dt + ")");
  RowWriter lines(*this, op, "Insert Into STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,ADDBY,ADDDT,EDITBY,EDITDT)",
                   "Values");
  // A line of the department's own lines writes its price as " 0 ", one
  // only of transfers in as "0", as the single-row statements spell them.
  auto line = [&](const std::string& part, double qty, bool incoming_only = false) {
    const std::string text = vb::FormatDouble(qty);
    lines.Add(vb::Quote(key) + ",'',0," + vb::Quote(part) + "," + text + (incoming_only ? ",0," : ", 0 ,") + user +
              "," + today_dt + "," + user + "," + today_dt);
    // The valued balance sums the quantities as stored: the text read back.
    if (valued) (*valued)[part] += std::strtod(text.c_str(), nullptr);
    DoEvents();
  };
  // One pass over both lists with one comparison: the department's own
  // lines, less the transfers into it (stored negative under the sender).
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].part < b[j].part)) {
      line(a[i].part, a[i].qty);
      ++i;
    } else if (i == a.size() || b[j].part < a[i].part) {
      line(b[j].part, -b[j].qty, true);
      ++j;
    } else {
      line(a[i].part, a[i].qty - b[j].qty);
      ++i;
      ++j;
    }
  }
  lines.Flush();
}

void CStockClose::ValuedBalance(Op& op, const std::string& key, const std::string& close_literal,
                                std::vector<ValuedRow>* given, const PriceBook* prices) {
  using Row = ValuedRow;
  std::vector<Row> read;
  if (!given) {
    auto rs = Detached(op,
                       "Select PARTS.MTYPESN,STKTRANDT.PARTNO,PARTS.PRICETYPESN,PARTS.EDITDT,SUM(STKTRANDT.QTY) AS QTY "
                       "From (STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO) Inner Join PARTS On "
                       "STKTRANDT.PARTNO=PARTS.PARTNO  Where STKTRANHD.TRANDT=" +
                           next_dt +
                           " AND STKTRANHD.TRANTYPE='STK027CLOSE'  GROUP BY "
                           "PARTS.MTYPESN,STKTRANDT.PARTNO,PARTS.PRICETYPESN,PARTS.EDITDT Order by "
                           "PARTS.MTYPESN,STKTRANDT.PARTNO ASC");
    for (; !rs->EOF(); rs->MoveNext())
      read.push_back({Whole(rs->Field("MTYPESN").Value()), Whole(rs->Field("PRICETYPESN").Value()),
                      Text(rs->Field("PARTNO").Value()), Sum(rs->Field("QTY").Value())});
    rs->Close();
  }
  std::vector<Row>& rows = given ? *given : read;
  if (rows.empty()) return;
  // The statement's order, part numbers ordered as the database orders them.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
    return x.mtype != y.mtype ? x.mtype < y.mtype : contract::KeyCompare(x.part, y.part) < 0;
  });
  const std::string user = vb::Quote(user_id);
  Execute(op, "Insert Into STKTRANHD(TRANNO,TRANTYPE,STATUSSN,TRANDT,ADDBY,ADDDT,EDITBY,EDITDT) Values(" +
                  vb::Quote(key) + ",'STKCLOSEALL',0," + next_dt + "," + user + "," + today_dt + "," + user + "," +
                  today_dt + ")");
  ObjectPtr services = Services();
  // Average and last prices of every part, from one read of the period.
  std::unique_ptr<ClosePeriod> period;
  if (!prices) {
    period = std::make_unique<ClosePeriod>(*this, op, prev_close_dt, close_literal);
    prices = &period->prices;
  }
  RowWriter lines(*this, op, "INSERT INTO STKTRANDT(TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT)",
                   "VALUES");
  for (const Row& r : rows) {
    double cost;
    if (r.price_type == 2 && r.mtype > 1) {
      // The cost from the bill of material reads the lines written so far.
      lines.Flush();
      Args a{Variant(r.part), Variant(close_literal), Variant(prev_close_dt), Variant(r.qty), Variant(op.cn)};
      cost = services->Call("GetPartCost", a).ToDouble();
      // The service traps its own errors: a cost it could not compute
      // fails the close instead of being written as 0.
      if (CopyError(*services)) throw contract::Refused{};
    } else {
      cost = r.price_type == 1 ? prices->Last(r.part) : prices->Average(r.part);
    }
    lines.Add(vb::Quote(key) + ",'',0," + vb::Quote(r.part) + "," + vb::FormatDouble(r.qty) + "," +
              vb::FormatDouble(cost) + ",'Month`s close'," + user + "," + today_dt + "," + user + "," + today_dt);
    DoEvents();
  }
  lines.Flush();
}

namespace {

// A key of the balance series, or the run fails with the service's error.
std::string BalanceKey(contract::BusinessObject& bo) {
  ObjectPtr services = bo.Services();
  Args a{Variant("STK027CLOSE"), Variant("TRANNO"), Variant("")};
  const double result = services->Call("GetTableKeyID", a).ToDouble();
  const std::string key = Text(a.values[2]);
  if (result == 0 || key.empty()) {
    if (!bo.CopyError(*services)) bo.err.Set(10000006, "Can't retrieve key serial!");
    throw contract::Refused{};
  }
  return key;
}

}  // namespace

Variant CStockClose::Insert(const Variant& date, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    const Date d = CloseDate(date);
    const std::string close_literal = contract::DateLiteral(Variant(d), system_database);
    next_dt = DayAfter(d, system_database);
    CountCheck(names, values);
    Op op;
    RequireRight(op, kDepartmentBalance, contract::Right::Insert);
    OpenIfClosed(op);
    op.cn->SetCommandTimeout(0);
    // From here on every write belongs to one transaction, which the
    // connection's release rolls back unless it was committed.
    op.cn->BeginTrans();
    if (op.cn->dialect() == data::Dialect::PostgreSQL) Execute(op, "LOCK TABLE STKCLOSEHD IN SHARE ROW EXCLUSIVE MODE");
    {
      auto rs = Detached(op, "Select top 1 * From STKCLOSEHD WHERE CLOSEDT=" + close_literal);
      const bool exists = !rs->EOF();
      rs->Close();
      if (exists) Refuse(contract::kMsgExists);
    }
    {
      auto rs = Detached(op, "Select Top 1 * From STKCLOSEHD Where CLOSEDT<" + close_literal + " Order By CLOSEDT DESC");
      prev_close_dt = contract::DateLiteral(rs->EOF() ? Variant("2000/01/01") : rs->Field("CLOSEDT").Value(),
                                            system_database);
      rs->Close();
    }
    today_dt = contract::DateLiteral(Variant(vb::Today()), system_database);
    std::vector<std::string> departments;
    {
      auto rs = Detached(op, "Select DEPTNO,DEPTNM FROM DEPARTS  Order by DEPTNO");
      for (; !rs->EOF(); rs->MoveNext()) departments.push_back(Text(rs->Field("DEPTNO").Value()));
      rs->Close();
    }
    if (departments.empty()) {
      err.Set(1, "Department have not been setted");
      throw contract::Refused{};
    }
    // In the statement's order, as the database orders department numbers.
    std::stable_sort(departments.begin(), departments.end(), contract::KeyLess{});

    // Orphans: unapproved balances that no recorded close dates, left by
    // runs of another time. The balances of a recorded close stay, approved
    // or not: they open the period that follows it.
    std::string kept;
    {
      auto rs = Detached(op, "Select CLOSEDT From STKCLOSEHD");
      for (; !rs->EOF(); rs->MoveNext())
        kept += (kept.empty() ? "" : ",") + DayAfter(rs->Field("CLOSEDT").Value().ToDate(), system_database);
      rs->Close();
    }
    const std::string orphan = kept.empty() ? "" : " AND STKTRANHD.TRANDT NOT IN (" + kept + ")";
    // Most runs find none: the deletes, which a joined delete makes read
    // the whole line table on some databases, then run not at all.
    bool orphans = false;
    {
      auto rs = Detached(op, "Select TOP 1 STKTRANHD.TRANNO From STKTRANHD Where (STKTRANHD.TRANTYPE='STK027CLOSE' OR "
                             "STKTRANHD.TRANTYPE='STKCLOSEALL') AND STKTRANHD.STATUSSN=0" +
                                 orphan);
      orphans = !rs->EOF();
      rs->Close();
    }
    if (orphans) {
      for (const char* type : {"STK027CLOSE", "STKCLOSEALL"})
        Execute(op, "Delete STKTRANDT.* From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO "
                    "Where STKTRANHD.TRANTYPE='" +
                        std::string(type) + "' AND STKTRANHD.STATUSSN=0" + orphan);
      for (const char* type : {"STK027CLOSE", "STKCLOSEALL"})
        Execute(op, "Delete * From STKTRANHD Where STKTRANHD.TRANTYPE='" + std::string(type) +
                        "' AND STKTRANHD.STATUSSN=0" + orphan);
    }

    // The period's lines, read once, give every department's lists and the
    // prices; the valued balance sums the department lines as they are
    // written, unless other department balances share their date (the
    // valued statement would count those too: then it reads them back).
    const ClosePeriod period(*this, op, prev_close_dt, close_literal);
    const PartSpelling spelling(op, period.parts);
    bool shared_date = false;
    {
      auto rs = Detached(op, "Select TOP 1 STKTRANHD.TRANNO From STKTRANHD Where STKTRANHD.TRANDT=" + next_dt +
                                 " AND STKTRANHD.TRANTYPE='STK027CLOSE'");
      shared_date = !rs->EOF();
      rs->Close();
    }
    ValuedSums valued;
    const DepartmentSums none;
    // A department's lines are those filed under its number in any case;
    // its balance is filed under the spelling of its DEPARTS row.
    for (const auto& department : departments) {
      auto it = period.departments.find(department);
      DepartmentBalance(op, BalanceKey(*this), close_literal, department,
                        it == period.departments.end() ? &none : &it->second, &spelling,
                        shared_date ? nullptr : &valued);
    }
    // Parts without a PARTS row drop out of the valued balance, as the
    // statement's join drops them.
    std::vector<ValuedRow> rows;
    for (const auto& [part, qty] : valued)
      if (const PartSpelling::Master* m = spelling.Find(part)) rows.push_back({m->mtype, m->price_type, m->partno, qty});
    const std::string valued_key = BalanceKey(*this);
    ValuedBalance(op, valued_key, close_literal, shared_date ? nullptr : &rows, &period.prices);

    Query(op, "Select top 1 * From STKCLOSEHD WHERE CLOSEDT=" + close_literal);
    const std::string sql = BuildInsert(op, "STKCLOSEHD", names, values);
    Execute(op, sql);
    op.cn->CommitTrans();
    op.cn->Close();
    return kOk;
  });
}

Variant CStockClose::STKMonthCloseDept(const Variant& key, const Variant& close_literal, const Variant& department) {
  return Trapped([&] {
    Op op;
    OpenIfClosed(op);
    op.cn->SetCommandTimeout(0);
    const std::string literal = contract::CheckedDateLiteral(Text(close_literal), system_database);
    InTransaction(op, [&] { DepartmentBalance(op, Text(key), literal, Text(department)); });
    op.cn->Close();
    return kOk;
  });
}

Variant CStockClose::STKMonthClose(const Variant& key, const Variant& close_literal) {
  err.number = 0;
  return Trapped([&] {
    Op op;
    OpenIfClosed(op);
    op.cn->SetCommandTimeout(0);
    const std::string literal = contract::CheckedDateLiteral(Text(close_literal), system_database);
    InTransaction(op, [&] { ValuedBalance(op, Text(key), literal); });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::hodrin
