// The statements of the subcontracting order's operations, lines and
// material list, the operation's Insert, and the material list's Delete and
// rebuild.
#include "so_lines.h"

#include "contract/row_insert.h"
#include "erp/data/recordset.h"
#include "subcontractors.h"

namespace erp::gantor {

using contract::Fill;
using contract::kFailed;
using contract::kOk;

// Holds the SQL of the three tables below the order header and the steps that the shared table
// class does not supply. Each Def hands TableClass a set of statement templates, in which {0}, {1}
// and {2} stand for the class's keys in the order of its key list. The operation's Insert runs
// through the base and adds one statement of its own by callback. The material list's Delete and
// InsertByRQMRP go round the templates: they test the rights, open the connection and execute
// their statements themselves. All three classes are checked against one program code.
const contract::TableDef& CSODTROUTE::Def() {
  static const contract::TableDef def{
      .class_name = "CSODTROUTE",
      .table = "SODTROUTE",
      .program = "MPS030SO",
      .keys = {"cSONO", "cPartNO", "cRouteNO"},
      .keys_handed_back = {1},
      .owner =
          "Select ADDBY from SODTROUTE WHERE SODTROUTE.SONO='{0}' And SODTROUTE.PARTNO='{1}' And "
          "SODTROUTE.ROUTENO='{2}'",
      .read = {.sql = "Select SODTROUTE.* From SODTROUTE  WHERE SODTROUTE.SONO='{0}' And SODTROUTE.PARTNO='{1}' And "
                      "SODTROUTE.ROUTENO='{2}'"},
      .update = {.column_template = "Select top 1 * From SODTROUTE",
                 .where = " WHERE SODTROUTE.SONO='{0}'And SODTROUTE.PARTNO='{1}' AND SODTROUTE.ROUTENO='{2}' "},
      .insert = {.required = {{"Select top 1 * from PROUTES WHERE PROUTES.ROUTENO='{2}'", kMsgMaterialVoid}},
                 .exists = "Select * From SODTROUTE WHERE SODTROUTE.SONO='{0}' AND  SODTROUTE.PARTNO='{1}'  AND "
                           "SODTROUTE.ROUTENO='{2}'"},
      // Only the operations marked "MO2" answer to their adder.
      .remove = {.owner = "Select ADDBY from SODTROUTE WHERE SODTROUTE.SONO='{0}' AND SODTROUTE.MOTYPE='MO2'  AND "
                          "SODTROUTE.ROUTENO='{2}' And SODTROUTE.PARTNO='{1}'",
                 .trim = {1},
                 .statements = {"Delete From SODTROUTE WHERE SODTROUTE.SONO='{0}' And SODTROUTE.PARTNO='{1}' AND "
                                "SODTROUTE.ROUTENO='{2}'"}},
  };
  return def;
}

void CSODTROUTE::Describe(ClassBuilder<CSODTROUTE>& b) {
  DescribeTable(b);
  // (cSONO, cPartNO, cRouteNO, cMOType, colFieldName, colFieldValue): the
  // type takes no part.
  b.method("Update", [](CSODTROUTE& o, Args& a) { return o.Update({a[0], a[1], a[2]}, a[4], a[5], ""); });
  // (cSONO, cPartNO, cRouteNO, colFieldName, colFieldValue, UPDUprice)
  b.method("Insert", [](CSODTROUTE& o, Args& a) {
    // The price flag is optional: a call with five arguments counts as 0 and leaves the line's
    // price as it is.
    return o.Insert({a[0], a[1], a[2]}, a[3], a[4], a.get(5, Variant(int16_t{0})));
  });
}

// Converts the flag before the base insert starts, so a value that does not convert fails with
// nothing written. The callback gets all three keys but its statement uses only {0} and {1}: for
// the keys S1, P1, R1 it sets UPRICE to 0 on line P1 of order S1, whatever the route number.
Variant CSODTROUTE::Insert(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                           const Variant& set_line_price_zero) {
  return Trapped([&] {
    const bool zero_price = set_line_price_zero.ToInteger() != 0;
    return TableClass::Insert(keys, names, values, [&](Op& op) {
      if (zero_price) Execute(op, Fill("Update SODT Set UPRICE=0 Where SODT.SONO='{0}' And SODT.PARTNO='{1}'", keys));
    });
  });
}

// Read joins PARTS, so a line whose part number has no row there is not returned, while Update and
// Delete name SODT alone and still reach it. Of the two remove statements the second uses only the
// order number, which is why it empties the list for the order's other lines too.
const contract::TableDef& CSODT::Def() {
  static const contract::TableDef def{
      .class_name = "CSODT",
      .table = "SODT",
      .program = "MPS030SO",
      .keys = {"cSONO", "cPartNO"},
      .owner = "Select ADDBY from SODT WHERE SODT.SONO='{0}' And SODT.PARTNO='{1}'",
      .read = {.sql = "Select SODT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From SODT "
                      "INNER JOIN PARTS ON SODT.PARTNO=PARTS.PARTNO WHERE SODT.SONO='{0}' And SODT.PARTNO='{1}'"},
      .update = {.column_template = "Select top 1 * From SODT",
                 .where = " WHERE SODT.SONO='{0}'And  SODT.PARTNO='{1}' "},
      .insert = {.required = {{"Select top 1 * from PARTS WHERE PARTS.PARTNO='{1}'", kMsgMaterialVoid}},
                 .exists = "Select * From SODT WHERE SODT.SONO='{0}' AND SODT.PARTNO='{1}'"},
      .remove = {.owner = "Select ADDBY from SODT WHERE SODT.SONO='{0}' AND SODT.PARTNO='{1}'",
                 // A line goes with the order's whole material list; its operations stay.
                 .statements = {"Delete From SODT WHERE SODT.SONO='{0}' And SODT.PARTNO='{1}'",
                                "Delete From SODTBOM Where SONO='{0}'"}},
  };
  return def;
}

// There is no remove entry because the class's own Delete builds its statements and owner query.
// Insert has no required row either: only the exists query stands before a new row.
const contract::TableDef& CSODTBOM::Def() {
  static const contract::TableDef def{
      .class_name = "CSODTBOM",
      .table = "SODTBOM",
      .program = "MPS030SO",
      .keys = {"cSONO", "cPartNO"},
      .owner = "Select ADDBY from SODTBOM WHERE SODTBOM.SONO='{0}' AND  PARTNO='{1}'",
      .read = {.sql = "Select SODTBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From SODTBOM INNER JOIN "
                      "PARTS ON SODTBOM.PARTNO=PARTS.PARTNO  Where SODTBOM.SONO='{0}' And SODTBOM.PARTNO='{1}'"},
      .update = {.column_template = "Select TOP 1 * From SODTBOM ",
                 .where = " Where SODTBOM.SONO='{0}' AND  PARTNO='{1}'"},
      .insert = {.exists = "Select * From SODTBOM WHERE SODTBOM.SONO='{0}' AND  PARTNO='{1}'"},
  };
  return def;
}

void CSODTBOM::Describe(ClassBuilder<CSODTBOM>& b) {
  // The interface puts InsertByRQMRP between Insert and Delete; the table
  // members keep their own order around it.
  b.name(Def().class_name);
  DescribeContract(b);
  // (cSONO, cPartNO, colFieldName, colFieldValue)
  b.method("Read", [](CSODTBOM& o, Args& a) { return o.Read({a[0], a[1]}, a.ref(2), a.ref(3)); });
  // The interface has no status word for this table, so an empty one is passed.
  b.method("Update", [](CSODTBOM& o, Args& a) { return o.Update({a[0], a[1]}, a[2], a[3], ""); });
  b.method("Insert", [](CSODTBOM& o, Args& a) { return o.Insert({a[0], a[1]}, a[2], a[3]); });
  // (cSONO, rs)
  b.method("InsertByRQMRP", [](CSODTBOM& o, Args& a) { return o.InsertByRQMRP(a[0], a[1]); });
  // (cSONO, cPartNO)
  b.method("Delete", [](CSODTBOM& o, Args& a) { return o.Delete(a[0], a[1]); });
}

namespace {
// Shared by Delete without a part number and by InsertByRQMRP, which uses it both for its lock and
// for clearing the old list. A change here reaches all three uses.
const char* const kWholeList = "Delete From SODTBOM  Where SONO='{0}'";
}  // namespace

// The part number picks the scope: P1 removes that one row, an empty or Null one removes every row
// of the order. The same choice decides the owner query and the statement, so the two must stay in
// step.
Variant CSODTBOM::Delete(const Variant& so_no, const Variant& part_no) {
  return Trapped([&] {
    Prologue();
    const std::vector<Variant> keys{so_no, part_no};
    // Null is tested first because a Null does not convert to text.
    const bool whole = part_no.IsNull() || part_no.ToString().empty();
    Op op;
    // The whole list has no owner to make up a missing right.
    RequireRight(op, Def().program, contract::Right::Delete,
                 whole ? "" : Fill("Select ADDBY From SODTBOM WHERE SONO='{0}' And PARTNO='{1}'", keys));
    OpenIfClosed(op);
    Execute(op, Fill(whole ? kWholeList : "Delete From SODTBOM  WHERE SONO='{0}' And PARTNO='{1}'", keys));
    op.cn->Close();
    return kOk;
  });
}

// Everything that can refuse the call comes before the transaction: the rights, the type of the
// argument and the move to the first row. Only then is the old list deleted and the new one
// written row by row.
Variant CSODTBOM::InsertByRQMRP(const Variant& so_no, Variant& rs_arg) {
  return Trapped([&] {
    Prologue();
    ObjectPtr rights = Rights();
    // PowerCheck has to come before CanInsert and CanDelete are read, since they give its answer
    // for this program code.
    rights->Call("PowerCheck", {Variant(Def().program)});
    if (rights->Get("CanInsert").ToLong() != 1) {
      // Cleared before Refuse, which ends the call. A missing delete right below leaves the
      // caller's recordset in place.
      rs_arg = Variant(ObjectPtr());
      Refuse(contract::kMsgPowerLimited);
    }
    // The old list goes only with the new one: both rights come first.
    if (rights->Get("CanDelete").ToLong() != 1) Refuse(contract::kMsgPowerLimited);
    // A plain value and an object that is no recordset both end as null here and raise the same
    // error, before a connection is opened.
    auto rs = rs_arg.IsObject() ? rs_arg.As<data::Recordset>() : nullptr;
    if (!rs) Raise(kErrObjectRequired);
    Op op;
    OpenIfClosed(op);
    // An empty recordset fails here (3021), before the list is touched.
    rs->MoveFirst();
    const std::string order = so_no.IsNull() ? std::string() : so_no.ToString();
    // The statement templates carry their own quotes round {0} and so take the plain order number;
    // the row insert takes its text as it stands, so the order and the user are quoted here.
    const std::string target = vb::Quote(order);
    const std::string user = vb::Quote(user_id);
    using contract::Literal;
    // The three columns must follow the order of the INSERT head after SONO: PARTNO, BOMLEVEL,
    // then MRPQTY, which lands in QTY. The tail added to each row supplies the rest as user, user,
    // time, time for EDITBY, ADDBY, EDITDT, ADDDT.
    const contract::RowInsert row(*rs, "INSERT INTO SODTBOM(SONO,PARTNO,BOMLEVEL,QTY,EDITBY,ADDBY,EDITDT,ADDDT)  Values(",
                                  {{"PARTNO", Literal::Text}, {"BOMLEVEL", Literal::Text}, {"MRPQTY", Literal::Number}});
    InTransaction(op, [&] {
      // Saves of one order's list follow one another, each replacing the
      // list the one before it left.
      LockOwner(op, kWholeList, order);
      Execute(op, Fill(kWholeList, {Variant(order)}));
      for (; !rs->EOF(); rs->MoveNext()) {
        // Taken once per row and used twice, so that a row's EDITDT and ADDDT are written from the
        // same value.
        const std::string now = contract::NowValue(system_database);
        Execute(op, row.Of(target, ',' + user + ',' + user + ',' + now + ',' + now + ')'));
      }
    });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::gantor
