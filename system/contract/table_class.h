// A business class that keeps one table, declared by its facts: table,
// keys, program code, statements and options. Read, Update, Insert and
// Delete follow the contract; a class adds only the steps that are its own
// through the hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "business_object.h"
#include "erp/vb.h"

namespace erp::contract {

// How Delete traps errors around its transaction.
enum class DeleteTrap {
  Rollback,       // rollback trap armed just before the transaction
  LateRollback,   // the only trap, armed after the rights test: earlier errors reach the client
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

// The statements are fragments with "{0}", "{1}" ... standing for the keys
// (see Fill): "Select * From CURRENCYS Where CURRENCYNM='{0}'".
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

  // With read_into_new: two new, empty collections also when no row matches.
  bool read_new_when_missing = false;
  // Update's owner query, when it differs from Delete's.
  std::string update_owner;
  // With trim_delete_key: Delete writes the trimmed keys back into the
  // caller's variables first, whatever the outcome.
  bool delete_hands_key_back = false;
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
    b.method("Read", [k](T& o, Args& a) { return o.Read(Keys(a, k), a.ref(k), a.ref(k + 1)); });
    b.method("Update", [k](T& o, Args& a) {
      return o.Update(Keys(a, k), a[k], a[k + 1], T::Def().status_words ? a.get(k + 2, Variant("")).ToString() : "");
    });
    b.method("Insert", [k](T& o, Args& a) { return o.Insert(Keys(a, k), a[k], a[k + 1]); });
    b.method("Delete", [k](T& o, Args& a) {
      if (T::Def().trim_delete_key && T::Def().delete_hands_key_back)
        for (size_t i = 0; i < k; ++i)
          if (a[i].IsString()) a[i] = Variant(vb::Trim(a[i].ToString()));
      return o.Delete(Keys(a, k));
    });
  }

  Variant Read(const std::vector<Variant>& keys, Variant& names, Variant& values) {
    const TableDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      Op op;
      OpenIfClosed(op);
      auto& rs = Query(op, Fill(d.read, keys));
      if (rs.EOF()) {
        Message(kMsgNotFound);
        if (d.read_into_new && d.read_new_when_missing) {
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

  Variant Update(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                 const std::string& status_word) {
    const TableDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      CountCheck(names, values);
      Op op;
      RequireRight(op, d.program, d.status_words ? RightOfStatusWord(status_word) : Right::Update,
                   Fill(d.update_owner.empty() ? d.owner : d.update_owner, keys), d.owner_cursor);
      OpenIfClosed(op);
      Query(op, Fill(d.column_template, keys));
      std::string sql = BuildUpdate(op, d.table, names, values);
      Execute(op, sql + Fill(d.update_where, keys));
      static_cast<T*>(this)->AfterUpdate(op, keys, status_word);
      op.cn->Close();
      return kOk;
    });
  }

  // Insert's steps. `also` writes further rows that stand or fall with the
  // new one (a tree link, copied rights): it runs after the INSERT, in one
  // transaction with it.
  Variant Insert(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                 const std::function<void(Op&)>& also = {}) {
    const TableDef& d = T::Def();
    return this->Trapped([&] {
      Prologue();
      CountCheck(names, values);
      Op op;
      RequireInsertRight(op, d);
      OpenIfClosed(op);
      auto& rs = Query(op, Fill(d.exists, keys));
      if (!rs.EOF()) {
        Message(kMsgExists);
        rs.Close();
        op.cn->Close();
        return kFailed;
      }
      std::string sql = BuildInsert(op, d.table, names, values);
      if (also) {
        InTransaction(op, [&] {
          Execute(op, sql);
          also(op);
        });
      } else {
        Execute(op, sql);
      }
      op.cn->Close();
      return kOk;
    });
  }

  Variant Delete(std::vector<Variant> keys) {
    const TableDef& d = T::Def();
    if (d.trim_delete_key)
      for (auto& key : keys)
        if (key.IsString()) key = Variant(vb::Trim(key.ToString()));
    Op op;
    auto checks = [&] {
      Prologue();
      RequireRight(op, d.program, Right::Delete, Fill(d.owner, keys), d.owner_cursor);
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
        for (auto& sql : d.deletes) Execute(op, Fill(sql, keys));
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

  // Hook: runs after an Update's statement, on its connection.
  void AfterUpdate(Op&, const std::vector<Variant>&, const std::string&) {}

 private:
  static std::vector<Variant> Keys(Args& a, size_t k) {
    std::vector<Variant> keys;
    for (size_t i = 0; i < k; ++i) keys.push_back(a[i]);
    return keys;
  }

  void RequireInsertRight(Op& op, const TableDef& d) {
    switch (d.insert_refusal) {
      case InsertRefusal::Message:
        RequireRight(op, d.program, Right::Insert);
        return;
      case InsertRefusal::CopyRights:
        RequireRight(op, d.program, Right::Insert, "", 0, true);
        return;
      case InsertRefusal::CopyRightsOr16:
        try {
          RequireRight(op, d.program, Right::Insert, "", 0, true);
        } catch (const Refused&) {
          if (err.number == 0) Message(kMsgPowerLimited);
          throw;
        }
        return;
    }
  }
};

}  // namespace erp::contract
