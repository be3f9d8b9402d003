// The part master's table, its members, Update and Delete with the lock check.
#include "parts.h"

#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::brisel {

using contract::Fill;
using contract::kOk;

namespace {
std::string KeyText(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
}  // namespace

const contract::TableDef& CParts::Def() {
  static const contract::TableDef def{
      .class_name = "CParts",
      .table = "PARTS",
      .program = "ENG001PARTP",
      .keys = {"cPartNO"},
      .owner = "Select ADDBY from PARTS WHERE PARTNO='{0}'",
      .empty_database_kind = true,
      .read = {.sql = "Select * From PARTS Where PARTNO='{0}' OR UPC='{0}'"},
      .update = {.column_template = "Select top 1 * From PARTS", .where = " Where PartNo='{0}'", .status_words = true},
      .insert = {.exists = "Select top 1 * From PARTS where PartNo='{0}'"},
      // The part, its own BOM lines, routing, notes, every cross-reference to
      // or from it, and its QC standards. Lines of other assemblies that use
      // the part stay.
      .remove = {.statements = {"Delete From PARTS Where PartNo='{0}'", "Delete From ASSMBOM Where ASSMNO='{0}'",
                                "Delete From PROUTES Where PartNo='{0}'", "Delete From PARTSNOTE Where PartNo='{0}'",
                                "Delete From PARTREF Where PartNo='{0}' OR REFNO='{0}'",
                                "Delete From PARTQCNOTE Where PartNo='{0}'"}},
  };
  return def;
}

void CParts::Describe(ClassBuilder<CParts>& b) {
  b.name("CParts");
  contract::DescribeContract(b);
  // (cPartNO, colFieldName, colFieldValue)
  b.method("Read", [](CParts& o, Args& a) { return o.Read({a[0]}, a[1], a[2]); });
  // (cPartNO, cPartType, cOprTag, colFieldName, colFieldValue)
  b.method("Update", [](CParts& o, Args& a) { return o.Update(a[0], a[2], a[3], a[4]); });
  // (cPartNO, cPartType, colFieldName, colFieldValue[, pCopyID])
  b.method("Insert", [](CParts& o, Args& a) { return o.Insert(a[0], a[2], a[3], a.get(4, Variant(""))); });
  // (cTOPartNO, cFromPartNO)
  b.method("ImportBOM", [](CParts& o, Args& a) { return o.Import(PartList::Bom, a[0], a[1]); });
  b.fails_with(Variant(false));
  b.method("ImportPRoute", [](CParts& o, Args& a) { return o.Import(PartList::Routing, a[0], a[1]); });
  b.fails_with(Variant(false));
  b.method("ImportPartNote", [](CParts& o, Args& a) { return o.Import(PartList::Notes, a[0], a[1]); });
  b.fails_with(Variant(false));
  b.method("ImportPartQCStandard", [](CParts& o, Args& a) { return o.Import(PartList::QcStandards, a[0], a[1]); });
  b.fails_with(Variant(false));
  // (cPartNO, cPartType)
  b.method("Delete", [](CParts& o, Args& a) { return o.Delete(a[0]); });
}

Variant CParts::Update(const Variant& part_no, Variant& opr_tag, const Variant& names, const Variant& values) {
  return Trapped([&] {
    // The status words match in any case.
    const std::string word = vb::UCase(KeyText(opr_tag));
    opr_tag = Variant(word);
    InitOnce();
    // The shared rights object may carry another object's connection.
    Rights()->Let("ConnectionString", Variant(connection_string));
    return TableClass::Update({part_no}, names, values, word);
  });
}

Variant CParts::Delete(Variant& part_no) {
  return Trapped([&] {
    part_no = Variant(vb::Trim(KeyText(part_no)));
    const std::vector<Variant> key{part_no};
    Prologue();
    Op op;
    RequireRight(op, Def().program, contract::Right::Delete, Fill(Def().owner, key), Def().owner_cursor);
    OpenIfClosed(op);
    switch (CanChangePart(part_no, op.cn, "DEL")) {
      case Lock::Free:
        break;
      case Lock::Missing:
        // Nothing to delete is a failure the client can tell from the others.
        Message(contract::kMsgNotFound);
        [[fallthrough]];
      case Lock::Locked:
        op.cn->Close();
        throw contract::Refused{};
    }
    InTransaction(op, [&] {
      for (const auto& sql : Def().remove.statements) Execute(op, Fill(sql, key));
    });
    op.cn->Close();
    return kOk;
  });
}

CParts::Lock CParts::CanChangePart(const Variant& part_no, const std::shared_ptr<data::Connection>& cn,
                                   const std::string& opr) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(Fill("Select * From PARTS WHERE PARTS.PARTNO='{0}'", {part_no}), cn, data::adOpenStatic,
           data::adLockReadOnly, data::adCmdUnspecified);
  if (rs->EOF()) {
    rs->Close();
    return Lock::Missing;
  }
  // A Null in either column does not lock.
  auto above_zero = [&](const char* column) {
    const Variant& v = rs->Field(column).Value();
    return !v.IsNull() && v.ToDouble() > 0;
  };
  const bool locked = above_zero("STATUSSN") || (opr == "DEL" && above_zero("VERNO"));
  rs->Close();
  if (!locked) return Lock::Free;
  Message(kMsgPartVerified);
  return Lock::Locked;
}

}  // namespace erp::brisel
