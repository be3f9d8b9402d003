// The unit conversion rates of a part (table URATEEX): read, insert, update
// (an update of a missing rate inserts it) and delete, by part, unit and
// engineering unit.
#include "assmbom.h"
#include "erp/vb.h"

namespace erp::brisel {

using contract::Fill;
using contract::kFailed;
using contract::kOk;

namespace {

const char* const kProgram = "ENG016URATE";
// The leading space lets a query head end in a bare Where. The keys fill the placeholders by
// position: P1, PCS, BOX give PARTNO='P1' AND UNITNM='PCS' AND ENGUNITNM='BOX'.
const char* const kRow = " PARTNO='{0}' AND UNITNM='{1}' AND ENGUNITNM='{2}'";

std::string RowQuery(const char* head, const std::vector<Variant>& keys) { return Fill(head + std::string(kRow), keys); }

std::vector<Variant> Keys3(Args& a) { return {a[0], a[1], a[2]}; }

}  // namespace

void CASSMBOM::DescribeUnitRates(ClassBuilder<CASSMBOM>& b) {
  b.method("URateRead", [](CASSMBOM& o, Args& a) { return o.URateRead(Keys3(a), a[3], a[4]); });
  b.method("URateInsert", [](CASSMBOM& o, Args& a) { return o.URateInsert(Keys3(a), a[3], a[4]); });
  b.method("URATEUpdate", [](CASSMBOM& o, Args& a) { return o.URATEUpdate(Keys3(a), a[3], a[4]); });
  // Passes a[0] itself, not a copy as Keys3 makes, so that the trimmed part number reaches the
  // argument.
  b.method("URateDelete", [](CASSMBOM& o, Args& a) { return o.URateDelete(a[0], a[1], a[2]); });
  b.fails_with(Variant(int16_t{0}));
}

Variant CASSMBOM::URateRead(const std::vector<Variant>& keys, Variant& names, Variant& values) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, RowQuery("Select * From URATEEX Where", keys));
    if (rs.EOF()) {
      // A missing rate leaves names and values untouched and still ends in kOk; only the message
      // tells it apart.
      Message(contract::kMsgNotFound);
    } else {
      rs.MoveLast();
      rs.MoveFirst();
      auto n = AsCollection(names);
      auto v = AsCollection(values);
      for (int i = 0; i < rs.FieldCount(); ++i) {
        n->Add(Variant(rs.Field(i).Name()));
        v->Add(rs.Field(i).Value());
      }
    }
    rs.Close();
    op.cn->Close();
    return kOk;
  });
}

Variant CASSMBOM::URateInsert(const std::vector<Variant>& keys, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    RequireRight(op, kProgram, contract::Right::Insert);
    OpenIfClosed(op);
    auto& rs = Query(op, RowQuery("Select * From URATEEX where ", keys));
    if (!rs.EOF()) {
      rs.Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    // The keys served only the lookup above. The row is built from names and values alone, so
    // these must hold the three key columns too.
    Execute(op, BuildInsert(op, "URATEEX", names, values));
    op.cn->Close();
    return kOk;
  });
}

Variant CASSMBOM::URATEUpdate(const std::vector<Variant>& keys, const Variant& names, const Variant& values) {
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    RequireRight(op, kProgram, contract::Right::Update, RowQuery("Select ADDBY from URATEEX WHERE", keys));
    OpenIfClosed(op);
    auto& rs = Query(op, RowQuery("Select * From URATEEX where ", keys));
    if (!rs.EOF()) {
      // The row itself serves as the column template.
      std::string sql = BuildUpdate(op, "URATEEX", names, values);
      // BuildUpdate is given no keys, so this condition is what confines the change to the one
      // rate.
      Execute(op, sql + Fill(" Where PartNO='{0}' And UNITNM='{1}' AND ENGUNITNM='{2}'", keys));
      op.cn->Close();
      return kOk;
    }
    // A missing rate is inserted: the editor and the edit time given become
    // the adder and the time added as well, in the caller's collections.
    auto n = AsCollection(names);
    auto v = AsCollection(values);
    // The count is taken before the loop appends, so only the caller's own entries are examined.
    // With PARTNO, EDITBY, EDITDT given, i=2 appends ADDBY as item 4 and i=3 appends ADDDT as item
    // 5, each with its value at the same position.
    const int32_t given = n->Count();
    for (int32_t i = 1; i <= given; ++i) {
      const Variant& name = n->Item(Variant(i));
      if (!name.IsString()) continue;
      const char* added = name.ToString() == "EDITBY" ? "ADDBY" : name.ToString() == "EDITDT" ? "ADDDT" : nullptr;
      if (!added) continue;
      n->Add(Variant(added));
      v->Add(v->Item(Variant(i)));
    }
    // URateInsert works with an Op of its own and repeats the lookup. It also requires the Insert
    // right, so updating a missing rate takes that right besides Update.
    const bool inserted = URateInsert(keys, names, values).ToDouble() > 0;
    rs.Close();
    op.cn->Close();
    return inserted ? kOk : kFailed;
  });
}

Variant CASSMBOM::URateDelete(Variant& part, const Variant& unit, const Variant& eng_unit) {
  return Trapped(
      [&] {
        // Trimmed before the keys are built, so the right check and the delete use the trimmed
        // number; a Null becomes the empty text. The caller's variable stays changed even if a
        // later step fails.
        part = Variant(vb::Trim(part.IsNull() ? std::string() : part.ToString()));
        const std::vector<Variant> keys{part, unit, eng_unit};
        Prologue();
        Op op;
        RequireRight(op, kProgram, contract::Right::Delete, RowQuery("Select ADDBY from URATEEX WHERE", keys));
        OpenIfClosed(op);
        InTransaction(op, [&] { Execute(op, RowQuery("Delete From URATEEX Where ", keys)); });
        op.cn->Close();
        // Returned without looking at how many rows the delete matched; a trapped error gives 0
        // instead.
        return Variant(int16_t{100});
      },
      Variant(int16_t{0}));
}

}  // namespace erp::brisel
