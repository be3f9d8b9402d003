// The built-in schema against what the libraries need: every table and column
// they name, the primary keys they address rows by, the bucket columns of the
// planning templates, the audit columns, and the key series rows.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "schema.h"
#include "test_data.h"

namespace erp::schema {
namespace {

using test::ReadNameLists;

TEST(SchemaContent, EveryNamedTableAndColumnIsDefinedAndNoOtherTable) {
  const Schema& s = Get();
  auto expected = ReadNameLists("expected_columns.txt");
  ASSERT_GT(expected.size(), 100u);
  std::set<std::string> listed;
  for (const auto& [table, columns] : expected) {
    listed.insert(table);
    const Table* t = s.find(table);
    ASSERT_NE(t, nullptr) << "table " << table << " missing";
    EXPECT_EQ(t->name, table) << "table names are upper case";
    for (const auto& c : columns) {
      const Column* col = t->column(c);
      EXPECT_NE(col, nullptr) << table << "." << c << " missing";
      if (col) {
        EXPECT_EQ(col->name, c);
      }
    }
  }
  for (const auto& t : s.tables) EXPECT_TRUE(listed.count(t.name)) << "table " << t.name << " is named nowhere";
  EXPECT_EQ(s.tables.size(), listed.size());
}

TEST(SchemaContent, PrimaryKeysAreTheKeysRowsAreAddressedBy) {
  const Schema& s = Get();
  std::map<std::string, std::vector<std::string>> expected;
  for (auto& [table, keys] : ReadNameLists("expected_keys.txt")) expected[table] = keys;
  ASSERT_GT(expected.size(), 50u);
  for (const auto& t : s.tables) {
    std::vector<std::string> keys;
    for (const auto& c : t.columns)
      if (c.key) keys.push_back(c.name);
    auto it = expected.find(t.name);
    EXPECT_EQ(keys, it == expected.end() ? std::vector<std::string>{} : it->second) << t.name;
  }
  for (const auto& [table, keys] : expected) EXPECT_NE(s.find(table), nullptr) << table;
}

TEST(SchemaContent, PlanningTemplatesHoldEightFamiliesOfTwentyFourBuckets) {
  const Schema& s = Get();
  const Table* mrp = s.find("TEMPMRP");
  const Table* mrp2 = s.find("TEMPMRP2");
  ASSERT_TRUE(mrp && mrp2);
  // The result set selects TEMPMRP.* and TEMPMRP2.* side by side, so no name
  // may be in both.
  for (const auto& c : mrp->columns) EXPECT_EQ(mrp2->column(c.name), nullptr) << c.name << " in both templates";
  for (const char* family : {"REQQTY", "ONMO", "ONORDER", "ONPO", "ONHAND", "ONREV", "ONPOREV", "ONHANDNET"}) {
    for (int i = 1; i <= 24; ++i) {
      std::string name = family + std::to_string(i);
      const Column* c = mrp->column(name);
      if (!c) c = mrp2->column(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->type, ColType::Double) << name << " must hold fractions";
    }
  }
  // Read from TEMPMRP by name by the order and subcontracting requirements and
  // the order material cost summary.
  for (const char* name : {"PARTNO2", "BOMLEVEL", "REQQTY1", "REQQTY2", "ONPO1", "ONREV1", "ONHAND1"})
    EXPECT_NE(mrp->column(name), nullptr) << name;
  EXPECT_NE(mrp2->column("PARTNO3"), nullptr);
  // The templates are joined to PARTS with outer joins and filled in memory:
  // no key, so their columns may stay Null; and within Jet's column limit.
  for (const char* name : {"TEMPMRP", "TEMPMRP2", "TEMPMOTRANDT", "TEMPDAILYPSUM"}) {
    const Table* t = s.find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_FALSE(t->hasKey()) << name;
    EXPECT_LE(t->columns.size(), 255u) << name;
  }
}

TEST(SchemaContent, AuditColumnsComeLastAndComplete) {
  const std::vector<std::pair<std::string, ColType>> audit = {
      {"ADDBY", ColType::Text}, {"ADDDT", ColType::Date}, {"EDITBY", ColType::Text}, {"EDITDT", ColType::Date}};
  for (const auto& t : Get().tables) {
    bool any = false;
    for (const auto& [name, type] : audit) any = any || t.column(name);
    if (!any) continue;
    ASSERT_GE(t.columns.size(), 4u) << t.name;
    size_t first = t.columns.size() - 4;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(t.columns[first + i].name, audit[i].first) << t.name;
      EXPECT_EQ(t.columns[first + i].type, audit[i].second) << t.name;
    }
  }
}

// Rows are copied between tables by column name (order copies, issue lines,
// report templates), so a column name means the same type everywhere and a
// text never arrives in a shorter column. Line numbers are one exception:
// order lines number in 16 bits, other lists in 32; the order note's text is
// the other: a memo, longer than any line's note, and copied nowhere.
TEST(SchemaContent, ColumnsOfTheSameNameHaveTheSameTypeAndLength) {
  std::map<std::string, std::pair<const Table*, const Column*>> first;
  for (const auto& t : Get().tables) {
    for (const auto& c : t.columns) {
      auto [it, inserted] = first.emplace(c.name, std::make_pair(&t, &c));
      if (inserted) continue;
      if (t.name == "CONOTE" && c.name == "NOTES") {
        EXPECT_EQ(c.type, ColType::Memo);
        continue;
      }
      const Column& seen = *it->second.second;
      if (c.name != "SN") {
        EXPECT_EQ(c.type, seen.type) << t.name << "." << c.name << " vs " << it->second.first->name;
      }
      EXPECT_EQ(c.length, seen.length) << t.name << "." << c.name << " vs " << it->second.first->name;
    }
  }
  EXPECT_EQ(Get().find("CODETAIL")->column("SN")->type, ColType::SmallInt);
}

std::string Unquoted(const std::string& literal) {
  if (literal.size() >= 2 && literal.front() == '\'') return literal.substr(1, literal.size() - 2);
  return literal;
}

TEST(SchemaContent, KeySeriesRowsExistAndTheirKeysFitTheirColumns) {
  struct Series {
    std::string table, field;
    int dateLength;            // year-month 6, year-month-day 8, plain 0
    std::string keyTable;      // where the generated key is stored
  };
  const Series series[] = {{"PROUTES", "ROUTENO", 6, "PROUTES"},
                           {"STKCHECKISS", "TRANNO", 8, "STKTRANHD"},
                           {"STK027CLOSE", "TRANNO", 0, "STKTRANHD"}};
  const Schema& s = Get();
  for (const auto& want : series) {
    const Row* found = nullptr;
    std::map<std::string, std::string> v;
    for (const auto& r : s.rows) {
      if (r.table != "TABLEKEY") continue;
      std::map<std::string, std::string> values;
      for (const auto& [name, value] : r.values) values[name] = value;
      if (Unquoted(values["TABLENM"]) == want.table && Unquoted(values["FIELDNM"]) == want.field) {
        EXPECT_EQ(found, nullptr) << "series " << want.table << " given twice";
        found = &r;
        v = values;
      }
    }
    ASSERT_NE(found, nullptr) << "series " << want.table << "/" << want.field;
    // A series that has not been used yet: the state the full wipe sets.
    EXPECT_EQ(v["KEYID"], "1");
    EXPECT_EQ(v["MYEAR"], "0");
    EXPECT_EQ(v["MMONTH"], "0");
    int length = std::stoi(v["LENTH"]);
    int serialWidth = length - static_cast<int>(Unquoted(v["LEADCHAR"]).size()) - want.dateLength;
    EXPECT_GE(serialWidth, 3) << want.table << ": room for the serial";
    const Column* keyColumn = s.find(want.keyTable)->column(want.field);
    ASSERT_NE(keyColumn, nullptr);
    EXPECT_LE(length, keyColumn->length) << want.table << " keys must fit " << want.keyTable << "." << want.field;
  }
}

}  // namespace
}  // namespace erp::schema
