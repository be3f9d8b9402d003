// The condition panel's WHERE builder and description, as tables of lines
// and the texts they give, per database kind; the counting and joining
// rules; the input errors that stop a date or number value that is none;
// and every text the builder gives run as a search condition on each
// backend.
#include <gtest/gtest.h>

#include "business_db.h"
#include "erp/data/client_text.h"
#include "erp/registry.h"
#include "forms/condition_panel.h"

using namespace erp;
using erp::quiran::ConditionPanel;

namespace {

struct LineInput {
  const char* field;  // display name; nullptr: the line's value stays empty
  const char* op;
  Variant value;
};

// A panel with the customer fields registered, in the kind given, with the
// lines filled as a user fills them (the type list follows the field when
// the field list loses the focus).
ConditionPanel Panel(const char* kind, std::initializer_list<LineInput> lines, bool or_chosen = false) {
  ConditionPanel p;
  p.database_kind = kind;
  p.InitOperators();
  p.AddField("Customer", "CUSTNAME", "STR");
  p.AddField("Amount", "AMOUNT", "NUM");
  p.AddField("Order date", "ORDERDT", "DATE");
  p.AddField("Quantity", "QTY", "NUM");
  p.AddField("No", "CUSTNO", "X");
  int i = 0;
  for (const LineInput& l : lines) {
    if (l.field) {
      p.field[i].SetText(l.field);
      p.FieldLostFocus(i);
      p.FieldHandling(i);
      p.operation[i].SetText(l.op);
      p.value[i].value = l.value;
    }
    ++i;
  }
  p.or_chosen = or_chosen;
  return p;
}

struct OneLine {
  const char* field;
  const char* op;
  Variant value;
  const char* sqlserver;  // MSSQLSERVER
  const char* access;     // MSACCESS
  const char* other;      // any other kind, the empty one included
};

const OneLine kOneLine[] = {
    {"Customer", "Like", Variant("abc"), "CUSTNAME Like '%abc%' ESCAPE '!'", "CUSTNAME Like '%abc%' ",
     "CUSTNAME Like '%abc%' "},
    {"Customer", "=", Variant("abc"), "CUSTNAME= 'abc'", "CUSTNAME= 'abc'", "CUSTNAME= 'abc'"},
    {"Customer", "=", Variant("O'Brien"), "CUSTNAME= 'O''Brien'", "CUSTNAME= 'O''Brien'", "CUSTNAME= 'O''Brien'"},
    {"Customer", "Like", Variant("O'B%"), "CUSTNAME Like '%O''B%%' ESCAPE '!'", "CUSTNAME Like '%O''B%%' ",
     "CUSTNAME Like '%O''B%%' "},
    {"Customer", "<>", Variant("x' OR '1'='1"), "CUSTNAME<> 'x'' OR ''1''=''1'", "CUSTNAME<> 'x'' OR ''1''=''1'",
     "CUSTNAME<> 'x'' OR ''1''=''1'"},
    {"Customer", " >= ", Variant("m"), "CUSTNAME>= 'm'", "CUSTNAME>= 'm'", "CUSTNAME>= 'm'"},
    {"Customer", "Between", Variant("m"), "CUSTNAME Like '%m%' ESCAPE '!'", "CUSTNAME Like '%m%' ",
     "CUSTNAME Like '%m%' "},
    {"No", "Like", Variant("7"), "CUSTNO Like '%7%' ESCAPE '!'", "CUSTNO Like '%7%' ", "CUSTNO Like '%7%' "},
    {"Order date", ">=", Variant("2006/11/13"), "ORDERDT>= '2006/11/13'", "ORDERDT>= #2006/11/13#",
     "ORDERDT>= '2006/11/13'"},
    {"Order date", "<=", Variant("2006-11-13"), "ORDERDT<= '2006/11/13'", "ORDERDT<= #2006/11/13#",
     "ORDERDT<= '2006/11/13'"},
    {"Order date", "Like", Variant("2006/11/13"), "ORDERDT Like '2006/11/13'", "ORDERDT Like #2006/11/13#",
     "ORDERDT Like '2006/11/13'"},
    {"Order date", "=", Variant("2006/11/13 10:30:00"), "ORDERDT= '2006/11/13 10:30:00'",
     "ORDERDT= #2006/11/13 10:30:00#", "ORDERDT= '2006/11/13 10:30:00'"},
    {"Amount", ">=", Variant("100"), "AMOUNT>= 100", "AMOUNT>= 100", "AMOUNT>= 100"},
    {"Amount", "<", Variant(12.5), "AMOUNT< 12.5", "AMOUNT< 12.5", "AMOUNT< 12.5"},
    {"Amount", "Like", Variant("12.50"), "AMOUNT Like 12.5", "AMOUNT Like 12.5", "AMOUNT Like 12.5"},
    {"Amount", "=", Variant("1e3"), "AMOUNT= 1000", "AMOUNT= 1000", "AMOUNT= 1000"},
    {"Amount", "=", Variant("1e-20"), "AMOUNT= 0.00000000000000000001", "AMOUNT= 0.00000000000000000001",
     "AMOUNT= 0.00000000000000000001"},
    {"Amount", ">", Variant("-0.1"), "AMOUNT> -0.1", "AMOUNT> -0.1", "AMOUNT> -0.1"},
    {"Amount", "=", Variant("1e20"), "AMOUNT= 100000000000000000000", "AMOUNT= 100000000000000000000",
     "AMOUNT= 100000000000000000000"},
    {"Quantity", "Like", Variant("0"), "QTY Like '%'", "QTY Like '%'", "QTY Like '%'"},
    {"Quantity", "=", Variant("0"), "QTY= 0", "QTY= 0", "QTY= 0"},
};

TEST(ConditionBuilder, OneLinePerDatabaseKind) {
  for (const OneLine& c : kOneLine) {
    SCOPED_TRACE(std::string(c.field) + " " + c.op + " " + c.value.ToString());
    const std::pair<const char*, const char*> kinds[] = {
        {"MSSQLSERVER", c.sqlserver}, {"MSACCESS", c.access}, {"", c.other}, {"msaccess", c.other}};
    for (auto [kind, expected] : kinds) {
      auto built = Panel(kind, {{c.field, c.op, c.value}}).WhereExpr();
      EXPECT_TRUE(built.ok()) << built.error;
      EXPECT_EQ(built.text, expected) << "kind " << kind;
      // In the one-line layout only line 1 counts, so the And form is the same.
      EXPECT_EQ(Panel(kind, {{c.field, c.op, c.value}}, /*or_chosen=*/true).WhereExpr().text, expected);
    }
  }
}

struct TwoLines {
  const char* name;
  LineInput l1, l2;
  bool or_chosen;
  const char* kind;
  const char* expected;
  const char* description;
};

const TwoLines kTwoLines[] = {
    {"AndJoin", {"Customer", "Like", Variant("abc")}, {"Amount", ">=", Variant("100")}, false, "MSACCESS",
     "CUSTNAME Like '%abc%'  And AMOUNT>= 100", "Customer Like (abc) And Amount >= (100)"},
    {"OrJoin", {"Customer", "Like", Variant("abc")}, {"Amount", ">=", Variant("100")}, true, "MSSQLSERVER",
     " (CUSTNAME Like '%abc%' ESCAPE '!' Or AMOUNT>= 100 )", "Customer Like (abc) Or Amount >= (100)"},
    {"ZeroNumberInTheOrForm", {"Quantity", "Like", Variant("0")}, {"Amount", ">=", Variant("100")}, true, "",
     " (QTY Like '%0%'  Or AMOUNT>= 100 )", "Quantity Like (0) Or Amount >= (100)"},
    {"ZeroNumberInTheAndForm", {"Quantity", "Like", Variant("0")}, {"Amount", ">=", Variant("100")}, false, "",
     "QTY Like '%' And AMOUNT>= 100", "Quantity Like (0) And Amount >= (100)"},
    {"OrChosenOneLineCounts", {"Quantity", "Like", Variant("0")}, {"Amount", ">=", Variant("  ")}, true, "",
     "QTY Like '%'", "Quantity Like (0)"},
    {"OnlyLineTwoCounts", {"Customer", "Like", Variant("")}, {"Order date", ">=", Variant("2006/11/13")}, true,
     "MSACCESS", "ORDERDT>= #2006/11/13#", "Order date >= (2006/11/13)"},
    {"EmptyDateDoesNotCount", {"Order date", ">=", Variant("1900/01/01")}, {"Order date", ">=", Variant()}, false,
     "MSACCESS", "", ""},
    {"BlanksDoNotCount", {"Customer", "=", Variant("   ")}, {nullptr, "", Variant()}, false, "", "", ""},
    {"LineTwoBadValueIgnoredWhenBlank", {"Customer", "=", Variant("a")}, {"Amount", "=", Variant(" ")}, false, "",
     "CUSTNAME= 'a'", "Customer = (a)"},
};

TEST(ConditionBuilder, JoiningAndCounting) {
  for (const TwoLines& c : kTwoLines) {
    SCOPED_TRACE(c.name);
    ConditionPanel p = Panel(c.kind, {c.l1, c.l2}, c.or_chosen);
    auto built = p.WhereExpr();
    EXPECT_TRUE(built.ok()) << built.error;
    EXPECT_EQ(built.text, c.expected);
    EXPECT_EQ(p.DescExpr(), c.description);
  }
}

// A date or number value that reads as none stops the builder with an input
// error: nothing of it reaches the SQL.
TEST(ConditionBuilder, ValuesThatAreNoDateOrNumberAreInputErrors) {
  const struct {
    LineInput l1, l2;
    const char* error;
  } cases[] = {
      {{"Order date", ">=", Variant("2006/11/13# Union Select USERID, PSW From USERALL Where #2000/01/01#=#2000/01/01")},
       {nullptr, "", Variant()},
       "The value of Order date must be a date: 2006/11/13# Union Select USERID, PSW From USERALL Where "
       "#2000/01/01#=#2000/01/01"},
      {{"Order date", "Like", Variant("2006/13/45")}, {nullptr, "", Variant()},
       "The value of Order date must be a date: 2006/13/45"},
      {{"Amount", ">=", Variant("100 Or 1=1")}, {nullptr, "", Variant()},
       "The value of Amount must be a number: 100 Or 1=1"},
      {{"Customer", "=", Variant("a")}, {"Quantity", "Like", Variant("0) Or (1=1")},
       "The value of Quantity must be a number: 0) Or (1=1"},
      // A group separator would make 1,5 the number 15.
      {{"Amount", "=", Variant("1,5")}, {nullptr, "", Variant()}, "The value of Amount must be a number: 1,5"},
      {{"Customer", "=", Variant("a")}, {"Quantity", ">=", Variant("1,000.5")},
       "The value of Quantity must be a number: 1,000.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    for (const char* kind : {"MSACCESS", "MSSQLSERVER", ""}) {
      auto built = Panel(kind, {c.l1, c.l2}).WhereExpr();
      EXPECT_EQ(built.error, c.error);
      EXPECT_EQ(built.text, "");
    }
  }
}

// The input errors are the catalog's texts in the form's language; a key
// that selects no text gives the English one rather than a blank line.
TEST(ConditionBuilder, InputErrorsInTheCatalogsLanguage) {
  const struct {
    const char* language;
    const char* date_error;
    const char* number_error;
  } cases[] = {
      {"Unicode", "The value of Order date must be a date: 2006/13/45", "The value of Amount must be a number: 1,5"},
      {"GB2312", "Order date 的值必须是日期：2006/13/45", "Amount 的值必须是数字：1,5"},
      {"BIG5", "The value of Order date must be a date: 2006/13/45", "The value of Amount must be a number: 1,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ObjectPtr errmsg = CreateObject("Tessaly.ErrMsg");
    errmsg->Let("Language", Variant(c.language));
    ConditionPanel date = Panel("MSSQLSERVER", {{"Order date", "=", Variant("2006/13/45")}});
    date.errmsg = errmsg;
    EXPECT_EQ(date.WhereExpr().error, c.date_error);
    ConditionPanel number = Panel("MSSQLSERVER", {{"Amount", "=", Variant("1,5")}});
    number.errmsg = errmsg;
    EXPECT_EQ(number.WhereExpr().error, c.number_error);
  }
  // A value holding a placeholder stays as the user wrote it.
  ConditionPanel p = Panel("", {{"Amount", "=", Variant("%2%1")}});
  EXPECT_EQ(p.WhereExpr().error, "The value of Amount must be a number: %2%1");
}

TEST(ConditionBuilder, FieldOperatorExprAndFieldHandling) {
  ConditionPanel p = Panel("", {});
  EXPECT_EQ(p.FieldOperatorExpr(-1, "="), "CUSTNAME=");  // no field chosen: the first
  EXPECT_EQ(p.FieldOperatorExpr(1, " <> "), "AMOUNT<>");
  EXPECT_EQ(p.FieldOperatorExpr(2, "like"), "ORDERDT Like");
  EXPECT_EQ(p.FieldOperatorExpr(9, "="), "=");  // outside the list: an empty column
  // Input kinds follow the type word of the chosen field; an unknown word
  // leaves the kind as it was.
  const std::pair<const char*, int16_t> kinds[] = {{"Order date", 2}, {"Amount", 4}, {"No", 4}, {"Customer", 0}};
  for (auto [field, kind] : kinds) {
    p.field[0].SetText(field);
    p.FieldHandling(0);
    EXPECT_EQ(p.value[0].input_kind, kind) << field;
  }
  // No lookup registered: the button keeps its state; a key's name (up to
  // its comma) shows it exactly for its field.
  p.value[0].lookup_button = true;
  p.field[0].SetText("Amount");
  p.FieldHandling(0);
  EXPECT_TRUE(p.value[0].lookup_button);
  p.AddLookup("Customer,CUSTNO", "Select CUSTNO From CUSTOMERS");
  p.FieldHandling(0);
  EXPECT_FALSE(p.value[0].lookup_button);
  p.field[0].SetText("Customer");
  p.FieldHandling(0);
  EXPECT_TRUE(p.value[0].lookup_button);
  p.field[0].SetText("Customer,CUSTNO");
  p.FieldHandling(0);
  EXPECT_FALSE(p.value[0].lookup_button);
  // An empty date box reads as the empty date.
  p.value[1].input_kind = 2;
  EXPECT_EQ(p.value[1].Text(), "1900/01/01");
  EXPECT_FALSE(ConditionPanel::Counts(p.value[1].Text()));
}

// Every text the builder gives is a single search condition and runs after
// " Where " on each backend, in each kind's forms.
class BuilderOnDb : public test::BusinessDb {};

TEST_P(BuilderOnDb, EveryFormRunsAsASearchCondition) {
  CreateTables({"PARTS"});
  Sql("Insert Into PARTS (PARTNO, PARTNM, TAXRATE, ADDDT) Values ('P1', 'abc', 0, '2006/11/13')");
  Sql("Insert Into PARTS (PARTNO, PARTNM, TAXRATE, ADDDT) Values ('P2', 'O''Brien 50%', 100, '2006/11/14')");
  Sql("Insert Into PARTS (PARTNO, PARTNM, TAXRATE, ADDDT) Values ('P3', 'x', 12.5, '2024/03/01 10:30:00')");
  auto panel = [](const char* kind, std::initializer_list<LineInput> lines, bool or_chosen) {
    ConditionPanel p;
    p.database_kind = kind;
    p.InitOperators();
    p.AddField("Part", "PARTNO", "STR");
    p.AddField("Name", "PARTNM", "STR");
    p.AddField("Tax", "TAXRATE", "NUM");
    p.AddField("Added", "ADDDT", "DATE");
    int i = 0;
    for (const LineInput& l : lines) {
      p.field[i].SetText(l.field);
      p.FieldLostFocus(i);
      p.operation[i].SetText(l.op);
      p.value[i].value = l.value;
      ++i;
    }
    p.or_chosen = or_chosen;
    return p;
  };
  const struct {
    std::initializer_list<LineInput> lines;
    bool or_chosen;
    int rows;
  } cases[] = {
      {{{"Name", "Like", Variant("abc")}}, false, 1},
      {{{"Name", "Like", Variant("o'b")}}, false, 1},
      {{{"Name", "=", Variant("O'Brien 50%")}}, false, 1},
      {{{"Part", ">", Variant("P1")}}, false, 2},
      {{{"Tax", "Like", Variant("0")}}, false, 3},
      {{{"Tax", "Like", Variant("12.5")}}, false, 1},
      {{{"Tax", ">=", Variant("100")}}, false, 1},
      {{{"Added", ">=", Variant("2006/11/14")}}, false, 2},
      {{{"Added", "Like", Variant("2006/11/13")}}, false, 1},
      {{{"Name", "Like", Variant("abc")}, {"Tax", ">=", Variant("100")}}, true, 2},
      {{{"Tax", "Like", Variant("0")}, {"Part", "=", Variant("P3")}}, true, 3},
      {{{"Name", "Like", Variant("b")}, {"Added", "<", Variant("2007/01/01")}}, false, 2},
  };
  for (const char* kind : {"MSSQLSERVER", "MSACCESS", ""}) {
    for (const auto& c : cases) {
      auto built = panel(kind, c.lines, c.or_chosen).WhereExpr();
      SCOPED_TRACE(std::string(kind) + ": " + built.text);
      ASSERT_TRUE(built.ok()) << built.error;
      EXPECT_NO_THROW(data::CheckSearchCondition(built.text));
      int rows = -1;
      try {
        auto rs = std::make_shared<data::Recordset>();
        rs->Open("Select PARTNO From PARTS Where " + built.text, cn_, data::adOpenStatic, data::adLockReadOnly,
                 data::adCmdText | data::adCmdQueryOnly);
        rows = rs->RecordCount();
      } catch (const RuntimeError& e) {
        ADD_FAILURE() << e.description();
      }
      EXPECT_EQ(rows, c.rows);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, BuilderOnDb, test::Backends(), test::BackendName);

}  // namespace
