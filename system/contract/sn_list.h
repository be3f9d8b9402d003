// The SN-ordered list: the rows of one owner key (a part, an order) numbered
// by a whole-number line number SN, kept in order by insert with shift,
// update with move and delete with close-up. SnList runs the renumbering
// statements, one per moved line, in the order that keeps (owner, SN) unique
// after every statement; SnListClass is the business class whose Read,
// Update, Insert and Delete keep such a table, with a check of its own
// before Insert and Delete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "business_object.h"
#include "erp/vb.h"
#include "program_choice.h"

namespace erp::contract {

// The statements of one list. "{0}" stands for the owner key (a text
// literal's body), "{1:n}" and "{2:n}" for line numbers (see Fill).
struct SnListDef {
  std::string exists;        // the line at {1}: "Select * From T where K='{0}' And SN={1:n}"
  std::string from_desc;     // the lines from {1} up, highest first
  std::string from_asc;      // the lines from {1} up, lowest first
  std::string above_asc;     // the lines above {1}, lowest first
  std::string renumber;      // line {2} becomes {1}: "UPDATE T SET SN={1:n} Where K='{0}' AND SN={2:n}"
  std::string park;          // the moved line {2} parks at {1}
  std::string at;            // the WHERE clause of a row write at {1}: " Where K='{0}' And SN={1:n}"
  std::string remove;        // deletes line {1}
  // A move to a lower SN also renumbers the line at the old SN (which the
  // parking has emptied, so the statement matches no row).
  bool move_down_through_old = false;

  // The statements of table `table` with owner key column `key`, as the
  // part detail lists write them.
  static SnListDef Standard(const std::string& table, const std::string& key);
};

class SnList {
 public:
  // Works on the operation's open connection and recordset.
  SnList(const SnListDef& def, BusinessObject& bo, BusinessObject::Op& op);

  // Insert with shift: when a line holds `sn`, the lines from `sn` up move
  // up by one and the row is inserted; at a free SN the row is inserted
  // alone. The test of the SN and the writes run in one transaction that an
  // error rolls back (closing the connection), so that writers side by side
  // each get their place.
  void InsertWithShift(const std::string& owner, int64_t sn, const std::string& insert_sql);

  // Update with move, in one transaction that an error rolls back (closing
  // the connection). `update_sql` is the UPDATE statement without its WHERE
  // clause; its SET list carries the new SN. Unless `move` is false, or the
  // new SN is 0 or the old one, the line is parked at the owner's highest SN
  // plus 10, the lines between move by one towards the old SN, and the
  // parked line is written; otherwise the line is written in place.
  void UpdateWithMove(const std::string& owner, int64_t old_sn, int64_t new_sn, const std::string& update_sql,
                      bool move = true);

  // Delete with close-up, in one transaction: when a line holds `sn` it is
  // deleted and the lines above move down by one. With `rollback` an error
  // rolls the transaction back and closes the connection; without it the
  // uncommitted transaction ends with the connection.
  void DeleteWithCloseUp(const std::string& owner, int64_t sn, bool rollback);

 private:
  bool Occupied(const std::string& owner, int64_t sn);
  // Takes the list's lock in the transaction, where concurrent writers of
  // one list must be made to wait (on PostgreSQL).
  void Serialize(const std::string& owner);
  // The SN of every row of a range query, in the query's order.
  std::vector<int64_t> Lines(const std::string& sql);
  void Run(const std::string& sql);
  std::string Renumber(const std::string& owner, int64_t to, int64_t from) const;

  const SnListDef& def_;
  BusinessObject& bo_;
  BusinessObject::Op& op_;
};

// The new SN that an Update's collections carry: the value at the first
// name exactly "SN", or 0 when there is none (the caller converts it).
Variant SnItem(const Variant& names, const Variant& values);

// What the SN-ordered lists' Read, Update and Delete take beyond the
// list's statements (Insert takes nothing more).
struct SnReadFacts {
  std::string sql;  // "{0}" owner, "{1:n}" SN
  ReadInto into = ReadInto::Given;
};

struct SnUpdateFacts {
  // Set: Update's column template is this query, "{0}" the owner and
  // "{1:n}" the new SN: the line that already holds the new SN. The other
  // lines are renumbered only when it has a row; a free SN is simply taken.
  std::string move_template;
};

struct SnDeleteFacts {
  // Delete writes the trimmed owner key back into the caller's variable.
  bool hands_key_back = true;
  // An error inside Delete's transaction rolls it back and closes the
  // connection (else the uncommitted transaction ends with the connection).
  bool rollback = false;
};

// The facts of a business class that keeps an SN-ordered list: the list's
// facts first, then what each operation takes. The defaults keep the part
// detail lists' steps.
struct SnClassDef {
  std::string class_name;
  std::string table;    // the name handed to the statement builders
  std::string program;  // program code of the rights check
  // Set: Update, Insert and Delete take an optional pProgID last, which
  // chooses the program code (and `program` is not used).
  ProgramChoice program_per_call;
  // 16: the SN parameters and Update's "SN" item are 16-bit whole numbers
  // (a value out of range raises 6 before anything is written).
  int sn_bits = 32;
  std::string owner;            // owner query of Update and Delete
  std::string column_template;  // column template of Update and Insert
  bool empty_database_kind = false;
  SnListDef list;

  SnReadFacts read;
  SnUpdateFacts update;
  SnDeleteFacts remove;

  // A class keeping table `table` by owner key column `key`, as the part
  // detail lists do.
  static SnClassDef Standard(std::string class_name, const std::string& table, const std::string& key,
                             std::string program);
};

// A class that keeps an SN-ordered list:
//   class CX : public contract::SnListClass<CX> {
//    public:
//     static const contract::SnClassDef& Def();
//     static void Describe(ClassBuilder<CX>& b) { DescribeList(b); }
//     bool CanChange(Op& op, const std::string& owner);  // optional check of Insert and Delete
//   };
template <class T>
class SnListClass : public Dispatchable<T>, public BusinessObject {
 public:
  SnListClass() : BusinessObject(T::Def().empty_database_kind) {}

  // The contract members and the four operations, in interface order.
  static void DescribeList(ClassBuilder<T>& b) {
    b.name(T::Def().class_name);
    DescribeContract(b);
    b.method("Read", [](T& o, Args& a) { return o.Read(a[0], a[1], a[2], a[3]); });
    b.method("Update", [](T& o, Args& a) { return o.Update(a[0], a[1], a[2], a[3], a.get(4, Variant::Missing())); });
    b.method("Insert", [](T& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3], a.get(4, Variant::Missing())); });
    b.method("Delete", [](T& o, Args& a) { return o.Delete(a[0], a[1], a.get(2, Variant::Missing())); });
  }

  // The program code of a call.
  static std::string Program(const Variant& prog_id) {
    const SnClassDef& d = T::Def();
    return d.program_per_call.chosen_per_call() ? d.program_per_call.Of(prog_id) : d.program;
  }
  // A line number as the list declares it.
  static int32_t Sn(const Variant& v) { return T::Def().sn_bits == 16 ? v.ToInteger() : v.ToLong(); }

  // Appends the line's columns to the caller's collections; no right tested.
  Variant Read(const Variant& owner, const Variant& sn, Variant& names, Variant& values) {
    const SnClassDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      Op op;
      OpenIfClosed(op);
      auto& rs = Query(op, Fill(d.read.sql, {Variant(owner.ToString()), Variant(Sn(sn))}));
      const bool into_new = d.read.into != ReadInto::Given;
      Variant n = into_new ? Variant(Collection::New()) : names;
      Variant v = into_new ? Variant(Collection::New()) : values;
      if (rs.EOF()) Message(kMsgNotFound);
      else AppendFirstRow(rs, n, v);
      rs.Close();
      op.cn->Close();
      if (into_new) {
        names = n;
        values = v;
      }
      return kOk;
    });
  }

  Variant Update(const Variant& owner, const Variant& sn, const Variant& names, const Variant& values,
                 const Variant& prog_id = Variant::Missing()) {
    const SnClassDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      CountCheck(names, values);
      const std::string key = owner.ToString();
      const int32_t old_sn = Sn(sn);
      Op op;
      RequireRight(op, Program(prog_id), Right::Update, Fill(d.owner, {Variant(key), Variant(old_sn)}));
      const int32_t new_sn = Sn(SnItem(names, values));
      OpenIfClosed(op);
      bool move = true;
      if (d.update.move_template.empty()) {
        Query(op, d.column_template);
      } else {
        move = !Query(op, Fill(d.update.move_template, {Variant(key), Variant(new_sn)})).EOF();
      }
      std::string sql = BuildUpdate(op, d.table, names, values);
      SnList(d.list, *this, op).UpdateWithMove(key, old_sn, new_sn, sql, move);
      op.cn->Close();
      return kOk;
    });
  }

  // `check` is a further check of Insert alone, after CanChange, on the
  // open connection (false ends the operation as CanChange does).
  Variant Insert(const Variant& owner, const Variant& sn, const Variant& names, const Variant& values,
                 const Variant& prog_id = Variant::Missing(), const std::function<bool(Op&)>& check = {}) {
    const SnClassDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      CountCheck(names, values);
      const std::string key = owner.ToString();
      const int32_t at = Sn(sn);
      Op op;
      RequireRight(op, Program(prog_id), Right::Insert);
      OpenIfClosed(op);
      if (!static_cast<T*>(this)->CanChange(op, key) || (check && !check(op))) return Unchanged(op);
      Query(op, d.column_template);
      std::string sql = BuildInsert(op, d.table, names, values);
      SnList(d.list, *this, op).InsertWithShift(key, at, sql);
      op.cn->Close();
      return kOk;
    });
  }

  // Trims the owner key (and hands it back unless the list says not to).
  Variant Delete(Variant& owner, const Variant& sn, const Variant& prog_id = Variant::Missing()) {
    const SnClassDef& d = T::Def();
    return this->Trapped([&] {
      const std::string key = vb::Trim(owner.ToString());
      if (d.remove.hands_key_back) owner = Variant(key);
      Prologue();
      const int32_t at = Sn(sn);
      Op op;
      RequireRight(op, Program(prog_id), Right::Delete, Fill(d.owner, {Variant(key), Variant(at)}));
      OpenIfClosed(op);
      if (!static_cast<T*>(this)->CanChange(op, key)) return Unchanged(op);
      SnList(d.list, *this, op).DeleteWithCloseUp(key, at, d.remove.rollback);
      op.cn->Close();
      return kOk;
    });
  }

  // Hook: the check of Insert and Delete on the operation's open
  // connection; false ends the operation with its failure result and the
  // error the check left (10000003 when it left none: the owner's row is
  // missing).
  bool CanChange(Op&, const std::string&) { return true; }

 private:
  // The end of an Insert or Delete that a check refused: the client reads
  // why in ErrNumber, as after every other failure.
  Variant Unchanged(Op& op) {
    op.cn->Close();
    if (!this->err.failed()) this->Message(kMsgNotFound);
    return kFailed;
  }
};

}  // namespace erp::contract
