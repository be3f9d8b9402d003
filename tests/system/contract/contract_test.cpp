// The business-object contract as a client meets it: the currency list and a
// table class with status words, driven late-bound by ProgID against real
// databases.
#include <gtest/gtest.h>

#include "business_db.h"
#include "contract/date_literal.h"
#include "contract/table_class.h"
#include "erp/collection.h"
#include "erp/data/trace.h"
#include "erp/registry.h"

using namespace erp;

namespace {

// A document header with status words, as the schedule and order headers
// declare theirs; it keeps its rows in the currency table.
class CStatusDoc : public contract::TableClass<CStatusDoc> {
 public:
  static const contract::TableDef& Def() {
    static const contract::TableDef d{
        .class_name = "CStatusDoc",
        .table = "CURRENCYS",
        .program = "TST001DOC",
        .keys = {"cNo"},
        .owner = "Select ADDBY from CURRENCYS WHERE CURRENCYNM='{0}'",
        .read = {.sql = "Select * From CURRENCYS Where CURRENCYNM='{0}'", .into = contract::ReadInto::NewWhenFound},
        .update = {.column_template = "Select top 1 * From CURRENCYS",
                   .where = " Where CURRENCYNM='{0}'",
                   .status_words = true},
        .insert = {.exists = "Select * From CURRENCYS where CURRENCYNM='{0}'",
                   .refusal = contract::InsertRefusal::CopyRights},
        .remove = {.trim = {0}, .statements = {"Delete From CURRENCYS Where CURRENCYNM='{0}'"}},
    };
    return d;
  }
  static void Describe(ClassBuilder<CStatusDoc>& b) { DescribeTable(b); }
};

// A class whose Delete runs two statements, the second of which fails (its
// table does not exist), under each way of trapping the transaction.
template <contract::DeleteTrap Trap>
class CTwoDeletes : public contract::TableClass<CTwoDeletes<Trap>> {
 public:
  static const contract::TableDef& Def() {
    static const contract::TableDef d = [] {
      auto t = contract::OneKeyTable("CTwoDeletes", "CURRENCYS", "CURRENCYNM", "cNo", "SYS0044");
      t.remove.statements = {"Delete From CURRENCYS Where CURRENCYNM='{0}'", "Delete From NO_SUCH_TABLE Where K='{0}'"};
      t.remove.trap = Trap;
      return t;
    }();
    return d;
  }
  static void Describe(ClassBuilder<CTwoDeletes>& b) { CTwoDeletes::DescribeTable(b); }
};

// A new class of one table and one key is its declaration: the table, the
// key, the program code and the options that differ from the one-key
// statements, nothing more.
class CNewList : public contract::TableClass<CNewList> {
 public:
  static const contract::TableDef& Def() {
    static const contract::TableDef d = [] {
      auto t = contract::OneKeyTable("CNewList", "CURRENCYS", "CURRENCYNM", "cNo", "TST002NEW");
      t.read.into = contract::ReadInto::NewWhenFound;
      t.remove.trim = {0};
      return t;
    }();
    return d;
  }
  static void Describe(ClassBuilder<CNewList>& b) { DescribeTable(b); }
};

class Contract : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"CURRENCYS", "CURATE", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    RegisterClass<CStatusDoc>("Test.CStatusDoc");
  }
};

TEST_P(Contract, ReadAppendsOrReportsNotFound) {
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('O''NEIL', 'u1')");
  auto cur = Make("Kernwal.CCurrency", "u1");
  Args a{Variant("NOPE"), Variant(Names({"X"})), Variant(Values({Variant(1)}))};
  EXPECT_EQ(cur->Call("Read", a).ToSingle(), 100);
  EXPECT_EQ(Err(cur), 10000003);
  EXPECT_EQ(Desc(cur), "Record not found!");
  EXPECT_EQ(AsCollection(a.values[1])->Count(), 1);

  Args b{Variant("O'NEIL"), Variant(Names({"X"})), Variant(Values({Variant(1)}))};
  EXPECT_EQ(cur->Call("Read", b).ToSingle(), 100);
  EXPECT_EQ(Err(cur), 0);
  auto names = AsCollection(b.values[1]);
  auto values = AsCollection(b.values[2]);
  ASSERT_EQ(names->Count(), 6);  // the one item before, then the row's five columns
  EXPECT_EQ(names->Item(Variant(2)).ToString(), "CURRENCYNM");
  EXPECT_EQ(values->Item(Variant(2)).ToString(), "O'NEIL");
  EXPECT_TRUE(values->Item(Variant(4)).IsNull());  // ADDDT
}

TEST_P(Contract, UpdateRightsAndOwnerRule) {
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('A', ' u1')");
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('B', 'U1')");
  Sql("Insert Into CURRENCYS (CURRENCYNM) Values ('C')");
  Grant("H1", "SYS0044", "01000000");  // owner/insert only
  auto cur = Make("Kernwal.CCurrency", "u1");
  struct Case { const char* key; float result; float err; } cases[] = {
      {"A", 100, 0},            // ADDBY with a leading blank: both sides trimmed
      {"B", 0, 10000016},       // differs in case only: refused
      {"C", 100, 0},            // Null ADDBY does not refuse
      {"MISSING", 100, 0},      // no row: allowed, changes nothing
  };
  for (auto& c : cases) {
    Args a{Variant(c.key), Variant(Names({"EDITBY"})), Variant(Values({Variant("x")}))};
    EXPECT_EQ(cur->Call("Update", a).ToSingle(), c.result) << c.key;
    EXPECT_EQ(Err(cur), c.err) << c.key;
  }
  EXPECT_EQ(Scalar("Select EDITBY From CURRENCYS Where CURRENCYNM='A'").ToString(), "x");
  EXPECT_TRUE(Scalar("Select EDITBY From CURRENCYS Where CURRENCYNM='B'").IsNull());
  EXPECT_EQ(Scalar("Select EDITBY From CURRENCYS Where CURRENCYNM='C'").ToString(), "x");

  // Count check comes before anything else.
  Args bad{Variant("A"), Variant(Names({"EDITBY", "ADDBY"})), Variant(Values({Variant("y")}))};
  EXPECT_EQ(cur->Call("Update", bad).ToSingle(), 0);
  EXPECT_EQ(Err(cur), 10000002);
  EXPECT_EQ(Desc(cur), "Fields not match FieldValues!");

  // A user without any rights row.
  auto other = Make("Kernwal.CCurrency", "u2");
  Args a{Variant("A"), Variant(Names({"EDITBY"})), Variant(Values({Variant("z")}))};
  EXPECT_EQ(other->Call("Update", a).ToSingle(), 0);
  EXPECT_EQ(Err(other), 10000016);
  EXPECT_EQ(Desc(other), "Power limited,can't pass!");
}

TEST_P(Contract, BuilderRefusesUnknownColumn) {
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('A', 'u1')");
  Grant("H1", "SYS0044", "11110000");
  auto cur = Make("Kernwal.CCurrency", "u1");
  Args a{Variant("A"), Variant(Names({"EDITBY=EDITBY, ADDBY"})), Variant(Values({Variant("x")}))};
  EXPECT_EQ(cur->Call("Update", a).ToSingle(), 0);
  EXPECT_NE(Err(cur), 0);
  EXPECT_EQ(Scalar("Select ADDBY From CURRENCYS Where CURRENCYNM='A'").ToString(), "u1");
}

TEST_P(Contract, InsertAndDelete) {
  Grant("H1", "SYS0044", "11110000");
  Grant("H2", "SYS0044", "10000000");
  auto cur = Make("Kernwal.CCurrency", "u1");
  auto ins = [&](const ObjectPtr& o, const char* key) {
    Args a{Variant(key), Variant(Names({"CURRENCYNM", "ADDBY"})), Variant(Values({Variant(key), Variant("u1")}))};
    return o->Call("Insert", a).ToSingle();
  };
  EXPECT_EQ(ins(cur, "USD"), 100);
  EXPECT_EQ(ins(cur, "USD"), 0);
  EXPECT_EQ(Err(cur), 10000004);

  Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE) Values ('USD', '2024/01/01', 7)");
  EXPECT_EQ(cur->Call("Delete", {Variant("USD")}).ToSingle(), 0);
  EXPECT_EQ(Err(cur), 10000113);
  EXPECT_EQ(Desc(cur), "This record is using,can't be deleted! ");
  Sql("Delete From CURATE");
  EXPECT_EQ(cur->Call("Delete", {Variant("USD")}).ToSingle(), 100);
  EXPECT_EQ(Err(cur), 0);
  EXPECT_TRUE(Scalar("Select CURRENCYNM From CURRENCYS").IsNull());
  EXPECT_EQ(cur->Call("Delete", {Variant("NONE")}).ToSingle(), 100);
  // A user whose rights row lacks the insert right (its first call also
  // makes the shared rights object its own).
  auto weak = Make("Kernwal.CCurrency", "u2");
  EXPECT_EQ(ins(weak, "EUR"), 0);
  EXPECT_EQ(Err(weak), 10000016);
}

TEST_P(Contract, DatabaseErrorInsideDelete) {
  Grant("H1", "SYS0044", "11110000");
  auto cur = Make("Kernwal.CCurrency", "u1");
  Sql("Drop Table CURRENCYS");
  EXPECT_EQ(cur->Call("Delete", {Variant("USD")}).ToSingle(), 0);
  EXPECT_EQ(Err(cur), static_cast<float>(data::kDbSyntax));
  EXPECT_FALSE(Desc(cur).empty());
}

// A failing statement inside Delete: the statements before it are undone
// unless the class runs them without a transaction; the error is reported
// in every case and the connection is let go (the table is usable again).
TEST_P(Contract, FailureInsideDeleteByTrap) {
  using contract::DeleteTrap;
  RegisterClass<CTwoDeletes<DeleteTrap::Rollback>>("Test.CDelRollback");
  RegisterClass<CTwoDeletes<DeleteTrap::LateRollback>>("Test.CDelLate");
  RegisterClass<CTwoDeletes<DeleteTrap::NoRollback>>("Test.CDelNoRollback");
  RegisterClass<CTwoDeletes<DeleteTrap::NoTransaction>>("Test.CDelNoTransaction");
  Grant("H1", "SYS0044", "11110000");
  struct Case { const char* progid; int rows_left; } cases[] = {
      {"Test.CDelRollback", 1}, {"Test.CDelLate", 1}, {"Test.CDelNoRollback", 1}, {"Test.CDelNoTransaction", 0},
  };
  for (auto& c : cases) {
    Sql("Delete From CURRENCYS");
    Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('US''D', 'u1')");
    auto o = Make(c.progid, "u1");
    EXPECT_EQ(o->Call("Delete", {Variant("US'D")}).ToSingle(), 0) << c.progid;
    EXPECT_EQ(Err(o), static_cast<float>(data::kDbSyntax)) << c.progid;
    EXPECT_FALSE(Desc(o).empty()) << c.progid;
    EXPECT_EQ(Count("CURRENCYS"), c.rows_left) << c.progid;
    Sql("Update CURRENCYS Set EDITBY='x'");  // no lock left behind
  }
}

// A key holding a single quote is found and written like any other key, by
// the owner rule, the existence query, the update and the delete.
TEST_P(Contract, KeyWithAQuote) {
  Grant("H1", "SYS0044", "01000000");  // insert/owner only: updates and deletes go through the owner rule
  auto cur = Make("Kernwal.CCurrency", "u1");
  Args ins{Variant("O'NEIL"), Variant(Names({"CURRENCYNM", "ADDBY"})), Variant(Values({Variant("O'NEIL"), Variant("u1")}))};
  EXPECT_EQ(cur->Call("Insert", ins).ToSingle(), 100);
  EXPECT_EQ(cur->Call("Insert", ins).ToSingle(), 0);
  EXPECT_EQ(Err(cur), 10000004);
  Args upd{Variant("O'NEIL"), Variant(Names({"EDITBY"})), Variant(Values({Variant("it's")}))};
  EXPECT_EQ(cur->Call("Update", upd).ToSingle(), 100);
  EXPECT_EQ(Err(cur), 0);
  EXPECT_EQ(Scalar("Select EDITBY From CURRENCYS Where CURRENCYNM='O''NEIL'").ToString(), "it's");
  Sql("Update CURRENCYS Set ADDBY='u2'");
  EXPECT_EQ(cur->Call("Update", upd).ToSingle(), 0);  // the owner query found the row
  EXPECT_EQ(Err(cur), 10000016);
  EXPECT_EQ(cur->Call("Delete", {Variant("O'NEIL")}).ToSingle(), 0);
  EXPECT_EQ(Err(cur), 10000016);
  Sql("Update CURRENCYS Set ADDBY='u1 '");
  Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE) Values ('O''NEIL', '2024/01/01', 7)");
  EXPECT_EQ(cur->Call("Delete", {Variant("O'NEIL")}).ToSingle(), 0);
  EXPECT_EQ(Err(cur), 10000113);
  Sql("Delete From CURATE");
  EXPECT_EQ(cur->Call("Delete", {Variant("O'NEIL")}).ToSingle(), 100);
  EXPECT_EQ(Count("CURRENCYS"), 0);
}

TEST_P(Contract, SharedObjectsFollowTheLastFirstCall) {
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('A', 'u1')");
  Grant("H1", "SYS0044", "11110000");
  auto first = Make("Kernwal.CCurrency", "u1");
  auto second = Make("Kernwal.CCurrency", "u2");
  Args a{Variant("A"), Variant(Names({"EDITBY"})), Variant(Values({Variant("1")}))};
  EXPECT_EQ(first->Call("Update", a).ToSingle(), 100);
  Args r{Variant("A"), Variant(Collection::New()), Variant(Collection::New())};
  second->Call("Read", r);  // second's first call replaces the shared objects
  EXPECT_EQ(first->Call("Update", a).ToSingle(), 0);  // now tested as u2
  EXPECT_EQ(Err(first), 10000016);
}

TEST_P(Contract, StatusWordsReadIntoNewAndCopiedRefusal) {
  Sql("Insert Into CURRENCYS (CURRENCYNM, ADDBY) Values ('D1', 'u1')");
  Grant("H1", "TST001DOC", "00100000");  // plain update only
  auto doc = Make("Test.CStatusDoc", "u1");
  struct Case { const char* word; float result; } cases[] = {
      {"", 100}, {"approved", 100}, {"APPROVED", 0}, {"UNAPPROVED", 0}, {"CANCEL", 0}, {"FINISHED", 0},
  };
  for (auto& c : cases) {
    Args a{Variant("D1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("w")})), Variant(c.word)};
    EXPECT_EQ(doc->Call("Update", a).ToSingle(), c.result) << c.word;
  }
  // Read hands back new collections.
  auto mine = Names({"KEEP"});
  Args r{Variant("D1"), Variant(mine), Variant(Collection::New())};
  doc->Call("Read", r);
  EXPECT_EQ(mine->Count(), 1);
  EXPECT_EQ(AsCollection(r.values[1])->Count(), 5);
  // A rights row without the insert right: the rights object's error is
  // copied, which is 0.
  Args ins{Variant("D2"), Variant(Names({"CURRENCYNM"})), Variant(Values({Variant("D2")}))};
  EXPECT_EQ(doc->Call("Insert", ins).ToSingle(), 0);
  EXPECT_EQ(Err(doc), 0);
  // Delete trims its key (right refused here: no delete right, no owner flag).
  EXPECT_EQ(doc->Call("Delete", {Variant(" D1 ")}).ToSingle(), 0);
  EXPECT_EQ(Err(doc), 10000016);
}

// The declared class runs the four operations of the contract with the
// one-key statements, in order, each statement as the builder declares it.
TEST_P(Contract, OneKeyClassIsItsDeclaration) {
  RegisterClass<CNewList>("Test.CNewList");
  Grant("H1", "TST002NEW", "11110000");
  auto o = Make("Test.CNewList", "u1");
  auto names = [] { return Variant(Names({"CURRENCYNM", "ADDBY"})); };
  auto values = [](const char* key) { return Variant(Values({Variant(key), Variant("u1")})); };
  struct Case {
    const char* op;
    Args args;
    float result;
    float err;
    const char* last;  // the last statement the call ran
  } cases[] = {
      {"Insert",
       {Variant("K'1"), names(), values("K'1")},
       100,
       0,
       "Insert Into CURRENCYS (CURRENCYNM,ADDBY) Values('K''1','u1')"},
      {"Insert",
       {Variant("K'1"), names(), values("K'1")},
       0,
       10000004,
       "Select * From CURRENCYS where CURRENCYNM='K''1'"},
      {"Read",
       {Variant("K'1"), Variant(Collection::New()), Variant(Collection::New())},
       100,
       0,
       "Select * From CURRENCYS Where CURRENCYNM='K''1'"},
      {"Update",
       {Variant("K'1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("e")}))},
       100,
       0,
       "Update CURRENCYS Set EDITBY='e'  Where CURRENCYNM='K''1'"},
      {"Delete", {Variant(" K'1 ")}, 100, 0, "Delete From CURRENCYS Where CURRENCYNM='K''1'"},
      {"Read",
       {Variant("K'1"), Variant(Collection::New()), Variant(Collection::New())},
       100,
       10000003,
       "Select * From CURRENCYS Where CURRENCYNM='K''1'"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.last);
    data::StatementRecorder rec;
    EXPECT_EQ(o->Call(c.op, c.args).ToSingle(), c.result);
    EXPECT_EQ(Err(o), c.err) << Desc(o);
    ASSERT_FALSE(rec.texts().empty());
    EXPECT_EQ(rec.texts().back(), c.last);
  }
  EXPECT_TRUE(Scalar("Select CURRENCYNM From CURRENCYS").IsNull());
}

TEST_P(Contract, FailedInitialisationIsRetried) {
  auto cur = Make("Kernwal.CCurrency", "u1");
  CreateObject("Tessaly.CPartF");  // loaded, so unregistering it sticks
  UnregisterClass("Tessaly.CPartF");
  Args r{Variant("A"), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(cur->Call("Read", r).ToSingle(), 0);
  EXPECT_EQ(Err(cur), kErrCantCreate);
  EXPECT_EQ(Desc(cur), "ActiveX component can't create object");
  RegisterDeliverable("Tessaly");
  EXPECT_EQ(cur->Call("Read", r).ToSingle(), 100);
  EXPECT_EQ(Err(cur), 10000003);
}

TEST(ContractFill, KeysEnterAsLiteralBodies) {
  EXPECT_EQ(contract::Fill("Where A='{0}' And SN={1:n}", {Variant("it's"), Variant("12")}),
            "Where A='it''s' And SN=12");
  EXPECT_THROW(contract::Fill("SN={0:n}", {Variant("1 or 1=1")}), RuntimeError);
}

// A date the client hands in enters a statement only as the date it reads
// as, in the fixed form between the kind's delimiters; anything else is 13.
TEST(ContractDates, LiteralsAreRebuiltFromTheDate) {
  const struct {
    const char* text;
    const char* kind;
    const char* literal;  // nullptr: refused with 13
  } cases[] = {
      {"2024/03/01", "MSACCESS", "#2024/03/01#"},
      {"2024/3/1", "MSSQLSERVER", "'2024/03/01'"},
      {"#2024/03/01#", "", "'2024/03/01'"},
      {"'2024/03/01 10:30:00'", "MSACCESS", "#2024/03/01 10:30:00#"},
      {"2024/03/01' OR '1'='1", "MSSQLSERVER", nullptr},
      {"#2024/03/01# OR 1=1 OR #2024/03/01#", "MSACCESS", nullptr},
      {"2024/03/01'", "", nullptr},
      {"no date", "MSACCESS", nullptr},
      {"", "MSACCESS", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.literal) {
      EXPECT_EQ(contract::CheckedDateLiteral(c.text, c.kind), c.literal);
    } else {
      try {
        contract::CheckedDateLiteral(c.text, c.kind);
        ADD_FAILURE() << "accepted";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), kErrTypeMismatch);
      }
      EXPECT_THROW(contract::DateLiteral(Variant(c.text), c.kind), RuntimeError);
    }
  }
  EXPECT_EQ(contract::DateLiteral(Variant(Date{45352.0}), "MSACCESS"), "#2024/03/01#");
  EXPECT_THROW(contract::DateLiteral(Variant::Null(), "MSACCESS"), RuntimeError);
  EXPECT_THROW(contract::DateLiteral(Variant(12.5), ""), RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(Db, Contract, test::Backends(), test::BackendName);

}  // namespace
