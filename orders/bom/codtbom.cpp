// The saved material list's operations.
#include "codtbom.h"

#include "../order_programs.h"
#include "contract/row_insert.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::velmora {

namespace {

std::string Key(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

const char* const kOwner = "Select ADDBY from MMODTBOM WHERE MMODTBOM.CONO='{0}' AND  PARTNO='{1}'";
const char* const kDeleteAll = "Delete From MMODTBOM  Where CONO='{0}'";

}  // namespace

void CCODTBOM::Describe(ClassBuilder<CCODTBOM>& b) {
  b.name("CCODTBOM");
  contract::DescribeContract(b);
  // (cCONO, cPARTNO, colFieldName, colFieldValue)
  b.method("Read", [](CCODTBOM& o, Args& a) { return o.Read(a[0], a[1], a[2], a[3]); });
  // (cCONO, cPARTNO, colFieldName, colFieldValue[, pProgID])
  b.method("Update", [](CCODTBOM& o, Args& a) { return o.Update(a[0], a[1], a[2], a[3], a.get(4, Variant::Missing())); });
  b.method("Insert", [](CCODTBOM& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3], a.get(4, Variant::Missing())); });
  // (cCONO, rs[, pProgID])
  b.method("InsertByRQMRP",
           [](CCODTBOM& o, Args& a) { return o.InsertByRQMRP(a[0], a[1], a.get(2, Variant::Missing())); });
  // (cCONO[, cPARTNO][, pProgID])
  b.method("Delete", [](CCODTBOM& o, Args& a) { return o.Delete(a[0], a.ref(1, Variant("")), a.get(2, Variant::Missing())); });
}

Variant CCODTBOM::Read(const Variant& order, const Variant& part, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, contract::Fill("Select MMODTBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From "
                                        "MMODTBOM INNER JOIN PARTS ON MMODTBOM.PARTNO=PARTS.PARTNO  Where "
                                        "MMODTBOM.CONO='{0}' And MMODTBOM.PARTNO='{1}'",
                                        {Variant(Key(order)), Variant(Key(part))}));
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, names, values);
    rs.Close();
    op.cn->Close();
    return contract::kOk;
  });
}

Variant CCODTBOM::Update(const Variant& order, const Variant& part, const Variant& names, const Variant& values,
                         const Variant& prog_id) {
  return Writing(names, values, [&](Op& op) {
    const std::vector<Variant> keys = {Variant(Key(order)), Variant(Key(part))};
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::Right::Update, contract::Fill(kOwner, keys));
    OpenIfClosed(op);
    Query(op, "Select TOP 1 * From MMODTBOM ");
    const std::string sql = BuildUpdate(op, "MMODTBOM", names, values);
    Execute(op, sql + contract::Fill(" Where MMODTBOM.CONO='{0}' AND  PARTNO='{1}'", keys));
  });
}

Variant CCODTBOM::Insert(const Variant& order, const Variant& part, const Variant& names, const Variant& values,
                         const Variant& prog_id) {
  return Writing(names, values, [&](Op& op) {
    const std::vector<Variant> keys = {Variant(Key(order)), Variant(Key(part))};
    // The owner flag and the insert right are the same rights column, so
    // the owner alternative of an Insert never applies: the insert right
    // decides.
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::Right::Insert);
    OpenIfClosed(op);
    if (!Query(op, contract::Fill("Select * From MMODTBOM WHERE MMODTBOM.CONO='{0}' AND  PARTNO='{1}'", keys)).EOF()) {
      op.rs->Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    const std::string sql = BuildInsert(op, "MMODTBOM", names, values);
    Execute(op, sql);
  });
}

Variant CCODTBOM::InsertByRQMRP(const Variant& order, Variant& requirement, const Variant& prog_id) {
  return Trapped([&] {
    Prologue();
    const std::string key = Key(order);
    Op op;
    ObjectPtr rights = Rights();
    rights->Call("PowerCheck", {Variant(kOrderPrograms.Of(prog_id))});
    if (rights->Get("CanInsert").ToLong() != 1) {
      // The caller's recordset is released.
      requirement = Variant(ObjectPtr());
      Refuse(contract::kMsgPowerLimited);
    }
    auto rs = requirement.As<data::Recordset>();
    if (!rs) Raise(kErrObjectRequired);
    OpenIfClosed(op);
    rs->MoveFirst();  // an empty recordset ends the call here, before anything changes
    // The old list goes under the customer-order program's delete right,
    // whatever program the call is for, and only together with the new one.
    RequireRight(op, kOrderPrograms.one, contract::Right::Delete);
    const std::string user = contract::TextOrNullValue(Variant(user_id)), now = contract::NowValue(system_database);
    InTransaction(op, [&] {
      // Saves of one order's list follow one another, so that each replaces
      // the list the one before it left (else the second deletes only the
      // rows it saw and its inserts meet the first one's new rows).
      LockOwner(op, kDeleteAll, key);
      Execute(op, contract::Fill(kDeleteAll, {Variant(key)}));
      using contract::Literal;
      // The columns are looked up on the first row, after the old list went.
      const contract::RowInsert row(
          *rs, "INSERT INTO MMODTBOM(CONO,PARTNO,BOMLEVEL,QTY,LEADTIME,EDITBY,ADDBY,EDITDT,ADDDT)  Values(",
          {{"PARTNO", Literal::TextOrNull},
           {"BOMLEVEL", Literal::TextOrNull},
           {"MRPQTY", Literal::Number},
           {"LEADTIME", Literal::TextOrNull}});
      const std::string target = vb::Quote(key), tail = "," + user + "," + user + "," + now + "," + now + ")";
      for (; !rs->EOF(); rs->MoveNext()) Execute(op, row.Of(target, tail));
    });
    op.cn->Close();
    return contract::kOk;
  });
}

Variant CCODTBOM::Delete(const Variant& order, Variant& part, const Variant& prog_id) {
  return Trapped([&] {
    const std::string trimmed = vb::Trim(Key(part));
    part = Variant(trimmed);
    Prologue();
    const std::vector<Variant> keys = {Variant(Key(order)), Variant(trimmed)};
    Op op;
    // The whole list of an order has no owner alternative.
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::Right::Delete,
                 trimmed.empty() ? "" : contract::Fill("Select ADDBY From MMODTBOM WHERE CONO='{0}' And PARTNO='{1}'", keys));
    OpenIfClosed(op);
    Execute(op, contract::Fill(trimmed.empty() ? kDeleteAll : "Delete From MMODTBOM  WHERE CONO='{0}' And PARTNO='{1}'",
                               keys));
    op.cn->Close();
    return contract::kOk;
  });
}

}  // namespace erp::velmora
