// The order quantity checks of the transaction line class: what a purchase
// line (or a return line) asks for and has received and returned, the kind
// of a reference number, what an approved order requires or produces of a
// part, and what other transactions have issued to or returned from an
// order. They only read and test no rights.
#include <algorithm>
#include <initializer_list>

#include "bom_need.h"
#include "codes/stock_codes.h"
#include "contract/key.h"
#include "erp/vb.h"
#include "transactions/tran_detail.h"

namespace erp::hodrin {

using contract::Fill;

namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// The value of a column of the first row, as a number; a Null is the
// run-time error it is.
double FirstNumber(data::Recordset& rs, const char* column) { return rs.Field(column).Value().ToDouble(); }

}  // namespace

Variant CTranDetail::PORefQty(const Variant& reference, const Variant& sn, Variant& po_qty, Variant& received_qty,
                              Variant& returned_qty, const Variant& kind) {
  return Trapped([&]() -> Variant {
    Prologue();
    const std::vector<Variant> k{Variant(Text(reference)), Variant(sn.ToLong())};
    Op op;
    OpenIfClosed(op);
    const bool purchase = Text(kind) == "PO";
    auto& ordered = Query(
        op, Fill(purchase ? "Select PODT.PONO,PODT.PARTNO,PODT.POQTY+PODT.DEDUCTQTY As POQTY From PODT Inner Join POHD "
                            "On PODT.PONO=POHD.PONO Where PODT.PONO='{0}' AND PODT.SN={1:n} And POHD.STATUSSN=1"
                          : "Select STKTRANDT.TRANNO,STKTRANDT.SN,STKTRANDT.QTY As POQTY From STKTRANDT Inner Join "
                            "STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANDT.TRANNO='{0}' AND "
                            "STKTRANDT.SN={1:n} And STKTRANHD.STATUSSN=1",
                 k));
    double q = 0;
    if (!ordered.EOF()) q = FirstNumber(ordered, "POQTY") * (purchase ? 1 : -1);
    ordered.Close();
    po_qty = Variant(q);
    auto moved = [&](const char* type) {
      auto& rs = Query(op, Fill("Select STKTRANDT.REFERENCE,STKTRANDT.SN,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner "
                                "Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANDT.REFERENCE='{0}' "
                                "AND STKTRANDT.SN={1:n} AND STKTRANHD.TRANTYPE='" +
                                    std::string(type) +
                                    "' And STKTRANHD.STATUSSN=1 Group By STKTRANDT.REFERENCE,STKTRANDT.SN",
                                k));
      const double v = rs.EOF() ? 0 : FirstNumber(rs, "QTY");
      rs.Close();
      return v;
    };
    received_qty = Variant(moved(kPurchaseReceipt));
    returned_qty = Variant(moved(kSupplierReturn));
    op.cn->Close();
    return Variant(100.0);
  }, Variant(0.0));
}

// Runs the queries in turn with the order number as {0} and gives the
// place (from 1) of the first that finds a row, 0 when none does; the
// queries after a finding one are not run.
int CTranDetail::FirstFinding(const Variant& order, std::initializer_list<const char*> queries) {
  Op op;
  OpenIfClosed(op);
  const std::vector<Variant> k{Variant(Text(order))};
  int place = 0, found_at = 0;
  for (const char* sql : queries) {
    ++place;
    auto& rs = Query(op, Fill(sql, k));
    if (!rs.EOF()) found_at = place;
    rs.Close();
    if (found_at) break;
  }
  op.cn->Close();
  return found_at;
}

Variant CTranDetail::POExam(const Variant& order) {
  err.Clear();
  return Trapped([&]() -> Variant {
    return Variant(static_cast<int16_t>(
        FirstFinding(order, {"Select POHD.PONO From POHD Where POHD.PONO='{0}'",
                             "Select STKTRANHD.TRANNO From STKTRANHD Where STKTRANHD.TRANNO='{0}' And "
                             "STKTRANHD.TRANTYPE='STK011PORTN'"})));
  }, Variant(int16_t{0}));
}

Variant CTranDetail::OrderTypeExam(const Variant& order) {
  err.Clear();
  return Trapped([&]() -> Variant {
    static const char* const kKinds[] = {"", "SO", "MO"};
    return Variant(std::string(kKinds[FirstFinding(order, {"Select SOHD.SONO From SOHD Where SONO='{0}'",
                                                            "Select COHD.CONO From COHD Where COHD.CONO='{0}'"})]));
  }, Variant(""));
}

Variant CTranDetail::GetMRPQty(const Variant& order, const Variant& part, const Variant& type) {
  return Trapped([&]() -> Variant {
    Prologue();
    const std::string t = Text(type);
    const std::string wanted = Text(part);
    const std::vector<Variant> k{Variant(Text(order)), Variant(wanted)};
    Op op;
    OpenIfClosed(op);
    if (t == kSubcontractReceipt || t == kSubcontractIssue) {
      auto& rs = Query(op, Fill("Select * From SODTBOM Where SONO='{0}' And PARTNO='{1}'", k));
      const double q = rs.EOF() ? 0 : FirstNumber(rs, "QTY");
      rs.Close();
      op.cn->Close();
      return Variant(q);
    }
    const bool order_branch = t == kOrderReceipt || t == kOrderIssue || t == "MO";
    // An unaccepted kind runs an empty statement, which the data layer refuses.
    auto& rs = Query(op, order_branch ? Fill("Select CODETAIL.CONO,CODETAIL.PARTNO,SUM(CODETAIL.COQTY+CODETAIL.TEMPLETQTY) "
                                             "AS MQTY From CODETAIL Inner Join COHD On CODETAIL.CONO=COHD.CONO Where "
                                             "CODETAIL.CONO='{0}' And COHD.STATUSSN=1  GROUP BY "
                                             "CODETAIL.CONO,CODETAIL.PARTNO",
                                             k)
                                      : std::string());
    struct Row {
      std::string part;
      Variant qty;
    };
    std::vector<Row> rows;
    for (; !rs.EOF(); rs.MoveNext()) rows.push_back({Text(rs.Field("PARTNO").Value()), rs.Field("MQTY").Value()});
    rs.Close();
    if (rows.empty()) {
      err.Set(0, Messages()->Get("Msg10000024").ToString());
      op.cn->Close();
      return Variant(0.0);
    }
    // The database does not fix the order of grouped rows: walk them by
    // part number, ordered as the database orders part numbers, so that
    // every backend answers alike. The order part is then matched exactly,
    // case included.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return contract::KeyCompare(a.part, b.part) < 0; });
    BomNeed need(op.cn);
    double total = 0;
    for (const Row& r : rows) {
      const double q = r.qty.ToDouble();
      if (r.part == wanted && t == kOrderReceipt) {
        total += q;
        break;
      }
      total = vb::RoundHalfEven(total + need.Need(r.part, wanted, q), 2);
    }
    op.cn->Close();
    return Variant(total);
  }, Variant(0.0));
}

Variant CTranDetail::IssuedOrRtnQty(const Variant& tranno, const Variant& order, const Variant& part,
                                    const Variant& type, const Variant& kind) {
  return Trapped([&]() -> Variant {
    const std::string t = Text(type);
    const std::string c = kind.IsMissing() || kind.IsEmpty() ? std::string() : Text(kind);
    const bool net = c.empty();
    const bool issued_only = c == kOrderIssue || c == kSubcontractIssue;
    const bool returned_only = c == kOrderReturn || c == kSubcontractReturn;
    if (!net && !issued_only && !returned_only) return Variant(0.0);
    const std::string return_type = t == kOrderIssue ? kOrderReturn : t == kSubcontractIssue ? kSubcontractReturn : "";
    Op op;
    OpenIfClosed(op);
    auto sum = [&](bool issue, const std::string& of_type) -> std::optional<double> {
      const std::vector<Variant> k{Variant(Text(tranno)), Variant(Text(order)), Variant(Text(part)), Variant(of_type)};
      auto& rs = Query(
          op, Fill(issue ? "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
                           "STKTRANDT.TRANNO=STKTRANHD.TRANNO  Where STKTRANDT.TRANNO<>'{0}' And "
                           "STKTRANDT.REFERENCE='{1}' And STKTRANDT.PARTNO='{2}' And STKTRANHD.TRANTYPE='{3}' And "
                           "STKTRANHD.STATUSSN<>3 Group By STKTRANDT.PARTNO"
                         : "Select STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY "
                           "From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                           "STKTRANDT.TRANNO<>'{0}' And STKTRANDT.REFERENCE='{1}' AND STKTRANDT.PARTNO='{2}' And  "
                           "STKTRANHD.TRANTYPE='{3}' And STKTRANHD.STATUSSN<>3 GROUP BY "
                           "STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO",
                   k));
      std::optional<double> v;
      if (!rs.EOF()) v = FirstNumber(rs, "QTY");
      rs.Close();
      return v;
    };
    double result = 0;
    if (net) {
      result = -sum(true, t).value_or(0);
      // The return query runs also for a type without returns; its type
      // is then empty and no return is taken off.
      const std::optional<double> returned = sum(false, return_type);
      if (!return_type.empty()) result -= returned.value_or(0);
    } else if (issued_only) {
      result = -sum(true, t).value_or(0);
    } else {
      result = sum(false, t).value_or(0);
    }
    op.cn->Close();
    return Variant(result);
  }, Variant(0.0));
}

}  // namespace erp::hodrin
