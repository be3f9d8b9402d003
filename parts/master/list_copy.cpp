// The rows the part master copies from one part into another, and the
// statements that write them. The value list of each row is built from
// column positions looked up once per list; texts enter as literals with
// their quotes doubled (Null as ''), numbers in their plain form, the time
// stamps in the object's database kind.
#include "list_copy.h"

#include <cstdio>

#include "erp/object.h"
#include "erp/vb.h"

namespace erp::brisel {
namespace {

// Positions of named columns in a source recordset, and the literals of
// the current row's values.
class Columns {
 public:
  Columns(data::Recordset& rs, std::initializer_list<const char*> names) : rs_(rs), names_(names) {
    for (const char* name : names) {
      int found = -1;
      for (int i = 0; i < rs.FieldCount() && found < 0; ++i)
        if (vb::IEquals(rs.Field(i).Name(), name)) found = i;
      if (found < 0) rs.Field(name);  // raises "not found" for the column
      index_.push_back(found);
    }
  }
  const Variant& Value(size_t i) const { return rs_.Field(index_[i]).Value(); }
  std::string Text(size_t i) const {
    const Variant& v = Value(i);
    return v.IsNull() || v.IsEmpty() ? "''" : vb::Quote(v.ToString());
  }
  // A Null number cannot be written: the row, and with it the copy, fails.
  std::string Number(size_t i) const {
    const Variant& v = Value(i);
    if (v.IsNull()) Raise(kErrInvalidNull, ErrorText(kErrInvalidNull) + " in column " + names_[i]);
    return vb::FormatDouble(v.ToDouble());
  }
  std::string NumberOrZero(size_t i) const { return Value(i).IsNull() ? "0" : Number(i); }

 private:
  data::Recordset& rs_;
  std::vector<const char*> names_;
  std::vector<int> index_;
};

const char* TableOf(PartList list) {
  switch (list) {
    case PartList::Bom: return "ASSMBOM";
    case PartList::Routing: return "PROUTES";
    case PartList::Notes: return "PARTSNOTE";
    case PartList::QcStandards: return "PARTQCNOTE";
  }
  return "";
}

}  // namespace

std::string SourceQuery(PartList list, const Variant& to_part, const Variant& from_part, bool by_sn) {
  const std::string table = TableOf(list);
  if (list == PartList::Bom)
    return contract::Fill("SELECT * FROM ASSMBOM WHERE ASSMNO='{1}'"
                          " AND (PARTNO NOT IN(SELECT PARTNO FROM ASSMBOM WHERE ASSMNO='{0}'))",
                          {to_part, from_part});
  std::string sql = "SELECT * FROM " + table + " WHERE PARTNO='{1}'";
  if (by_sn) sql += " AND (SN NOT IN(SELECT SN FROM " + table + " WHERE PARTNO='{0}'))";
  return contract::Fill(sql, {to_part, from_part});
}

ListCopy::ListCopy(contract::BusinessObject& owner, std::shared_ptr<data::Connection> cn, std::string target,
                   const std::string& adder)
    : owner_(owner), cn_(cn), target_(vb::Quote(target)), adder_(vb::Quote(adder)), nesting_(cn, target) {}

void ListCopy::Rows(PartList list, data::Recordset& source) {
  switch (list) {
    case PartList::Bom: return BomLines(source);
    case PartList::Routing: return RouteSteps(source);
    case PartList::Notes:
    case PartList::QcStandards: return Notes(TableOf(list), source);
  }
}

std::string ListCopy::Now() const {
  const vb::DateParts t = vb::SplitDate(vb::Now());
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const char* quote = owner_.system_database == "MSACCESS" ? "#" : "'";
  return quote + std::string(text) + quote;
}

std::string ListCopy::DrawRouteNo() {
  ObjectPtr services = owner_.Services();
  const Date today = vb::Today();
  Args a{Variant("PROUTES"), Variant("ROUTENO"), Variant(""), Variant(static_cast<int16_t>(vb::Year(today))),
         Variant(static_cast<int16_t>(vb::Month(today)))};
  if (services->Call("GetTableKeyID", a).ToDouble() > 0) return a.values[2].ToString();
  // The key numbering's failure, whatever its number.
  owner_.err.Set(services->Get("ErrNumber").ToDouble(), services->Get("ErrDescription").ToString());
  throw contract::Refused{};
}

void ListCopy::Run(const std::string& sql) { cn_->Execute(sql); }

void ListCopy::BomLines(data::Recordset& source) {
  const Columns c(source, {"PARTNO", "RPLSTATUS", "ENGQTY", "WSRATE", "ENGUNIT", "CHOICE", "URATE", "NOTES"});
  // Every line is checked before the first is written: one that would nest
  // fails the copy.
  std::vector<std::string> components;
  for (; !source.EOF(); source.MoveNext()) {
    const Variant& component = c.Value(0);
    components.push_back(component.IsNull() ? std::string() : component.ToString());
  }
  if (components.empty()) return;
  if (nesting_.AnyWouldNest(components)) owner_.Refuse(kMsgNested);
  for (source.MoveFirst(); !source.EOF(); source.MoveNext()) {
    std::string sql =
        "INSERT INTO ASSMBOM(ASSMNO,PARTNO,RPLSTATUS,ENGQTY,WSRATE,ENGUNIT,CHOICE,URATE,NOTES,ADDBY,ADDDT,EDITBY,"
        "EDITDT) VALUES(";
    sql += target_ + ',' + c.Text(0) + ',' + c.Text(1) + ',' + c.Number(2) + ',' + c.Number(3) + ',' + c.Text(4) +
           ',' + c.Text(5) + ',' + c.Number(6) + ',' + c.Text(7) + ',' + adder_ + ',' + Now() + ',' + adder_ + ',' +
           Now() + ')';
    Run(sql);
  }
}

void ListCopy::RouteSteps(data::Recordset& source) {
  const Columns c(source, {"SN", "ROUTENM", "UQTY", "UPRICEP", "FOUTLAY", "NOTES"});
  for (; !source.EOF(); source.MoveNext()) {
    // The values are read before the key is drawn: a row that cannot be
    // written uses up no route number.
    const std::string values_after_key = ',' + c.Text(1) + ',' + c.Number(2) + ',' + c.Number(3) + ',' +
                                         c.NumberOrZero(4) + ',' + c.Text(5) + ',' + adder_ + ',';
    const std::string sn = c.Number(0);
    const std::string route_no = vb::Quote(DrawRouteNo());
    std::string sql =
        "INSERT INTO PROUTES(PARTNO,SN,ROUTENO,ROUTENM,UQTY,UPRICEP,FOUTLAY,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(";
    sql += target_ + ',' + sn + ',' + route_no + values_after_key + Now() + ',' + adder_ + ',' + Now() + ')';
    Run(sql);
  }
}

void ListCopy::Notes(const char* table, data::Recordset& source) {
  const Columns c(source, {"SN", "NOTES"});
  const std::string head = std::string("INSERT INTO ") + table + "(PARTNO,SN,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(";
  for (; !source.EOF(); source.MoveNext()) {
    Run(head + target_ + ',' + c.Number(0) + ',' + c.Text(1) + ',' + adder_ + ',' + Now() + ',' + adder_ + ',' +
        Now() + ')');
  }
}

}  // namespace erp::brisel
