// The material issue notes of production and subcontracting orders: the
// date key by database kind and value, status words and rights, and the two
// tables kept apart.
#include <gtest/gtest.h>

#include "shopfloor_db.h"

namespace shopfloor_test {
namespace {

struct Note {
  const char* progid;
  const char* table;
  const char* order;
};
const Note kNotes[] = {{"Gantor.CMOISSNOTE", "MOISSNOTE", "MONO"}, {"Gantor.CSOISSNOTE", "SOISSNOTE", "SONO"}};

class IssueNotes : public ShopFloorDb {
 protected:
  void Row(const Note& n, const std::string& day, const std::string& addby = "u1") {
    Sql(std::string("Insert Into ") + n.table + " (" + n.order + ", PARTNO, DEPTNO, TRANDT, ADDBY) Values ('O1', 'P1', "
        "'D1', '" + day + "', " + vb::Quote(addby) + ")");
  }
  Args Keys(const Variant& day) { return {Variant("O1"), Variant("P1"), Variant("D1"), day}; }
  Args WithFields(Args a, std::initializer_list<const char*> n, std::initializer_list<Variant> v) {
    a.values.push_back(Variant(Names(n)));
    a.values.push_back(Variant(Values(v)));
    return a;
  }
};

TEST_P(IssueNotes, DateKeyByKindAndValue) {
  Part("P1");
  struct Case {
    const char* kind;
    Variant day;
    const char* literal;  // nullptr: no date
  } cases[] = {
      {"MSACCESS", D(2024, 3, 1), "#2024/03/01#"},
      {"MSACCESS", Variant("2024-03-01"), "#2024/03/01#"},
      {"MSSQLSERVER", Variant("2024/3/1"), "'2024/03/01'"},
      {"", D(2024, 3, 1), "'2024/03/01'"},
      {"MSACCESS", Variant("abc"), nullptr},
      {"MSACCESS", Variant(), nullptr},
      {"", Variant("2024/03/01' OR '1'='1"), nullptr},
  };
  for (const auto& n : kNotes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(n.progid) + " " + c.kind + " " + (c.literal ? c.literal : "no date"));
      Sql(std::string("Delete From ") + n.table);
      Row(n, "2024-03-01");
      Row(n, "1911-01-01");
      auto o = Make(n.progid);
      o->Let("SystemDatabase", Variant(c.kind));
      const std::string q = std::string(c.kind) == "MSACCESS" ? "#" : "'";
      const std::string lit = c.literal ? c.literal : q + "1911/01/01" + q;
      // Read finds the note of the date, or of the fallback date.
      Args read = WithFields(Keys(c.day), {}, {});
      data::StatementRecorder rec;
      EXPECT_EQ(Call(o, "Read", read), 100);
      EXPECT_EQ(Err(o), 0);
      EXPECT_EQ(rec.texts().back(), std::string("Select ") + n.table + ".*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,"
                                    "PARTS.UNITNM  From " + n.table + " INNER JOIN PARTS ON " + n.table +
                                    ".PARTNO=PARTS.PARTNO  WHERE " + n.table + ".TRANDT=" + lit + " AND " + n.table +
                                    "." + n.order + "='O1' AND " + n.table + ".DEPTNO='D1' AND " + n.table +
                                    ".PARTNO='P1'");
      EXPECT_EQ(read.values[3].type(), c.day.type());
      // Update and Delete act on the note of the date, or fail with 13 and
      // run nothing on the notes.
      rec.clear();
      EXPECT_EQ(Do(o, "Update", WithFields(Keys(c.day), {"ADDBY"}, {Variant("u1")})), c.literal ? 100 : 0);
      // Insert reads the date before it counts the collections: a non-date
      // fails with 13 before any statement, a date with 10000002.
      rec.clear();
      EXPECT_EQ(Do(o, "Insert", WithFields(Keys(c.day), {}, {})), 0);
      EXPECT_EQ(Err(o), c.literal ? 10000002 : 13);
      if (!c.literal) { EXPECT_TRUE(rec.texts().empty()) << rec.texts().front(); }
      rec.clear();
      EXPECT_EQ(Do(o, "Delete", Keys(c.day)), c.literal ? 100 : 0);
      const auto texts = rec.texts();
      if (c.literal) {
        EXPECT_EQ(Count(n.table), 1);
      } else {
        EXPECT_EQ(Err(o), 13);
        for (auto& t : texts) EXPECT_EQ(t.find(n.table), std::string::npos) << t;
        EXPECT_EQ(Count(n.table), 2);
      }
    }
  }
}

TEST_P(IssueNotes, StatusWordsRightsAndSeparateTables) {
  Row(kNotes[0], "2024-03-01", "u3");
  Grant("H3", "MPS021ISSNOTE", "01001000");  // owner and approve
  auto o = Make("Gantor.CMOISSNOTE", "u3");
  struct Case {
    const char* word;
    const char* addby;
    float result;
  } cases[] = {
      {"APPROVED", "u3", 100}, {"CANCEL", "u3", 0}, {"approved", "u3", 100},  // a plain update: the owner rule
      {"", "u1", 100},         {"", "u3", 0},       // the note is now u1's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.addby);
    Args a = WithFields(Keys(D(2024, 3, 1)), {"ADDBY"}, {Variant(c.addby)});
    a.values.push_back(Variant(c.word));
    EXPECT_EQ(Call(o, "Update", a), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
  }
  // Insert needs the insert right (L1 here) and finds the existing key.
  EXPECT_EQ(Do(o, "Insert", WithFields(Keys(D(2024, 3, 1)), {"MONO"}, {Variant("O1")})), 0);
  EXPECT_EQ(Err(o), 10000004);
  // The subcontracting table is apart: the same keys insert a new note there.
  auto so = Make("Gantor.CSOISSNOTE");
  EXPECT_EQ(Do(so, "Insert", WithFields(Keys(D(2024, 3, 1)), {"SONO", "PARTNO", "DEPTNO", "TRANDT"},
                                        {Variant("O1"), Variant("P1"), Variant("D1"), D(2024, 3, 1)})),
            100);
  EXPECT_EQ(Count("SOISSNOTE"), 1);
  EXPECT_EQ(Count("MOISSNOTE"), 1);
  // A note whose part is missing from PARTS is not read, but is deleted.
  auto mo = Make("Gantor.CMOISSNOTE");
  Args read = WithFields(Keys(D(2024, 3, 1)), {}, {});
  EXPECT_EQ(Call(mo, "Read", read), 100);
  EXPECT_EQ(Err(mo), 10000003);
  EXPECT_EQ(Do(mo, "Delete", Keys(D(2024, 3, 1))), 100);
  EXPECT_EQ(Count("MOISSNOTE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, IssueNotes, test::Backends(), test::BackendName);

}  // namespace
}  // namespace shopfloor_test
