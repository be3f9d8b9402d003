// A business class that keeps one table, declared by its facts: table,
// keys, program code, statements and options. Read, Update, Insert and
// Delete follow the contract; a class adds only the steps that are its own
// through the hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "business_object.h"
#include "date_literal.h"
#include "erp/vb.h"

namespace erp::contract {

// How Delete traps errors around its transaction.
enum class DeleteTrap {
  Rollback,       // rollback trap armed just before the transaction
  LateRollback,   // the rollback trap armed after the rights test; earlier errors end in the call's trap
  NoRollback,     // the uncommitted transaction ends with the released connection
  NoTransaction,  // statements run one by one
};

// What a refused Insert reports.
enum class InsertRefusal {
  Message,          // message 10000016
  CopyRights,       // the rights object's number and text, whatever they are
  CopyRightsOr16,   // the rights object's number and text, 10000016 when its number is 0
};

struct UseTest {
  std::string sql;                 // a row found refuses the Delete
  int32_t message = kMsgInUse;
};

// A row that must exist before an Insert writes (the order line of a
// schedule line, the part of a transaction line): no row reports `number`
// with the text of catalog message `text_of` (0: of `number` itself).
struct InsertRequirement {
  std::string sql;
  int32_t number = 0;
  int32_t text_of = 0;
};

// The statements are fragments with "{0}", "{1}" ... standing for the keys
// (see Fill): "Select * From CURRENCYS Where CURRENCYNM='{0}'"; "{3:d}"
// stands for key 3 as a date literal of the object's database kind.
struct TableDef {
  std::string class_name;
  std::string table;                 // the name handed to the statement builders
  std::string program;               // program code of the rights check
  std::vector<std::string> keys;     // key parameters, in interface order
  std::string read;
  std::string owner;                 // owner query; empty: no owner alternative
  std::string column_template;       // Update's column template
  std::string update_where;          // appended to the UPDATE statement
  std::string exists;                // Insert's existence query and column template
  std::vector<UseTest> use_tests;    // Delete's use tests, in order
  std::vector<std::string> deletes;  // Delete's statements, in order

  bool empty_database_kind = false;
  bool status_words = false;         // Update takes strOprTag after the collections
  bool read_into_new = false;        // Read hands back new collections
  bool trim_delete_key = false;      // Delete trims its keys first
  int owner_cursor = data::adOpenForwardOnly;
  InsertRefusal insert_refusal = InsertRefusal::Message;
  DeleteTrap delete_trap = DeleteTrap::Rollback;

  // Delete's owner query when it differs from Update's; empty: `owner`.
  std::string delete_owner;
  // The key whose value is the program code of the rights check (a
  // transaction type the caller passes); -1: `program`.
  int program_key = -1;
  // Keys that are dates ({k:d}): read as dates right after the prologue (in
  // Insert after its rights test), so that a value that is no date fails
  // with 13 before any statement. Read takes `read_date_fallback` in the
  // place of such a value when it is set.
  std::vector<size_t> date_keys;
  std::string read_date_fallback;
  // Insert reads the date keys right after its prologue instead, before the
  // count check and the rights test.
  bool insert_dates_first = false;
  // Delete trims these keys first (trim_delete_key trims every text key).
  std::vector<size_t> trim_delete_keys;
  // Keys that Read and Delete hand back to the caller's variables as they
  // used them: the fallback date, a trimmed key.
  std::vector<size_t> keys_handed_back;
  // Read hands back new collections on a miss too (two empty ones).
  bool read_into_new_on_miss = false;
  // Rows Insert requires, tested in order before its existence query.
  std::vector<InsertRequirement> insert_requires;
  // Read's parameters: the argument position of each key, -1 for a key that
  // Read does not take; empty: the keys in order.
  std::vector<int> read_key_args;
  // Insert runs its INSERT in a transaction committed right after it; a
  // failure leaves it uncommitted, to end with the connection.
  bool insert_in_transaction = false;
  // Update runs its statement and the AfterUpdate step in one transaction,
  // committed after both; a failure leaves it uncommitted.
  bool update_in_transaction = false;
  // Update's owner query when it differs from Delete's (`owner`).
  std::string update_owner;
};

// The facts of a table kept by one text key, with the statements most such
// classes use; a class changes the few that differ:
//   Read    "Select * From T Where K='{0}'"
//   owner   "Select ADDBY from T WHERE K='{0}'"
//   column template "Select top 1 * From T", Update's " Where K='{0}'"
//   Insert's existence query "Select * From T where K='{0}'"
//   Delete  "Delete From T Where K='{0}'"
TableDef OneKeyTable(std::string class_name, std::string table, std::string key_column, std::string key_param,
                     std::string program);

// A master list of one text key (categories, colours, customers, sellers,
// suppliers ...): the one-key table, with Insert's existence query
// "Select top 1 * From T where K='{0}'", Read handing back new collections,
// Delete trimming its key, and a refused Insert copying what the rights
// check left (number and text, 0 and empty when it has a rights row).
TableDef OneKeyList(std::string class_name, const std::string& table, const std::string& key_column,
                    std::string key_param, std::string program);

template <class T>
class TableClass : public Dispatchable<T>, public BusinessObject {
 public:
  TableClass() : BusinessObject(T::Def().empty_database_kind) {}

  // The contract members and the four operations, in interface order.
  static void DescribeTable(ClassBuilder<T>& b) {
    const TableDef& d = T::Def();
    const size_t k = d.keys.size();
    b.name(d.class_name);
    DescribeContract(b);
    b.method("Read", [](T& o, Args& a) {
      const auto& at = T::Def().read_key_args;
      std::vector<Variant> keys;
      size_t taken = 0;
      for (size_t i = 0; i < T::Def().keys.size(); ++i) {
        int pos = at.empty() ? static_cast<int>(i) : at[i];
        keys.push_back(pos < 0 ? Variant("") : a[static_cast<size_t>(pos)]);
        if (pos >= 0) ++taken;
      }
      std::vector<Variant> used;
      Variant r = o.Read(keys, a.ref(taken), a.ref(taken + 1), &used);
      for (size_t i : T::Def().keys_handed_back)
        if (i < used.size() && (at.empty() || at[i] >= 0)) a[at.empty() ? i : static_cast<size_t>(at[i])] = used[i];
      return r;
    });
    b.method("Update", [k](T& o, Args& a) {
      return o.Update(Keys(a, k), a[k], a[k + 1], T::Def().status_words ? a.get(k + 2, Variant("")).ToString() : "");
    });
    b.method("Insert", [k](T& o, Args& a) { return o.Insert(Keys(a, k), a[k], a[k + 1]); });
    b.method("Delete", [k](T& o, Args& a) {
      std::vector<Variant> used;
      Variant r = o.Delete(Keys(a, k), &used);
      for (size_t i : T::Def().keys_handed_back)
        if (i < used.size()) a[i] = used[i];
      return r;
    });
  }

  // `used`, when given, receives the keys as Read used them.
  Variant Read(const std::vector<Variant>& client_keys, Variant& names, Variant& values,
               std::vector<Variant>* used = nullptr) {
    const TableDef& d = T::Def();
    std::vector<Variant> keys = client_keys;
    if (used) *used = keys;
    return this->Trapped([&] {
      Prologue();
      ReadDateKeys(keys, true);
      if (used) *used = keys;
      Op op;
      OpenIfClosed(op);
      auto& rs = Query(op, static_cast<T*>(this)->ReadSql(keys));
      if (rs.EOF()) {
        Message(kMsgNotFound);
        if (d.read_into_new && d.read_into_new_on_miss) {
          names = Variant(Collection::New());
          values = Variant(Collection::New());
        }
      } else {
        Variant n = d.read_into_new ? Variant(Collection::New()) : names;
        Variant v = d.read_into_new ? Variant(Collection::New()) : values;
        AppendFirstRow(rs, n, v);
        if (d.read_into_new) {
          names = n;
          values = v;
        }
      }
      rs.Close();
      op.cn->Close();
      return kOk;
    });
  }

  Variant Update(const std::vector<Variant>& client_keys, const Variant& names, const Variant& values,
                 const std::string& status_word) {
    const TableDef& d = T::Def();
    std::vector<Variant> keys = client_keys;
    return this->Trapped([&] {
      Prologue();
      ReadDateKeys(keys, false);
      CountCheck(names, values);
      Op op;
      RequireRight(op, Program(keys), d.status_words ? RightOfStatusWord(status_word) : Right::Update,
                   Fill(d.update_owner.empty() ? d.owner : d.update_owner, keys), d.owner_cursor);
      OpenIfClosed(op);
      static_cast<T*>(this)->BeforeUpdateTemplate(op, keys, names, values);
      Query(op, Fill(d.column_template, keys));
      std::string sql = BuildUpdate(op, d.table, names, values) + Fill(d.update_where, keys);
      auto more = static_cast<T*>(this)->AlsoWritten(keys, names, values, false);
      auto write = [&] {
        Execute(op, sql);
        if (more) more(op);
      };
      if (d.update_in_transaction) {
        InTransaction(op, [&] {
          write();
          static_cast<T*>(this)->AfterUpdate(op, keys, status_word);
        }, false);
      } else {
        if (more) InTransaction(op, write, false);
        else write();
        static_cast<T*>(this)->AfterUpdate(op, keys, status_word);
      }
      op.cn->Close();
      return kOk;
    });
  }

  // Insert's steps. `also` writes further rows that stand or fall with the
  // new one (a tree link, copied rights): it runs after the INSERT, in one
  // transaction with it.
  Variant Insert(const std::vector<Variant>& client_keys, const Variant& names, const Variant& values,
                 const std::function<void(Op&)>& also = {}) {
    const TableDef& d = T::Def();
    std::vector<Variant> keys = client_keys;
    return this->Trapped([&] {
      Prologue();
      if (d.insert_dates_first) ReadDateKeys(keys, false);
      CountCheck(names, values);
      Op op;
      RequireInsertRight(op, d, Program(keys));
      if (!d.insert_dates_first) ReadDateKeys(keys, false);
      OpenIfClosed(op);
      for (const auto& need : d.insert_requires) {
        auto& found = Query(op, Fill(need.sql, keys));
        const bool missing = found.EOF();
        found.Close();
        if (missing) {
          Message(need.text_of ? need.text_of : need.number);
          err.number = static_cast<float>(need.number);
          op.cn->Close();
          return kFailed;
        }
      }
      static_cast<T*>(this)->BeforeInsertExists(op, keys, names, values);
      auto& rs = Query(op, Fill(d.exists, keys));
      if (!rs.EOF()) {
        Message(kMsgExists);
        rs.Close();
        op.cn->Close();
        return kFailed;
      }
      std::string sql = BuildInsert(op, d.table, names, values);
      auto more = static_cast<T*>(this)->AlsoWritten(keys, names, values, true);
      if (also) {
        InTransaction(op, [&] {
          Execute(op, sql);
          also(op);
        });
      } else if (more) {
        InTransaction(op, [&] {
          Execute(op, sql);
          more(op);
        }, false);
      } else if (d.insert_in_transaction) {
        InTransaction(op, [&] { Execute(op, sql); }, false);
      } else {
        Execute(op, sql);
      }
      op.cn->Close();
      return kOk;
    });
  }

  // `used`, when given, receives the keys as Delete used them.
  Variant Delete(std::vector<Variant> keys, std::vector<Variant>* used = nullptr) {
    const TableDef& d = T::Def();
    if (d.trim_delete_key)
      for (auto& key : keys)
        if (key.IsString()) key = Variant(vb::Trim(key.ToString()));
    for (size_t i : d.trim_delete_keys)
      if (i < keys.size() && keys[i].IsString()) keys[i] = Variant(vb::Trim(keys[i].ToString()));
    if (used) *used = keys;
    Op op;
    auto checks = [&] {
      Prologue();
      ReadDateKeys(keys, false);
      RequireRight(op, Program(keys), Right::Delete, Fill(d.delete_owner.empty() ? d.owner : d.delete_owner, keys),
                   d.owner_cursor);
    };
    auto body = [&] {
      OpenIfClosed(op);
      for (auto& use : d.use_tests) {
        auto& rs = Query(op, Fill(use.sql, keys));
        bool used = !rs.EOF();
        rs.Close();
        if (used) {
          op.cn->Close();
          Refuse(use.message);
        }
      }
      auto run = [&] {
        for (auto& sql : static_cast<T*>(this)->DeleteStatements(keys)) Execute(op, Fill(sql, keys));
      };
      if (d.delete_trap == DeleteTrap::NoTransaction) run();
      else InTransaction(op, run, d.delete_trap != DeleteTrap::NoRollback);
      op.cn->Close();
      return kOk;
    };
    if (d.delete_trap == DeleteTrap::LateRollback) {
      try {
        checks();
      } catch (const Refused&) {
        return kFailed;
      }
      return this->Trapped(body);
    }
    return this->Trapped([&] {
      checks();
      return body();
    });
  }

  // Hook: Delete's statements for these keys, in order (a key word may
  // choose others); by default the declared ones.
  const std::vector<std::string>& DeleteStatements(const std::vector<Variant>&) const { return T::Def().deletes; }

  // Hook: runs after an Update's statement, on its connection.
  void AfterUpdate(Op&, const std::vector<Variant>&, const std::string&) {}

  // Hooks: a check of Update between the rights test and the column
  // template, and of Insert before its existence query, on the open
  // connection; each ends the operation by Refuse (after closing what it
  // opened) or by raising an error.
  void BeforeUpdateTemplate(Op&, const std::vector<Variant>&, const Variant&, const Variant&) {}
  void BeforeInsertExists(Op&, const std::vector<Variant>&, const Variant&, const Variant&) {}

  // Hook: Read's query for the keys.
  std::string ReadSql(const std::vector<Variant>& keys) { return Fill(T::Def().read, keys); }


  // Hook: statements that stand or fall with an Update's or Insert's own
  // statement. Called once that statement is built and before anything is
  // written (so a value it cannot use fails the operation with nothing
  // written); the steps it returns run after the statement, in one
  // transaction without a rollback trap: a failure leaves the transaction
  // to end with the connection. Empty: the statement runs alone.
  std::function<void(Op&)> AlsoWritten(const std::vector<Variant>&, const Variant&, const Variant&, bool /*insert*/) {
    return {};
  }

 protected:
  // The program code of the rights check for these keys.
  std::string Program(const std::vector<Variant>& keys) const {
    const TableDef& d = T::Def();
    if (d.program_key < 0) return d.program;
    const Variant& v = keys.at(static_cast<size_t>(d.program_key));
    return v.IsNull() ? std::string() : v.ToString();
  }

  // Reads the date keys as dates: a value that is no date raises 13, or in
  // a Read becomes the declared fallback date.
  void ReadDateKeys(std::vector<Variant>& keys, bool read) const {
    const TableDef& d = T::Def();
    for (size_t i : d.date_keys) {
      if (i >= keys.size()) continue;
      if (read && !d.read_date_fallback.empty() && !vb::IsDate(keys[i])) keys[i] = Variant(d.read_date_fallback);
      DateLiteral(keys[i], system_database);
    }
  }

 private:
  static std::vector<Variant> Keys(Args& a, size_t k) {
    std::vector<Variant> keys;
    for (size_t i = 0; i < k; ++i) keys.push_back(a[i]);
    return keys;
  }

  void RequireInsertRight(Op& op, const TableDef& d, const std::string& program) {
    switch (d.insert_refusal) {
      case InsertRefusal::Message:
        RequireRight(op, program, Right::Insert);
        return;
      case InsertRefusal::CopyRights:
        RequireRight(op, program, Right::Insert, "", 0, true);
        return;
      case InsertRefusal::CopyRightsOr16:
        try {
          RequireRight(op, program, Right::Insert, "", 0, true);
        } catch (const Refused&) {
          if (err.number == 0) Message(kMsgPowerLimited);
          throw;
        }
        return;
    }
  }
};

}  // namespace erp::contract
