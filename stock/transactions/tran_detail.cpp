// The transaction lines: the key clauses by line number or by part, the
// four plain operations under the caller's transaction type, and the return
// lines kept in position order on the SN-list mechanism.
#include "tran_detail.h"

#include "codes/stock_codes.h"
#include "contract/sn_list.h"
#include "erp/vb.h"

namespace erp::hodrin {

using contract::Fill;
using contract::kFailed;
using contract::kOk;
using contract::Right;

namespace {

constexpr int32_t kByPart = -100;  // the omitted line number

// The line number of a call: a negative one finds the line by its part.
// Only an omitted number is the default; an Empty one reads as 0.
int32_t LineNumber(const Variant& sn) { return sn.IsMissing() ? kByPart : sn.ToLong(); }

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// The key of the plain operations: the statement head up to the quote that
// opens the reference, then the reference, then the line number or the part
// with the connector `and` (the statements spell it "AND" or "And").
struct LineKey {
  std::string tranno, reference, part;
  int32_t sn;
  std::string Tail(const char* and_word, bool closing_blank = true) const {
    std::vector<Variant> k{Variant(reference), Variant(part), Variant(sn)};
    if (sn >= 0) return Fill(std::string("{0}' ") + and_word + " STKTRANDT.SN={2:n}", k);
    return Fill(std::string("{0}' ") + and_word + " STKTRANDT.PARTNO='{1}'" + (closing_blank ? " " : ""), k);
  }
  // " WHERE STKTRANDT.TRANNO='T' AND STKTRANDT.REFERENCE='R' AND ..."
  std::string Where() const {
    return Fill(" WHERE STKTRANDT.TRANNO='{0}' AND STKTRANDT.REFERENCE='", {Variant(tranno)}) + Tail("AND");
  }
  std::string OwnerSql() const { return "Select ADDBY from STKTRANDT" + Where(); }
};

LineKey KeyOf(const Variant& tranno, const Variant& reference, const Variant& part, const Variant& sn) {
  return LineKey{Text(tranno), Text(reference), Text(part), LineNumber(sn)};
}

// The positions of one return: the standard list of STKTRANDT by TRANNO,
// with the position test as the return lines write it.
const contract::SnListDef& ReturnLines() {
  static const contract::SnListDef def = [] {
    auto d = contract::SnListDef::Standard("STKTRANDT", "TRANNO");
    d.exists = "Select * From STKTRANDT Where TRANNO='{0}'  And SN={1:n}";
    return d;
  }();
  return def;
}

// The value at the first name that reads "PARTNO" in upper case, or "".
std::string PartItem(const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    if (!name.IsNull() && vb::UCase(name.ToString()) == "PARTNO") return Text(AsCollection(values)->Item(Variant(i)));
  }
  return {};
}

}  // namespace

void CTranDetail::Describe(ClassBuilder<CTranDetail>& b) {
  const Variant by_part(kByPart);
  b.name("CTranDetail");
  contract::DescribeContract(b);
  b.method("Read", [by_part](CTranDetail& o, Args& a) {
    return o.Read(a[0], a[1], a[2], a.ref(3), a.ref(4), a.get(5, by_part));
  });
  b.method("Update", [by_part](CTranDetail& o, Args& a) {
    return o.Update(a[0], a[1], a[2], a[3], a[4], a[5], a.get(6, by_part));
  });
  b.method("Insert", [by_part](CTranDetail& o, Args& a) {
    return o.Insert(a[0], a[1], a[2], a[3], a[4], a[5], a.get(6, by_part));
  });
  b.method("InsertRTN", [](CTranDetail& o, Args& a) {
    return o.InsertRTN(a[0], a[1], a[2], a[3], a.get(4, Variant(int16_t{0})));
  });
  b.method("UpdateRTN", [](CTranDetail& o, Args& a) { return o.UpdateRTN(a[0], a[1], a[2], a[3]); });
  b.method("Delete", [by_part](CTranDetail& o, Args& a) {
    return o.Delete(a[0], a[1], a[2], a[3], a.get(4, by_part));
  });
  b.method("PORefQty", [](CTranDetail& o, Args& a) {
    return o.PORefQty(a[0], a[1], a.ref(2), a.ref(3), a.ref(4), a.get(5, Variant("PO")));
  });
  b.fails_with(Variant(0.0));
  b.method("POExam", [](CTranDetail& o, Args& a) { return o.POExam(a[0]); });
  b.fails_with(Variant(int16_t{0}));
  b.method("OrderTypeExam", [](CTranDetail& o, Args& a) { return o.OrderTypeExam(a[0]); });
  b.fails_with(Variant(""));
  b.method("GetMRPQty", [](CTranDetail& o, Args& a) { return o.GetMRPQty(a[0], a[1], a.get(2, Variant("MO"))); });
  b.fails_with(Variant(0.0));
  b.method("IssuedOrRtnQty", [](CTranDetail& o, Args& a) {
    return o.IssuedOrRtnQty(a[0], a[1], a[2], a[3], a.get(4, Variant("")));
  });
  b.fails_with(Variant(0.0));
}

Variant CTranDetail::Read(const Variant& tranno, const Variant& reference, const Variant& part, Variant& names,
                          Variant& values, const Variant& sn) {
  return Trapped([&] {
    Prologue();
    const LineKey key = KeyOf(tranno, reference, part, sn);
    std::string sql =
        "Select STKTRANDT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM ";
    if (key.sn >= 0)
      sql += " From STKTRANDT INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO " + key.Where();
    else
      sql += Fill(" From STKTRANDT INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO WHERE STKTRANDT.TRANNO='{0}'  AND "
                  "STKTRANDT.REFERENCE='",
                  {Variant(key.tranno)}) +
             key.Tail("AND");
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, sql);
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, names, values);
    rs.Close();
    op.cn->Close();
    return kOk;
  });
}

Variant CTranDetail::Update(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                            const Variant& names, const Variant& values, const Variant& sn) {
  return Writing(names, values, [&](Op& op) {
    const LineKey key = KeyOf(tranno, reference, part, sn);
    // A return line by number takes the same key as every other line: the
    // one line of that transaction, reference and number.
    RequireRight(op, Text(type), Right::Update, key.OwnerSql());
    OpenIfClosed(op);
    Query(op, "Select top 1 * From STKTRANDT");
    const std::string sql = BuildUpdate(op, "STKTRANDT", names, values);
    Execute(op, sql + key.Where());
  });
}

Variant CTranDetail::Insert(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                            const Variant& names, const Variant& values, const Variant& sn) {
  return Writing(names, values, [&](Op& op) {
    const LineKey key = KeyOf(tranno, reference, part, sn);
    RequireRight(op, Text(type), Right::Insert);
    OpenIfClosed(op);
    std::string exists = Fill("Select STKTRANDT.* From  STKTRANDT  WHERE STKTRANDT.TRANNO='{0}' And STKTRANDT.REFERENCE='",
                              {Variant(key.tranno)});
    exists += key.Tail("And", false);
    auto& rs = Query(op, exists);
    if (!rs.EOF()) {
      rs.Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    const std::string sql = BuildInsert(op, "STKTRANDT", names, values);
    Execute(op, sql);
  });
}

Variant CTranDetail::InsertRTN(const Variant& tranno, const Variant& sn, const Variant& names, const Variant& values,
                               const Variant& check_received) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    const std::string key = Text(tranno);
    const int32_t at = sn.ToInteger();  // a position is an Integer
    Op op;
    RequireRight(op, kSupplierReturn, Right::Insert);
    OpenIfClosed(op);
    if (check_received.ToLong() != 0) {
      const std::string part = PartItem(names, values);
      auto& head = Query(op, Fill("Select STKTRANHD.TRANNO,STKTRANHD.DEPTNOTO From STKTRANHD INNER JOIN SUPPLIERS ON "
                                  "STKTRANHD.DEPTNOTO=SUPPLIERS.SUPPLIERNO Where STKTRANHD.TRANNO='{0}'",
                                  {Variant(key)}));
      const bool has_supplier = !head.EOF();
      const std::string supplier = has_supplier ? Text(head.Field("DEPTNOTO").Value()) : std::string();
      head.Close();
      if (has_supplier) {
        auto& rs = Query(op, Fill("SELECT TOP 1 STKTRANHD.TRANNO FROM STKTRANHD INNER JOIN STKTRANDT ON "
                                  "STKTRANHD.TRANNO=STKTRANDT.TRANNO WHERE STKTRANHD.DEPTNOTO='{0}' AND "
                                  "STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.PARTNO='{1}'",
                                  {Variant(supplier), Variant(part)}));
        const bool received = !rs.EOF();
        rs.Close();
        if (!received) {
          op.cn->Close();
          Refuse(kMsgNeverReceived);
        }
      }
    }
    Query(op, "Select TOP 1 * From STKTRANDT");
    const std::string sql = BuildInsert(op, "STKTRANDT", names, values);
    // A taken position moves the lines from it down, the last first, and
    // writes the new line, all in one transaction that an error rolls back.
    contract::SnList(ReturnLines(), *this, op).InsertWithShift(key, at, sql);
    op.cn->Close();
    return kOk;
  });
}

Variant CTranDetail::UpdateRTN(const Variant& tranno, const Variant& sn, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    const std::string key = Text(tranno);
    const int32_t at = sn.ToInteger();  // a position is an Integer
    Op op;
    // The owner rule compares the adder of the last line returned.
    RequireRight(op, kSupplierReturn, Right::Update,
                 Fill("Select ADDBY from STKTRANDT WHERE TRANNO='{0}'", {Variant(key)}));
    OpenIfClosed(op);
    Query(op, Fill("Select * From STKTRANDT Where TRANNO='{0}' AND SN={1:n}", {Variant(key), Variant(at)}));
    const std::string sql = BuildUpdate(op, "STKTRANDT", names, values);
    InTransaction(op, [&] {
      Execute(op, sql + Fill(" Where TRANNO='{0}' And SN={1:n}", {Variant(key), Variant(at)}));
    });
    op.cn->Close();
    return kOk;
  });
}

Variant CTranDetail::Delete(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                            const Variant& sn) {
  return Trapped([&] {
    Prologue();
    const LineKey key = KeyOf(tranno, reference, part, sn);
    Op op;
    RequireRight(op, Text(type), Right::Delete, key.OwnerSql());
    OpenIfClosed(op);
    InTransaction(op, [&] { Execute(op, "Delete From STKTRANDT" + key.Where()); });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::hodrin
