// The bill-of-material lines: their table, the Insert with its part checks
// and nesting check, ValidNested for callers with a connection of their own,
// and the Delete that takes the line's replacement parts along.
#include "assmbom.h"

#include "nesting.h"
#include "erp/vb.h"

namespace erp::brisel {

using contract::kFailed;
using contract::kOk;

namespace {
// A part number as the checks compare it; a Null key reads as the empty text.
std::string KeyText(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
}  // namespace

// In all statements {0} is the assembly and {1} the component, the order in which Describe, Insert
// and Delete pass the keys. Read joins PARTS, so a line whose component has no part row is not
// found.
const contract::TableDef& CASSMBOM::Def() {
  static const contract::TableDef def{
      .class_name = "CASSMBOM",
      .table = "ASSMBOM",
      .program = "ENG002BOM",
      .keys = {"cAssmNO", "cPartNO"},
      .owner = "Select ADDBY from ASSMBOM WHERE ASSMNO='{0}' AND PARTNO='{1}'",
      .empty_database_kind = true,
      .read = {.sql = "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From ASSMBOM INNER JOIN "
                      "PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO  Where ASSMBOM.ASSMNO='{0}' AND ASSMBOM.PARTNO='{1}'"},
      .update = {.column_template = "Select top 1 * From ASSMBOM", .where = " Where ASSMNO='{0}' AND [PartNO]='{1}'"},
      .insert = {.exists = "Select * From ASSMBOM where ASSMNO='{0}' And PartNO='{1}'"},
      .remove = {.trim = {0, 1},
                 .statements = {"Delete From ASSMBOM Where ASSMNO='{0}' AND PARTNO='{1}'",
                                "Delete From AMBOMRPL Where ASSMNO='{0}' AND MPARTNO='{1}'"}},
  };
  return def;
}

void CASSMBOM::Describe(ClassBuilder<CASSMBOM>& b) {
  b.name("CASSMBOM");
  contract::DescribeContract(b);
  b.method("Read", [](CASSMBOM& o, Args& a) { return o.Read({a[0], a[1]}, a[2], a[3]); });
  b.method("Update", [](CASSMBOM& o, Args& a) { return o.Update({a[0], a[1]}, a[2], a[3], ""); });
  b.method("Insert", [](CASSMBOM& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3]); });
  b.method("ValidNested", [](CASSMBOM& o, Args& a) { return o.ValidNested(a[0], a[1], a[2]); });
  // If the call fails, the answer is 1, the same as for a nested part.
  b.fails_with(Variant(1.0f));
  // Delete takes the arguments by reference, so the trimmed keys reach the argument list.
  b.method("Delete", [](CASSMBOM& o, Args& a) { return o.Delete(a[0], a[1]); });
  DescribeUnitRates(b);
}

// The checks run from cheap lookups to the nesting walk, and nothing is written until all have
// passed. Refuse has to leave the method, since the code after each call assumes that the check
// succeeded. The keys serve the checks; the row itself is built from `names` and `values`.
Variant CASSMBOM::Insert(const Variant& assembly, const Variant& component, const Variant& names,
                         const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    RequireRight(op, Def().program, contract::Right::Insert);
    OpenIfClosed(op);
    // The assembly is looked up before the component, and both must exist in PARTS; either one
    // missing gives the same message.
    for (const Variant* part : {&assembly, &component}) {
      auto& rs = Query(op, contract::Fill("Select * From PARTS WHERE PARTNO='{0}'", {*part}));
      const bool found = !rs.EOF();
      rs.Close();
      if (!found) {
        op.cn->Close();
        Refuse(contract::kMsgNotFound);
      }
    }
    auto& line = Query(op, contract::Fill(Def().insert.exists, {assembly, component}));
    if (!line.EOF()) {
      line.Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    // A failure of the check itself is reported as that failure, not as
    // nesting: the trap takes it.
    if (NestingWalk(op.cn, KeyText(assembly)).WouldNest(KeyText(component))) {
      line.Close();
      op.cn->Close();
      Refuse(kMsgNested);
    }
    Execute(op, BuildInsert(op, Def().table, names, values));
    op.cn->Close();
    return kOk;
  });
}

// Returns 1 when the component would nest and 0 when it would not, the reverse of what the name
// suggests. A failure also returns 1, so a caller that looks only at the value does not take an
// unchecked line as allowed. The connection stays open for its owner.
Variant CASSMBOM::ValidNested(const Variant& assembly, const Variant& component, const Variant& cn) {
  const Variant nested(1.0f);
  return Trapped(
      [&] {
        auto connection = cn.As<data::Connection>();
        if (!connection) Raise(cn.IsObject() ? kErrTypeMismatch : kErrObjectRequired);
        return NestingWalk(connection, KeyText(assembly)).WouldNest(KeyText(component)) ? nested : Variant(0.0f);
      },
      nested);
}

Variant CASSMBOM::Delete(Variant& assembly, Variant& component) {
  return Trapped([&] {
    // The trimmed keys are written back to the caller's variables, " A1 " becoming "A1" and Null
    // the empty text, and this stands even if the delete then fails.
    assembly = Variant(vb::Trim(KeyText(assembly)));
    component = Variant(vb::Trim(KeyText(component)));
    return TableClass::Delete({assembly, component});
  });
}

}  // namespace erp::brisel
