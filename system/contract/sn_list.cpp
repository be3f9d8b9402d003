// The renumbering of SN-ordered lists. Lines move one statement each: up in
// descending SN order, down in ascending order, so that no two lines of an
// owner share a number after any statement; a moved line waits at a parking
// number above every line while the lines between are shifted.
#include "sn_list.h"

#include "erp/data/connection.h"

namespace erp::contract {

SnListDef SnListDef::Standard(const std::string& table, const std::string& key) {
  const std::string range = "Select " + table + ".* FROM " + table + " Where " + table + "." + key + "='{0}' AND " +
                            table + ".SN";
  SnListDef d;
  d.exists = "Select * From " + table + " where " + key + "='{0}' And SN={1:n}";
  d.from_desc = range + ">={1:n}  ORDER BY " + table + ".SN DESC ";
  d.from_asc = range + ">={1:n}  ORDER BY " + table + ".SN ASC ";
  d.above_asc = range + ">{1:n}  ORDER BY " + table + ".SN ASC ";
  d.renumber = "UPDATE " + table + " SET SN={1:n} Where " + key + "='{0}' AND SN={2:n}";
  d.park = "UPDATE " + table + " SET SN={1:n} Where " + key + "='{0}' And SN={2:n}";
  d.at = " Where " + key + "='{0}' And SN={1:n}";
  d.remove = "Delete From " + table + " Where " + key + "='{0}' AND " + table + ".SN={1:n}";
  return d;
}

SnClassDef SnClassDef::Standard(std::string class_name, const std::string& table, const std::string& key,
                                std::string program) {
  SnClassDef d;
  d.class_name = std::move(class_name);
  d.table = table;
  d.program = std::move(program);
  d.read.sql = "Select " + table + ".* FROM " + table + "  Where " + table + "." + key + "='{0}' AND " + table +
           ".SN={1:n}";
  d.owner = "Select ADDBY from " + table + " WHERE " + key + "='{0}' AND " + table + ".SN={1:n}";
  d.column_template = "Select top 1 * From " + table;
  d.list = SnListDef::Standard(table, key);
  return d;
}

Variant SnItem(const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    if (name.IsString() && name.ToString() == "SN") return AsCollection(values)->Item(Variant(i));
  }
  return Variant(int32_t{0});
}

SnList::SnList(const SnListDef& def, BusinessObject& bo, BusinessObject::Op& op) : def_(def), bo_(bo), op_(op) {}

void SnList::Serialize(const std::string& owner) {
  // SQLite gives a transaction the database's write lock at its start, so
  // writers of a list follow one another. On PostgreSQL each would read the
  // lines as they stand and renumber them over the other's: the lock of
  // this list (its renumbering statement and owner key) makes the next
  // writer wait until the first commits, and then see its lines.
  BusinessObject::LockOwner(op_, def_.renumber, owner);
}

void SnList::Run(const std::string& sql) {
  bo_.Execute(op_, sql);
}

bool SnList::Occupied(const std::string& owner, int64_t sn) {
  const std::string sql = Fill(def_.exists, {Variant(owner), Variant(sn)});
  auto& rs = bo_.Query(op_, sql);
  const bool found = !rs.EOF();
  rs.Close();
  return found;
}

std::vector<int64_t> SnList::Lines(const std::string& sql) {
  auto& rs = bo_.Query(op_, sql);
  std::vector<int64_t> sns;
  if (!rs.EOF()) {
    auto& field = rs.Field("SN");
    for (; !rs.EOF(); rs.MoveNext()) sns.push_back(static_cast<int64_t>(field.Value().ToDouble()));
  }
  rs.Close();
  return sns;
}

std::string SnList::Renumber(const std::string& owner, int64_t to, int64_t from) const {
  return Fill(def_.renumber, {Variant(owner), Variant(to), Variant(from)});
}

void SnList::InsertWithShift(const std::string& owner, int64_t sn, const std::string& insert_sql) {
  // The look at the SN runs under the write lock with the insert: a writer
  // that found the SN free before taking it could meet another writer's new
  // line there when its own insert ran.
  bo_.InTransaction(op_, [&] {
    Serialize(owner);
    if (Occupied(owner, sn))
      for (int64_t line : Lines(Fill(def_.from_desc, {Variant(owner), Variant(sn)})))
        Run(Renumber(owner, line + 1, line));
    Run(insert_sql);
  });
}

void SnList::UpdateWithMove(const std::string& owner, int64_t old_sn, int64_t new_sn, const std::string& update_sql,
                            bool move) {
  auto write_at = [&](int64_t sn) { Run(update_sql + Fill(def_.at, {Variant(owner), Variant(sn)})); };
  bo_.InTransaction(op_, [&] {
    Serialize(owner);
    if (!move || new_sn == old_sn || new_sn == 0) {
      write_at(old_sn);
      return;
    }
    const bool down = new_sn < old_sn;
    // Read once, before the parking: the moved line is among the rows with
    // its old SN.
    const std::vector<int64_t> lines =
        Lines(Fill(down ? def_.from_desc : def_.from_asc, {Variant(owner), Variant(down ? new_sn : old_sn)}));
    if (lines.empty()) return;
    const int64_t parking = (down ? lines.front() : lines.back()) + 10;
    Run(Fill(def_.park, {Variant(owner), Variant(parking), Variant(old_sn)}));
    for (int64_t line : lines) {
      if (down && (line < old_sn || (def_.move_down_through_old && line == old_sn)))
        Run(Renumber(owner, line + 1, line));
      else if (!down && line <= new_sn)
        Run(Renumber(owner, line - 1, line));
    }
    write_at(parking);
  });
}

void SnList::DeleteWithCloseUp(const std::string& owner, int64_t sn, bool rollback) {
  bo_.InTransaction(
      op_,
      [&] {
        Serialize(owner);
        if (!Occupied(owner, sn)) return;
        Run(Fill(def_.remove, {Variant(owner), Variant(sn)}));
        for (int64_t line : Lines(Fill(def_.above_asc, {Variant(owner), Variant(sn)})))
          Run(Renumber(owner, line - 1, line));
      },
      rollback);
}

}  // namespace erp::contract
