// The saved material list as the client drives it by ProgID: the whole list
// replaced from an order requirement recordset in one transaction, and the
// row operations with their rights.
#include <gtest/gtest.h>

#include <regex>

#include "erp/data/recordset.h"
#include "orders_db.h"

namespace orders_test {
namespace {

// Each test starts from the same five-row list of order O1. It hands InsertByRQMRP a recordset
// built in memory, or calls the row operations directly, then checks the outcome three ways: the
// return value with Err, the recorded statements, and the rows left in MMODTBOM.
class SavedListTest : public OrdersDb {
 protected:
  void SetUp() override {
    OrdersDb::SetUp();
    // The quote in this user's name must come out doubled in the statements, as 'O''Neil', and
    // single in the stored rows.
    AddUser("H5", "O'Neil");
    Grant("H5", "CO01COHD", "11111111");
    // Parts OLD1 to OLD5 all carry ADDBY 'u1'. The later counts of 5 and 4 and the owner checks
    // rest on these rows.
    for (int i = 1; i <= 5; ++i)
      Sql("Insert Into MMODTBOM (CONO, PARTNO, BOMLEVEL, QTY, LEADTIME, ADDBY) Values ('O1', 'OLD" + std::to_string(i) +
          "', 1, 1, 2, 'u1')");
  }
  struct Req {
    Variant part, level, qty, lead;
  };
  // A recordset of the order requirement's shape, made by hand.
  static std::shared_ptr<data::Recordset> Requirement(const std::vector<Req>& rows) {
    // The fields are appended before Open, which gets no source, so the recordset is defined by
    // these columns alone. MRPQTY is the column that ends up in the table's QTY.
    auto rs = std::make_shared<data::Recordset>();
    auto f = rs->FieldsObject();
    f->Append("PARTNO", data::adVarWChar, 30);
    f->Append("PARTNM", data::adVarWChar, 50);  // read by nobody here
    f->Append("BOMLEVEL", data::adInteger);
    f->Append("MRPQTY", data::adDouble);
    f->Append("LEADTIME", data::adInteger);
    rs->Open(Variant(), Variant::Missing(), data::adOpenStatic, data::adLockBatchOptimistic);
    for (auto& r : rows) {
      rs->AddNew();
      rs->Field("PARTNO").SetValue(r.part);
      rs->Field("PARTNM").SetValue(Variant("name"));
      rs->Field("BOMLEVEL").SetValue(r.level);
      rs->Field("MRPQTY").SetValue(r.qty);
      rs->Field("LEADTIME").SetValue(r.lead);
    }
    return rs;
  }
  // The arguments go by reference because the call writes back into them, and the refusal test
  // looks at the recordset's slot afterwards.
  float Replace(const ObjectPtr& o, Args& a) { return o->Call("InsertByRQMRP", a).ToSingle(); }
  // Gives one line per row, with the columns joined by "|" and a null shown as NULL. Ordering by
  // PARTNO keeps the text independent of the insert order.
  std::string List(const std::string& order) {
    return Rows("Select PARTNO, BOMLEVEL, QTY, LEADTIME, ADDBY, EDITBY From MMODTBOM Where CONO=" + vb::Quote(order) +
                " Order By PARTNO");
  }
};

TEST_P(SavedListTest, InsertByRqmrpReplacesTheList) {
  auto o = Make("Velmora.CCODTBOM", "O'Neil");
  // Between them the rows put a null in each of level, quantity and lead time, and P'1 needs its
  // quote doubled.
  auto rs = Requirement({{Variant("P'1"), Variant(1), Variant(2.5), Variant(3)},
                         {Variant("P2"), Variant(2), Variant(10), Variant::Null()},
                         {Variant("P3"), Variant::Null(), Variant::Null(), Variant(0)}});
  // Recording starts once the object and the recordset exist, so the list holds only what the
  // replacement itself sends.
  data::StatementRecorder rec;
  Args a{Variant("O1"), Variant(rs)};
  EXPECT_EQ(Replace(o, a), 100) << Desc(o);
  // The time stamps differ on each run, so each is cut to #T# before the texts are compared.
  static const std::regex stamp("#\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d#");
  std::vector<std::string> texts;
  for (auto& t : Statements(rec)) texts.push_back(std::regex_replace(t, stamp, "#T#"));
  const std::string head = "INSERT INTO MMODTBOM(CONO,PARTNO,BOMLEVEL,QTY,LEADTIME,EDITBY,ADDBY,EDITDT,ADDDT)  Values('O1',";
  // The delete comes first, then one insert per row in recordset order. Level and lead time are
  // written as quoted text and the quantity as a bare number, while a null in any of them is an
  // unquoted Null.
  EXPECT_EQ(texts, (std::vector<std::string>{"Delete From MMODTBOM  Where CONO='O1'",
                                             head + "'P''1','1',2.5,'3','O''Neil','O''Neil',#T#,#T#)",
                                             head + "'P2','2',10,Null,'O''Neil','O''Neil',#T#,#T#)",
                                             head + "'P3',Null,Null,'0','O''Neil','O''Neil',#T#,#T#)"}));
  EXPECT_EQ(List("O1"), "P'1|1|2.5|3|O'Neil|O'Neil\nP2|2|10|NULL|O'Neil|O'Neil\nP3|NULL|NULL|0|O'Neil|O'Neil\n");
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1' And ADDDT Is Not Null And EDITDT Is Not Null"), 3);
  EXPECT_TRUE(rs->EOF());
}

// A row that the table refuses leaves the old list whole.
TEST_P(SavedListTest, InsertByRqmrpIsAtomic) {
  auto o = Make("Velmora.CCODTBOM");
  // Both rows name part P1, so the second is refused when the delete and the first insert have
  // already run. Five old rows and no P1 afterwards show that both steps were rolled back.
  auto rs = Requirement({{Variant("P1"), Variant(1), Variant(1), Variant(1)},
                         {Variant("P1"), Variant(2), Variant(2), Variant(1)}});
  Args a{Variant("O1"), Variant(rs)};
  EXPECT_EQ(Replace(o, a), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), 5);
  EXPECT_EQ(Count("MMODTBOM", "PARTNO='P1'"), 0);
}

TEST_P(SavedListTest, InsertByRqmrpRefusals) {
  // An empty recordset: 3021 before anything is deleted.
  auto o = Make("Velmora.CCODTBOM");
  Args empty{Variant("O1"), Variant(Requirement({}))};
  EXPECT_EQ(Replace(o, empty), 0);
  EXPECT_EQ(Err(o), 3021);
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), 5);

  // Without the insert right: 10000016, and the caller's recordset is
  // released.
  auto nobody = Make("Velmora.CCODTBOM", "u2");
  Args refused{Variant("O1"), Variant(Requirement({{Variant("P1"), Variant(1), Variant(1), Variant(1)}}))};
  EXPECT_EQ(Replace(nobody, refused), 0);
  EXPECT_EQ(Err(nobody), 10000016);
  EXPECT_EQ(refused.values[1].As<data::Recordset>(), nullptr);

  // The old list goes under the customer-order program's delete right,
  // whatever program the call names.
  Grant("H3", "MPS020MO", "11111111");
  // Full rights on MPS020MO do not help this user: the shorter CO01COHD mask decides, and the old
  // rows stay.
  Grant("H3", "CO01COHD", "11100000");
  auto production = Make("Velmora.CCODTBOM", "u3");
  Args a{Variant("O1"), Variant(Requirement({{Variant("P1"), Variant(1), Variant(1), Variant(1)}})),
         Variant(int16_t{2})};
  EXPECT_EQ(Replace(production, a), 0);
  EXPECT_EQ(Err(production), 10000016);
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), 5);
}

TEST_P(SavedListTest, RowOperations) {
  // Read joins MMODTBOM to PARTS, so OLD1 needs a part record to be found. OLD2 gets none, which
  // the miss below relies on.
  Part("OLD1");
  auto o = Make("Velmora.CCODTBOM");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  data::StatementRecorder rec;
  Args read{Variant("O1"), Variant("OLD1"), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
  EXPECT_EQ(Statements(rec), std::vector<std::string>{"Select MMODTBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,"
                                                      "PARTS.UNITNM From MMODTBOM INNER JOIN PARTS ON "
                                                      "MMODTBOM.PARTNO=PARTS.PARTNO  Where MMODTBOM.CONO='O1' And "
                                                      "MMODTBOM.PARTNO='OLD1'"});
  ASSERT_EQ(names->Count(), 1 + 10 + 4);  // appended after what the caller held
  // Positions count from 1: KEEP is 1, the ten MMODTBOM columns are 2 to 11, so the first PARTS
  // column is 12.
  EXPECT_EQ(names->Item(Variant(12)).ToString(), "PARTNM");
  // A row whose part PARTS lacks is not found.
  Args miss{Variant("O1"), Variant("OLD2"), Variant(names), Variant(values)};
  // A miss still returns 100, so only Err tells it from a hit.
  EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);

  Args dup{Variant("O1"), Variant("OLD1"), Variant(Names({"CONO", "PARTNO"})),
           Variant(Values({Variant("O1"), Variant("OLD1")}))};
  EXPECT_EQ(o->Call("Insert", dup).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000004);
  // Drops the statements of the reads and the refused insert, leaving only those of the update.
  rec.clear();
  Args upd{Variant("O1"), Variant("OLD1"), Variant(Names({"QTY"})), Variant(Values({Variant(7)}))};
  EXPECT_EQ(o->Call("Update", upd).ToSingle(), 100);
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{
                                 "Select TOP 1 * From MMODTBOM ",
                                 "Update MMODTBOM Set QTY=7  Where MMODTBOM.CONO='O1' AND  PARTNO='OLD1'"}));

  // The owner rule: another user's row is refused, as is the whole list.
  Grant("H3", "CO01COHD", "01000000");
  // The blanks around u3 check that the owner is compared trimmed. OLD1 still belongs to u1, so
  // the same user is refused there.
  Sql("Update MMODTBOM Set ADDBY=' u3 ' Where PARTNO='OLD2'");
  auto owner = Make("Velmora.CCODTBOM", "u3");
  Args theirs{Variant("O1"), Variant("OLD1"), Variant(Names({"QTY"})), Variant(Values({Variant(8)}))};
  EXPECT_EQ(owner->Call("Update", theirs).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  Args all{Variant("O1"), Variant("   ")};
  EXPECT_EQ(owner->Call("Delete", all).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // The part argument is trimmed in place even when the delete is refused.
  EXPECT_EQ(all.values[1].ToString(), "");
  rec.clear();
  Args mine{Variant("O1"), Variant(" OLD2 ")};
  EXPECT_EQ(owner->Call("Delete", mine).ToSingle(), 100);
  EXPECT_EQ(mine.values[1].ToString(), "OLD2");
  // The owner is read before the delete is sent, and both statements use the trimmed part number.
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{"Select ADDBY From MMODTBOM WHERE CONO='O1' And PARTNO='OLD2'",
                                                       "Delete From MMODTBOM  WHERE CONO='O1' And PARTNO='OLD2'"}));
  // Only OLD2 has gone from the five, so the refused whole-list delete removed nothing.
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), 4);

  // A part of blanks deletes the whole list, and hands back the empty text.
  auto admin = Make("Velmora.CCODTBOM");
  Args blanks{Variant("O1"), Variant("  ")};
  EXPECT_EQ(admin->Call("Delete", blanks).ToSingle(), 100);
  EXPECT_EQ(blanks.values[1].ToString(), "");
  EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), 0);
}

// Runs every test above once per backend, so the expected statement texts must hold for each of
// them.
INSTANTIATE_TEST_SUITE_P(Db, SavedListTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
