// The week-year table: Read into a recordset, the statements that Update and
// Insert write from the client's columns, and the guarded Delete.
#include "weekset.h"

#include "contract/date_literal.h"
#include "erp/collection.h"
#include "erp/data/client_text.h"
#include "erp/vb.h"

namespace erp::gantor {

using contract::kFailed;
using contract::kOk;

const contract::TableDef& CPWEEKSET::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CPWEEKSET", "PWEEKSET", "WKYEAR", "cWkYear", "MPTRN11");
    d.owner_cursor = data::adOpenStatic;
    d.exists = "Select * From PWEEKSET where [WKYEAR]='{0}'";
    d.use_tests = {{"Select top 1 * from MOHD WHERE WKYEAR='{0}'", kMsgRecordUsed}};
    d.delete_trap = contract::DeleteTrap::NoTransaction;
    // Trimmed in place, also when the deletion is refused.
    d.trim_delete_key = true;
    d.keys_handed_back = {0};
    d.insert_refusal = contract::InsertRefusal::CopyRights;
    return d;
  }();
  return def;
}

void CPWEEKSET::Describe(ClassBuilder<CPWEEKSET>& b) {
  DescribeTable(b);
  // (cWkYear, rsGet[, bTop])
  b.method("Read", [](CPWEEKSET& o, Args& a) {
    return o.ReadSet(a[0], a[1], a.has(2) && a[2].ToBool());
  });
  // (cWkYear, colFieldName, colFieldValue)
  b.method("Update", [](CPWEEKSET& o, Args& a) { return o.UpdateRow(a[0], a[1], a[2]); });
  b.method("Insert", [](CPWEEKSET& o, Args& a) { return o.InsertRow(a[0], a[1], a[2]); });
}

Variant CPWEEKSET::ReadSet(const Variant& week_year, Variant& rs_get, bool top) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    const std::string sql = top ? "Select TOP 1 * From PWEEKSET  ORDER BY WKYEAR DESC"
                                : Fill("Select * From PWEEKSET Where [WKYEAR]='{0}'", {week_year});
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(Variant(sql), Variant(op.cn), data::adOpenStatic, data::adLockReadOnly, -1);
    if (rs->EOF()) {
      Message(contract::kMsgNotFound);
      rs->Close();
    } else {
      rs->SetActiveConnection(nullptr);
      rs_get = Variant(rs);
    }
    op.cn->Close();
    return kOk;
  });
}

std::string CPWEEKSET::ValueText(const Variant& v, const std::string& database_kind, bool date_column) {
  switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
      return v.ToString();
    default:
      break;
  }
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "''";
  // A text of digits reads as a number first, so it stays a text.
  if (date_column && !vb::IsNumeric(v) && vb::IsDate(v)) return contract::DateLiteral(v, database_kind);
  return vb::Quote(v.ToString());
}

namespace {
struct Column {
  std::string name;
  bool date = false;
};

constexpr const char* kTemplate = "Select top 1 * From PWEEKSET";

bool IsDateType(int32_t type) { return type == data::adDate || type == 133 || type == 134 || type == 135; }

// The client's columns, each checked as a plain column name and looked up
// in the table's column template for its declared type: a text that reads
// as a date is written as a date only into a date column, and a text
// column keeps it exactly as given.
std::vector<Column> Columns(const Variant& names, data::Recordset& columns) {
  std::vector<Column> out;
  auto n = AsCollection(names);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    std::string text = name.IsNull() ? std::string() : name.ToString();
    data::CheckColumnName(text);
    const bool date = IsDateType(columns.Field(text).Type());
    out.push_back({std::move(text), date});
  }
  return out;
}
}  // namespace

Variant CPWEEKSET::UpdateRow(const Variant& week_year, const Variant& names, const Variant& values) {
  const contract::TableDef& d = Def();
  const std::vector<Variant> key{week_year};
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    RequireRight(op, d.program, contract::Right::Update, Fill(d.owner, key), d.owner_cursor);
    OpenIfClosed(op);
    const auto columns = Columns(names, Query(op, kTemplate));
    op.rs->Close();
    auto v = AsCollection(values);
    std::string sql = "Update PWEEKSET Set ";
    for (size_t i = 0; i < columns.size(); ++i) {
      sql += columns[i].name;
      const Variant& value = v->Item(Variant(static_cast<int32_t>(i + 1)));
      sql += value.IsNull() ? "=Null" : "=" + ValueText(value, system_database, columns[i].date);
      sql += i + 1 < columns.size() ? "," : " ";
    }
    Execute(op, sql + Fill(" Where [WKYEAR]='{0}'", key));
    op.cn->Close();
    return kOk;
  });
}

Variant CPWEEKSET::InsertRow(const Variant& week_year, const Variant& names, const Variant& values) {
  const contract::TableDef& d = Def();
  const std::vector<Variant> key{week_year};
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    RequireRight(op, d.program, contract::Right::Insert, "", 0, true);
    OpenIfClosed(op);
    auto& rs = Query(op, Fill(d.exists, key));
    if (!rs.EOF()) {
      Message(contract::kMsgExists);
      rs.Close();
      op.cn->Close();
      return kFailed;
    }
    rs.Close();
    const auto columns = Columns(names, Query(op, kTemplate));
    op.rs->Close();
    auto v = AsCollection(values);
    std::string cols, vals;
    for (size_t i = 0; i < columns.size(); ++i) {
      cols += (i ? "," : "") + columns[i].name;
      vals += (i ? "," : "") +
              ValueText(v->Item(Variant(static_cast<int32_t>(i + 1))), system_database, columns[i].date);
    }
    Execute(op, "Insert Into PWEEKSET (" + cols + ") Values(" + vals + ")");
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::gantor
