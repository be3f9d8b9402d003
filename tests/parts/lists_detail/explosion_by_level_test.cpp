// The BOM explosion read a level at a time against the walk that queries
// one assembly's lines for every line met: the same rows, column for column
// and type for type, in the same order, on bills with Nulls, part numbers
// spelled in two letter cases, categories that tie, texts that read as
// numbers, numbers of every size, sub-assemblies shared at several depths, a
// deep chain and a level of many assemblies; the line queries bounded by the
// levels of the bill; the recordset as the template opens it, also over
// number columns of other types than the schema's; loops and
// failed level queries ending with an error and the caller's recordset left
// alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "lists_db.h"

namespace lists_test {
namespace {

using Row = std::vector<Variant>;

// The line query of one assembly, as the explosion has always written it.
std::string OneAssemblyQuery(const std::string& assembly) {
  return "Select ASSMBOM.*,PARTS.CATEGORYNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME"
         " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
         " Where ASSMBOM.ASSMNO=" +
         vb::Quote(assembly) + " Order by PARTS.CATEGORYNO,PARTS.PARTNO";
}

// The explosion's empty template, which gives its columns.
constexpr const char* kTemplate =
    "Select PARTS.LEADTIME AS BOMLEVEL,ASSMBOM.RPLSTATUS,PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,"
    "PARTS.UNITNM,ASSMBOM.ENGUNIT,ASSMBOM.ENGQTY,ASSMBOM.WSRATE,ASSMBOM.URATE,ASSMBOM.NOTES"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
    " Where ASSMBOM.ASSMNO='' Order by PARTS.CATEGORYNO,PARTS.PARTNO";

bool IsLineQuery(const std::string& sql) {
  return sql.find("From ASSMBOM INNER JOIN PARTS") != std::string::npos &&
         sql.find("ASSMBOM.ASSMNO=''") == std::string::npos;
}

std::string Show(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) {
    for (size_t i = 0; i < r.size(); ++i)
      out += (i ? "|" : "") + r[i].TypeName() + ":" + (r[i].IsNull() ? std::string("NULL") : r[i].ToString());
    out += "\n";
  }
  return out;
}

class ExplosionByLevel : public ListsDb {
 protected:
  // The reference: the recursive walk that opens one assembly's lines for
  // the top and for every line met, each row appended before its own
  // explosion. Only for bills without a loop.
  void Reference(int32_t level, const std::string& assembly, std::vector<Row>& out, int& queries) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseServer);
    rs->Open(OneAssemblyQuery(assembly), cn_, data::adOpenStatic, data::adLockReadOnly, -1);
    ++queries;
    std::vector<std::pair<std::string, Row>> lines;
    for (; !rs->EOF(); rs->MoveNext()) {
      Row row{Variant(level + 1)};
      for (const char* name : {"RPLSTATUS", "PARTNO", "PARTNM", "COLORNO", "COLORNM", "UNITNM", "ENGUNIT"}) {
        const Variant& v = rs->Field(name).Value();
        row.push_back(v.IsNull() ? Variant("") : Variant(v.ToString()));
      }
      for (const char* name : {"ENGQTY", "WSRATE", "URATE", "NOTES"}) row.push_back(rs->Field(name).Value());
      lines.emplace_back(rs->Field("PARTNO").Value().ToString(), std::move(row));
    }
    rs->Close();
    for (auto& [component, row] : lines) {
      out.push_back(row);
      Reference(level + 1, component, out, queries);
    }
  }

  static std::vector<Row> RowsOf(data::Recordset& rs) {
    std::vector<Row> out;
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      Row r;
      for (int i = 0; i < rs.FieldCount(); ++i) r.push_back(rs.Field(i).Value());
      out.push_back(std::move(r));
    }
    return out;
  }

  // The template opened as the explosion has always opened it.
  std::shared_ptr<data::Recordset> Template() {
    auto t = std::make_shared<data::Recordset>();
    t->SetCursorLocation(data::adUseClient);
    t->Open(kTemplate, cn_, data::adOpenStatic, data::adLockBatchOptimistic, -1);
    t->SetActiveConnection(nullptr);
    return t;
  }

  // The rows as the template's fields hold them once each cell is set.
  std::vector<Row> AsTheFieldsHold(const std::vector<Row>& rows) {
    auto t = Template();
    for (const Row& r : rows) {
      t->AddNew();
      for (size_t i = 0; i < r.size(); ++i) t->Field(static_cast<int32_t>(i)).SetValue(r[i]);
    }
    return RowsOf(*t);
  }

  float Fetch(const std::string& assembly, Variant& rs) {
    auto o = Make("Brisel.CSPREADBOM");
    Args a{Variant(assembly), rs};
    const float r = o->Call("FetchBOM", a).ToSingle();
    err_ = Err(o);
    desc_ = Desc(o);
    rs = a.values[1];
    return r;
  }

  void P(const std::string& no, const std::string& category = "C") { Part(no, category); }

  // A chain of `depth` assemblies below `top`, each with a leaf beside the
  // next link.
  void Chain(const std::string& top, int depth) {
    std::string above = top;
    for (int i = 1; i <= depth; ++i) {
      const std::string link = top + "-" + std::to_string(i), leaf = link + "-LEAF";
      Sql("Insert Into PARTS (PARTNO,CATEGORYNO) Values (" + vb::Quote(link) + ",'2')");
      Sql("Insert Into PARTS (PARTNO,CATEGORYNO) Values (" + vb::Quote(leaf) + ",'1')");
      Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY) Values (" + vb::Quote(above) + "," + vb::Quote(link) + "," +
            std::to_string(i) + ")");
      Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY) Values (" + vb::Quote(above) + "," + vb::Quote(leaf) + ",1)");
      above = link;
    }
  }

  float err_ = 0;
  std::string desc_;
};

struct Bill {
  const char* name;
  std::function<void()> write;
  const char* top;
  int queries = -1;  // the line queries expected, or -1: at most one per level
};

TEST_P(ExplosionByLevel, SameRowsInTheSameOrderAsTheWalkPerAssembly) {
  const std::vector<Bill> bills = {
      {"Nulls in every column, categories Null and set",
       [this] {
         for (const char* p : {"A", "B", "C", "D", "E"}) P(p);
         Sql("Update PARTS Set CATEGORYNO=NULL, COLORNM=NULL, PARTNM=NULL Where PARTNO In ('C','E')");
         Sql("Update PARTS Set UNITNM=NULL, COLORNO=NULL Where PARTNO='B'");
         Line("A", "B", 2);
         Line("A", "C", 3);
         Line("A", "D", 4);
         Line("B", "E", 5);
         Line("C", "E", 6);
         Sql("Update ASSMBOM Set ENGQTY=NULL, WSRATE=NULL, URATE=NULL, NOTES=NULL, ENGUNIT=NULL, RPLSTATUS=NULL"
               " Where ASSMNO='A' And PARTNO='C'");
         Sql("Update ASSMBOM Set NOTES='kept', RPLSTATUS='*', WSRATE=0.05 Where ASSMNO='B'");
       },
       "A"},
      {"part numbers in two letter cases",
       [this] {
         // The top's lines are stored as 'top', SUB's half as 'Sub'; SUB is
         // named 'sub' in one place and 'SUB' in another, and read once.
         for (const char* p : {"TOP", "SUB", "MID", "x1", "X2", "Leaf"}) P(p);
         Line("top", "sub", 1);
         Line("TOP", "MID", 2);
         Line("mid", "SUB", 3);
         Line("Sub", "X1", 4);
         Line("SUB", "x2", 5);
         Line("x2", "LEAF", 6);
       },
       "Top"},
      {"categories that tie without regard to letter case",
       [this] {
         P("A");
         const char* parts[][2] = {{"b2", "c1"}, {"B1", "C1"}, {"a3", "C1"}, {"A4", "c1"}, {"z", "b"}, {"Y", "B"},
                                   {"m", "C10"}, {"M-1", "c1"}};
         for (auto& p : parts) {
           P(p[0], p[1]);
           Line("A", p[0], 1);
         }
         Line("a4", "z", 7);
         Line("A4", "Y", 8);
         Line("B1", "m", 9);
       },
       "A"},
      {"a level read in one query, its lines interleaved, in the order of one assembly's query",
       [this] {
         // S1, S2 and S3 are read together. Their categories hold Nulls,
         // the empty text, letters that tie only folded, '_' (between the
         // upper- and lower-case letters unfolded), digits ('10' before '9')
         // and non-ASCII letters (not folded); their part numbers tie on
         // category and differ in case across assemblies.
         const char* parts[][2] = {{"N2", ""},   {"N1", ""},   {"E1", ""},  {"kb", "c"}, {"Ka", "C"},
                                   {"U1", "_"},  {"B1", "B"},  {"T10", "10"}, {"T9", "9"}, {"ACC1", "\xc3\xa9"},
                                   {"ACC2", "\xc3\x89"}, {"_X", "Z"}, {"B", "Z"},  {"a", "z"}};
         for (const char* p : {"TOP", "S1", "S2", "S3"}) P(p);
         for (auto& p : parts) P(p[0], p[1]);
         Sql("Update PARTS Set CATEGORYNO=NULL Where PARTNO In ('N1','N2')");
         for (const char* s : {"S2", "S1", "S3"}) Line("TOP", s);
         const char* lines[][2] = {{"S1", "T9"},   {"S2", "B"},    {"S1", "N2"}, {"s3", "KB"}, {"S1", "ka"},
                                   {"S2", "_X"},   {"S1", "ACC2"}, {"S3", "ka"}, {"S1", "E1"}, {"S1", "U1"},
                                   {"S2", "a"},    {"S1", "B1"},   {"S1", "N1"}, {"S1", "T10"}, {"S1", "ACC1"},
                                   {"S1", "KB"},   {"S2", "n1"}};
         for (auto& l : lines) Line(l[0], l[1]);
       },
       "TOP", 3},
      {"sub-assemblies shared at several depths",
       [this] {
         // S under TOP directly and two levels down under X and Y; Y also
         // under X; S's leaves shared with T.
         for (const char* p : {"TOP", "X", "Y", "S", "T", "R1", "R2", "R3"}) P(p);
         Line("TOP", "S", 1);
         Line("TOP", "X", 2);
         Line("TOP", "T", 3);
         Line("X", "Y", 4);
         Line("X", "S", 5);
         Line("Y", "S", 6);
         Line("S", "R1", 7);
         Line("S", "R2", 8);
         Line("T", "R2", 9);
         Line("T", "R3", 10);
         Line("R3", "Y", 11);
       },
       "TOP"},
      {"components without a part row and quotes in part numbers",
       [this] {
         for (const char* p : {"O'NEIL", "B'", "C"}) P(p);
         Line("O'NEIL", "B'", 1);
         Line("O'NEIL", "GHOST", 2);
         Line("GHOST", "C", 3);
         Line("B'", "C", 4);
       },
       "o'neil"},
      {"texts that read as numbers and numbers of every size",
       [this] {
         // The level of 007, 1.50 and 12 is read by one query.
         for (const char* p : {"T", "007", "1.50", "12", "L"}) P(p, "5");
         Sql("Update PARTS Set PARTNM='007', COLORNO='1.50', COLORNM='-0', UNITNM='1E3', CATEGORYNO='10'"
             " Where PARTNO='007'");
         Line("T", "007");
         Line("T", "1.50");
         Line("T", "12");
         Line("007", "L");
         Line("1.50", "L");
         Line("12", "L");
         Sql("Update ASSMBOM Set NOTES='42', ENGUNIT='0.10', RPLSTATUS='1', ENGQTY=0.1, WSRATE=-2.5E-7,"
             " URATE=1E300 Where ASSMNO='T' And PARTNO='007'");
         Sql("Update ASSMBOM Set NOTES='-1.5', ENGUNIT='12', ENGQTY=123456789012, WSRATE=-0.0, URATE=3"
             " Where ASSMNO='007'");
         Sql("Update ASSMBOM Set NOTES='', ENGQTY=2147483648, WSRATE=-2147483649, URATE=0.3333333333333333"
             " Where ASSMNO='1.50'");
       },
       "T", 3},
      {"a chain of 60 levels", [this] { Chain("DEEP", 60); }, "DEEP"},
      {"a level of 600 assemblies",
       [this] {
         P("WIDE");
         for (int i = 0; i < 3; ++i) P("LEAF" + std::to_string(i), std::to_string(i % 2));
         for (int i = 0; i < 600; ++i) {
           const std::string a = "A" + std::to_string(i);
           P(a, std::to_string(i % 7));
           Line("WIDE", a, i);
           Line(a, "LEAF" + std::to_string(i % 3), 1);
           Line(a, "LEAF" + std::to_string((i + 1) % 3), 2);
         }
       },
       "WIDE", 3},
      {"an assembly without lines", [this] { P("LONE"); }, "LONE", 1},
  };
  for (const Bill& bill : bills) {
    SCOPED_TRACE(bill.name);
    Sql("Delete From ASSMBOM");
    Sql("Delete From PARTS");
    bill.write();
    std::vector<Row> expected;
    int reference_queries = 0;
    Reference(0, bill.top, expected, reference_queries);
    ASSERT_EQ(reference_queries, static_cast<int>(expected.size()) + 1);

    data::StatementRecorder recorder;
    Variant rs;
    ASSERT_EQ(Fetch(bill.top, rs), 1) << desc_;
    std::vector<std::string> line_queries;
    for (const auto& sql : recorder.texts())
      if (IsLineQuery(sql)) line_queries.push_back(sql);
    EXPECT_EQ(Show(RowsOf(*rs.As<data::Recordset>())), Show(expected));

    // One query per level, the leaves' level included; the top's is the
    // query of one assembly.
    int32_t levels = 0;
    for (const Row& r : expected) levels = std::max(levels, r[0].ToLong());
    EXPECT_LE(line_queries.size(), static_cast<size_t>(levels) + 1);
    if (bill.queries >= 0) {
      EXPECT_EQ(line_queries.size(), static_cast<size_t>(bill.queries));
    }
    ASSERT_FALSE(line_queries.empty());
    EXPECT_EQ(line_queries.front(), OneAssemblyQuery(bill.top));
  }
}

// The explosion is handed back as the template query opens: its columns
// with their types and sizes, disconnected, taking edits, the cursor on the
// last row appended.
TEST_P(ExplosionByLevel, TheRecordsetIsTheTemplatesWithTheCursorOnTheLastRow) {
  for (const char* p : {"TOP", "X", "Y"}) P(p);
  Line("TOP", "X", 1);
  Line("TOP", "Y", 2);
  Variant rs;
  ASSERT_EQ(Fetch("TOP", rs), 1) << desc_;
  auto r = rs.As<data::Recordset>();
  auto t = Template();
  ASSERT_EQ(r->FieldCount(), t->FieldCount());
  for (int i = 0; i < t->FieldCount(); ++i) {
    SCOPED_TRACE(t->Field(i).Name());
    EXPECT_EQ(r->Field(i).Name(), t->Field(i).Name());
    EXPECT_EQ(r->Field(i).Type(), t->Field(i).Type());
    EXPECT_EQ(r->Field(i).DefinedSize(), t->Field(i).DefinedSize());
  }
  EXPECT_EQ(r->ActiveConnection(), nullptr);
  EXPECT_EQ(r->CursorLocation(), data::adUseClient);
  EXPECT_EQ(r->CursorType(), data::adOpenStatic);
  EXPECT_EQ(r->LockType(), data::adLockBatchOptimistic);
  EXPECT_EQ(r->Field("PARTNO").Value().ToString(), "Y");
  r->AddNew();
  r->Field("BOMLEVEL").SetValue(Variant("7"));
  EXPECT_EQ(r->Field("BOMLEVEL").Value(), Variant(int32_t{7}));
  EXPECT_EQ(r->RecordCount(), 3);
}

// A BOM table whose number columns have other types than the schema's: the
// explosion's columns take those types, and each cell is what the field of
// that type holds (on SQLite a SMALLINT or INT column keeps 2.5 as stored,
// and its field rounds it).
TEST_P(ExplosionByLevel, ColumnsOfOtherTypesHoldWhatTheirFieldsHold) {
  Sql("Drop Table ASSMBOM");
  Sql("Create Table ASSMBOM (ASSMNO VARCHAR(30) NOT NULL, PARTNO VARCHAR(30) NOT NULL, RPLSTATUS VARCHAR(10),"
      " ENGQTY REAL, WSRATE SMALLINT, ENGUNIT VARCHAR(20), CHOICE VARCHAR(20), URATE BIGINT, NOTES INT,"
      " PRIMARY KEY (ASSMNO, PARTNO))");
  for (const char* p : {"TOP", "X", "Y", "Z"}) P(p);
  Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE,NOTES) Values ('TOP','X',0.5,2,300000,7)");
  Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE,NOTES) Values ('TOP','Y',NULL,-3,4,NULL)");
  Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE,NOTES) Values ('X','Z',1.25,2.5,-5,-8.5)");
  std::vector<Row> expected;
  int queries = 0;
  Reference(0, "TOP", expected, queries);
  Variant rs;
  ASSERT_EQ(Fetch("TOP", rs), 1) << desc_;
  auto r = rs.As<data::Recordset>();
  EXPECT_EQ(r->Field("PARTNO").Value().ToString(), "Y");
  EXPECT_EQ(Show({{r->Field("ENGQTY").Value(), r->Field("WSRATE").Value(), r->Field("URATE").Value()}}),
            Show({{Variant::Null(), Variant(int16_t{-3}), Variant(int32_t{4})}}));
  EXPECT_EQ(Show(RowsOf(*r)), Show(AsTheFieldsHold(expected)));
}

TEST_P(ExplosionByLevel, LoopsEndWithAnErrorWhateverTheLetterCase) {
  for (const char* p : {"A", "B", "C", "TOP", "S"}) P(p);
  Line("A", "b");
  Line("B", "a");  // written past the nesting check; 'a' reads A's lines
  Line("TOP", "C");
  Line("TOP", "S");
  Line("S", "s");
  struct Case {
    const char* assembly;
    const char* text;
  } cases[] = {
      {"A", "Nested Error! The bill of material loops: A > b > a"},
      {"b", "Nested Error! The bill of material loops: b > a > b"},
      {"TOP", "Nested Error! The bill of material loops: TOP > S > s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assembly);
    Variant rs("unchanged");
    EXPECT_EQ(Fetch(c.assembly, rs), 0);
    EXPECT_EQ(rs.ToString(), "unchanged");
    EXPECT_EQ(err_, 10000015);
    EXPECT_EQ(desc_, c.text);
  }
}

// The query of a level of several assemblies fails: the explosion returns 0
// with the database's error, and the caller's recordset stays as it was.
TEST_P(ExplosionByLevel, AFailedLevelQueryLeavesTheRecordset) {
  for (const char* p : {"TOP", "X", "Y", "L1", "L2"}) P(p);
  Line("TOP", "X");
  Line("TOP", "Y");
  Line("X", "L1");
  Line("Y", "L2");
  // Row 1 is X: the query of X and Y follows. Row 2 is L1: the query of
  // the leaves follows.
  for (int drop_at : {1, 2}) {
    SCOPED_TRACE(drop_at);
    int rows = 0;
    SetYieldHook([&] {
      if (++rows == drop_at) Sql("Alter Table ASSMBOM Rename To ASSMBOM_AWAY");
    });
    Variant rs("unchanged");
    EXPECT_EQ(Fetch("TOP", rs), 0);
    SetYieldHook(nullptr);
    Sql("Alter Table ASSMBOM_AWAY Rename To ASSMBOM");
    EXPECT_EQ(rs.ToString(), "unchanged");
    EXPECT_NE(err_, 0);
    EXPECT_FALSE(desc_.empty());
  }
  Variant rs;
  EXPECT_EQ(Fetch("TOP", rs), 1);
  EXPECT_EQ(rs.As<data::Recordset>()->RecordCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Db, ExplosionByLevel, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
