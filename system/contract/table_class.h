// A business class that keeps one table, declared by its facts: the table's
// (table, keys, program code, owner query), then what each of Read, Update,
// Insert and Delete takes. The four operations follow the contract; a class
// adds only the steps that are its own through the hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "business_object.h"
#include "date_literal.h"
#include "value_statements.h"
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

// Who writes the UPDATE and INSERT statements from the client's columns.
enum class Statements {
  RightsBuilders,  // the rights object's builders (GetUpdateSQL, GetInsertSQL)
  // The contract itself, by each value's own type (value_statements.h):
  // Insert opens the column template too, after its existence query.
  ByValueType,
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

struct ReadFacts {
  std::string sql;
  ReadInto into = ReadInto::Given;
  // The argument position of each key, -1 for a key that Read does not
  // take; empty: the keys in order.
  std::vector<int> key_args;
  // Taken in the place of a date key's value that is no date.
  std::string date_fallback;
};

struct UpdateFacts {
  std::string column_template;
  std::string where;          // appended to the UPDATE statement
  std::string owner;          // the owner query when it differs from the table's
  bool status_words = false;  // Update takes strOprTag after the collections
  // The statement and the AfterUpdate step run in one transaction,
  // committed after both; a failure leaves it uncommitted.
  bool in_transaction = false;
};

struct InsertFacts {
  std::vector<InsertRequirement> required;  // tested in order before the existence query
  std::string exists;                       // the existence query, also the column template
  InsertRefusal refusal = InsertRefusal::Message;
  // The date keys are read right after the prologue, before the count
  // check and the rights test (else after the rights test).
  bool dates_first = false;
  // The INSERT runs in a transaction committed right after it; a failure
  // leaves it uncommitted, to end with the connection.
  bool in_transaction = false;
};

struct DeleteFacts {
  std::string owner;                    // the owner query when it differs from the table's
  std::vector<size_t> trim;             // keys trimmed first (when they are texts)
  std::vector<UseTest> use_tests;       // a row found refuses the Delete, in order
  std::vector<std::string> statements;  // in order
  DeleteTrap trap = DeleteTrap::Rollback;
};

// The statements are fragments with "{0}", "{1}" ... standing for the keys
// (see Fill): "Select * From CURRENCYS Where CURRENCYNM='{0}'"; "{3:d}"
// stands for key 3 as a date literal of the object's database kind. The
// table's facts come first, then what each operation takes.
struct TableDef {
  std::string class_name;
  std::string table;              // the name handed to the statement builders
  std::string program;            // program code of the rights check
  // The key whose value is the program code of the rights check (a
  // transaction type the caller passes); -1: `program`.
  int program_key = -1;
  std::vector<std::string> keys;  // key parameters, in interface order
  // Keys that are dates ({k:d}): read as dates right after the prologue (in
  // Insert after its rights test unless `insert.dates_first`), so that a
  // value that is no date fails with 13 before any statement.
  std::vector<size_t> date_keys;
  // Keys that are Long parameters: each enters the statements as the whole
  // number it holds (2.5 is 2, as VB rounds), and a value that no Long holds
  // fails the call before anything else, the prologue included.
  std::vector<size_t> long_keys;
  // Keys that Read and Delete hand back to the caller's variables as they
  // used them: the fallback date, a trimmed key.
  std::vector<size_t> keys_handed_back;
  std::string owner;              // owner query of Update and Delete; empty: no owner alternative
  int owner_cursor = data::adOpenForwardOnly;
  bool empty_database_kind = false;
  Statements statements = Statements::RightsBuilders;

  ReadFacts read;
  UpdateFacts update;
  InsertFacts insert;
  DeleteFacts remove;
};

// How the one-key builders spell the key column in Read, Update's WHERE and
// Insert's existence query ("[K]='{0}'"); the owner query and the DELETE
// name it plainly.
enum class KeyName { Plain, Bracketed };

// The facts of a table kept by one text key, with the statements most such
// classes use; a class changes the few that differ:
//   Read    "Select * From T Where K='{0}'"
//   owner   "Select ADDBY from T WHERE K='{0}'"
//   column template "Select top 1 * From T", Update's " Where K='{0}'"
//   Insert's existence query "Select * From T where K='{0}'"
//   Delete  "Delete From T Where K='{0}'"
TableDef OneKeyTable(std::string class_name, std::string table, std::string key_column, std::string key_param,
                     std::string program, KeyName spelled = KeyName::Plain);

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
      const auto& at = T::Def().read.key_args;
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
      return o.Update(Keys(a, k), a[k], a[k + 1],
                      T::Def().update.status_words ? a.get(k + 2, Variant("")).ToString() : "");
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
    const ReadFacts& r = T::Def().read;
    std::vector<Variant> keys = client_keys;
    Variant failed;
    if (!LongKeys(keys, failed)) return failed;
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
        if (r.into == ReadInto::New) {
          names = Variant(Collection::New());
          values = Variant(Collection::New());
        }
      } else {
        const bool into_new = r.into != ReadInto::Given;
        Variant n = into_new ? Variant(Collection::New()) : names;
        Variant v = into_new ? Variant(Collection::New()) : values;
        AppendFirstRow(rs, n, v);
        if (into_new) {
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
    const UpdateFacts& u = d.update;
    std::vector<Variant> keys = client_keys;
    Variant failed;
    if (!LongKeys(keys, failed)) return failed;
    return this->Trapped([&] {
      Prologue();
      ReadDateKeys(keys, false);
      CountCheck(names, values);
      Op op;
      RequireRight(op, Program(keys), u.status_words ? RightOfStatusWord(status_word) : Right::Update,
                   Fill(u.owner.empty() ? d.owner : u.owner, keys), d.owner_cursor);
      OpenIfClosed(op);
      static_cast<T*>(this)->BeforeUpdateTemplate(op, keys, names, values);
      Query(op, Fill(u.column_template, keys));
      std::string sql = UpdateStatement(op, names, values) + Fill(u.where, keys);
      auto more = static_cast<T*>(this)->AlsoWritten(keys, names, values, false);
      auto after = [&] { static_cast<T*>(this)->AfterUpdate(op, keys, status_word); };
      Write(op, sql, more, u.in_transaction ? std::function<void()>(after) : nullptr, u.in_transaction);
      if (!u.in_transaction) after();
      op.cn->Close();
      return kOk;
    });
  }

  // Insert's steps. `also` writes further rows that stand or fall with the
  // new one (a tree link, copied rights): it runs after the INSERT, in one
  // transaction with it that an error rolls back.
  Variant Insert(const std::vector<Variant>& client_keys, const Variant& names, const Variant& values,
                 const std::function<void(Op&)>& also = {}) {
    const TableDef& d = T::Def();
    const InsertFacts& in = d.insert;
    std::vector<Variant> keys = client_keys;
    Variant failed;
    if (!LongKeys(keys, failed)) return failed;
    return this->Trapped([&] {
      Prologue();
      if (in.dates_first) ReadDateKeys(keys, false);
      CountCheck(names, values);
      Op op;
      RequireInsertRight(op, in.refusal, Program(keys));
      if (!in.dates_first) ReadDateKeys(keys, false);
      OpenIfClosed(op);
      for (const auto& need : in.required) {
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
      auto& rs = Query(op, Fill(in.exists, keys));
      if (!rs.EOF()) {
        Message(kMsgExists);
        rs.Close();
        op.cn->Close();
        return kFailed;
      }
      std::string sql = InsertStatement(op, keys, names, values);
      auto more = static_cast<T*>(this)->AlsoWritten(keys, names, values, true);
      Write(op, sql, also ? also : more, nullptr, in.in_transaction, /*rollback=*/static_cast<bool>(also));
      op.cn->Close();
      return kOk;
    });
  }

  // `used`, when given, receives the keys as Delete used them.
  Variant Delete(std::vector<Variant> keys, std::vector<Variant>* used = nullptr) {
    const TableDef& d = T::Def();
    const DeleteFacts& del = d.remove;
    Variant failed;
    if (!LongKeys(keys, failed)) return failed;
    for (size_t i : del.trim)
      if (i < keys.size() && keys[i].IsString()) keys[i] = Variant(vb::Trim(keys[i].ToString()));
    if (used) *used = keys;
    Op op;
    auto checks = [&] {
      Prologue();
      ReadDateKeys(keys, false);
      RequireRight(op, Program(keys), Right::Delete, Fill(del.owner.empty() ? d.owner : del.owner, keys),
                   d.owner_cursor);
    };
    auto body = [&] {
      OpenIfClosed(op);
      for (auto& use : del.use_tests) {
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
      if (del.trap == DeleteTrap::NoTransaction) run();
      else InTransaction(op, run, del.trap != DeleteTrap::NoRollback);
      op.cn->Close();
      return kOk;
    };
    if (del.trap == DeleteTrap::LateRollback) {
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
  const std::vector<std::string>& DeleteStatements(const std::vector<Variant>&) const {
    return T::Def().remove.statements;
  }

  // Hook: runs after an Update's statement, on its connection.
  void AfterUpdate(Op&, const std::vector<Variant>&, const std::string&) {}

  // Hooks: a check of Update between the rights test and the column
  // template, and of Insert before its existence query, on the open
  // connection; each ends the operation by Refuse (after closing what it
  // opened) or by raising an error.
  void BeforeUpdateTemplate(Op&, const std::vector<Variant>&, const Variant&, const Variant&) {}
  void BeforeInsertExists(Op&, const std::vector<Variant>&, const Variant&, const Variant&) {}

  // Hook: Read's query for the keys.
  std::string ReadSql(const std::vector<Variant>& keys) { return Fill(T::Def().read.sql, keys); }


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
    const std::string& fallback = d.read.date_fallback;
    for (size_t i : d.date_keys) {
      if (i >= keys.size()) continue;
      if (read && !fallback.empty() && !vb::IsDate(keys[i])) keys[i] = Variant(fallback);
      DateLiteral(keys[i], system_database);
    }
  }

 private:
  static std::vector<Variant> Keys(Args& a, size_t k) {
    std::vector<Variant> keys;
    for (size_t i = 0; i < k; ++i) keys.push_back(a[i]);
    return keys;
  }

  // Converts the Long keys before anything else: false, with `failed` the
  // trapped result, when a value no Long holds.
  bool LongKeys(std::vector<Variant>& keys, Variant& failed) {
    const TableDef& d = T::Def();
    if (d.long_keys.empty()) return true;
    bool done = false;
    failed = this->Trapped([&] {
      for (size_t i : d.long_keys) keys.at(i) = Variant(keys.at(i).ToLong());
      done = true;
      return kOk;
    });
    return done;
  }

  // The statements built from the client's columns, with the column
  // template open on the operation's recordset (Update) or to be opened
  // (Insert by value type; else its existence query serves).
  std::string UpdateStatement(Op& op, const Variant& names, const Variant& values) {
    const TableDef& d = T::Def();
    if (d.statements == Statements::RightsBuilders) return BuildUpdate(op, d.table, names, values);
    const auto columns = ClientColumns(names, *op.rs);
    op.rs->Close();
    return UpdateByValueType(d.table, columns, values, system_database);
  }
  std::string InsertStatement(Op& op, const std::vector<Variant>& keys, const Variant& names, const Variant& values) {
    const TableDef& d = T::Def();
    if (d.statements == Statements::RightsBuilders) return BuildInsert(op, d.table, names, values);
    op.rs->Close();
    const auto columns = ClientColumns(names, Query(op, Fill(d.update.column_template, keys)));
    op.rs->Close();
    return InsertByValueType(d.table, columns, values, system_database);
  }

  // The writes of Update and Insert: the statement, then `more` and
  // `inside` (steps that stand or fall with it), in one transaction when
  // there are such steps or the operation asks for one; without `rollback`
  // a failure leaves the transaction to end with the connection.
  void Write(Op& op, const std::string& sql, const std::function<void(Op&)>& more,
             const std::function<void()>& inside, bool in_transaction, bool rollback = false) {
    auto steps = [&] {
      Execute(op, sql);
      if (more) more(op);
      if (inside) inside();
    };
    if (more || inside || in_transaction) InTransaction(op, steps, rollback);
    else steps();
  }

  void RequireInsertRight(Op& op, InsertRefusal refusal, const std::string& program) {
    switch (refusal) {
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
