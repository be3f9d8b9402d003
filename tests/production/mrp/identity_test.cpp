// The fast run against the row-by-row run, on generated factories
// with the awkward cases written in by SQL, through every entry: what a
// client can observe must be the same, down to the bit pattern of every
// cell, the events with their counters, and the error at every event and at
// the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "mrp/cmrp.h"
#include "mrp_db.h"

namespace mrp_test {
namespace {

using gantor::mrp::CMRP;

// Everything of a run that a client can observe, written out as text with
// numbers by their bit patterns.
std::string Cell(const Variant& v) {
  // Null and Empty get different words, so a cell that turns from one into the other shows up as a
  // difference.
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "Empty";
  if (v.IsNumber()) {
    // Every numeric kind is widened to a double, and the type name in front keeps the kinds apart:
    // a Long 1 and a Double 1 have the same bits but different text. Bit patterns also separate 0
    // from -0, which compare equal as numbers.
    const double d = v.ToDouble();
    uint64_t bits;
    // Copying the bytes is the defined way to read a double's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &d, sizeof bits);
    return v.TypeName() + ":" + std::to_string(bits);
  }
  return v.TypeName() + ":" + v.ToString();
}

// Writes one line each for the error, the events, the counts, the fields and the cursor, then one
// line per row with "|" after each cell. `Same` splits on exactly these separators. The recordset
// is changed on the way: its cursor moves and its sort is cleared.
std::string Observe(CMRP& o, const Variant& result, const std::string& events) {
  std::ostringstream out;
  out << "err " << o.err.number << " " << o.err.description << "\n" << events;
  auto rs = result.As<data::Recordset>();
  if (!rs) return out.str() + "no result\n";
  out << "count " << rs->RecordCount() << " sort " << rs->Sort() << "\n";
  for (int i = 0; i < rs->FieldCount(); ++i)
    out << rs->Field(i).Name() << ":" << rs->Field(i).Type() << ":" << rs->Field(i).DefinedSize() << " ";
  out << "\n";
  // An empty result has no current row to read, so only its EOF state is recorded.
  if (rs->RecordCount() == 0) return out.str() + "eof " + std::to_string(rs->EOF()) + "\n";
  // The position the run left the cursor on is part of the result, and must be read before the
  // loops below move it.
  out << "at " << (rs->EOF() ? std::string("EOF") : rs->Field("PARTNO").Value().ToString()) << "\n";
  // The rows in the current order, then in the store's own order.
  for (const char* sort : {"", "*"}) {
    // "*" only marks the second pass and is never used as a sort. The pass in the current order
    // has to come first, because clearing the sort loses that order.
    if (*sort) rs->SetSort("");
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
      for (int i = 0; i < rs->FieldCount(); ++i) out << Cell(rs->Field(i).Value()) << "|";
      out << "\n";
    }
  }
  return out.str();
}

// Runs an entry twice, row by row and fast, and compares the two texts. The largest tolerated
// difference is collected over all comparisons of a test and judged once, in `TearDown`.
class Identity : public MrpDb {
 protected:
  // One run of an entry on a CMRP of this test's own, by either path.
  std::string RunOnce(bool row_by_row, const std::function<Variant(CMRP&)>& entry, const Variant& from,
                      const Variant& to) {
    // A new object for each run, so that no error, setting or cached state of one path can reach
    // the other.
    auto o = std::make_shared<CMRP>();
    o->Let("Language", Variant("Unicode"));
    o->Let("UserID", Variant("u1"));
    o->Let("ConnectionString", Variant(cs_));
    o->Let("MRPFromDate", from);
    o->Let("MRPToDate", to);
    // Selects the path, and so must be set before the entry is called.
    o->row_by_row = row_by_row;
    std::string events;
    int n = 0;
    // The handler captures the locals by reference, which holds because the run finishes inside
    // this function. Capturing `o` by reference also keeps the object from owning itself through
    // its own handler.
    o->Connect("NoticeProgress", [&](Args& a) {
      // One line per event, such as "1:4/17 e0": the three arguments, then the error number at
      // that moment. It is written before the handler changes anything, so it shows what the run
      // passed in.
      events += std::to_string(a[0].ToLong()) + ":" + std::to_string(a[1].ToLong()) + "/" +
                std::to_string(a[2].ToLong()) + " e" + std::to_string(o->err.number) + "\n";
      // Counters rewritten by the handler stay.
      if (++n % 5 == 0) a[1] = Variant(a[1].ToLong() + 10);
      // `n` counts events across the whole run, not per mission. The third event alone gets 99 as
      // its third argument, while every fifth adds 10 to its second. Both paths must carry such
      // changes on in the same way, or later lines differ.
      if (n == 3) a[2] = Variant(int32_t{99});
    });
    const Variant result = entry(*o);
    return Observe(*o, result, events);
  }
  // Exact data: the same text. Decimal data: the same but for doubles that
  // the engine's own SUMs feed (their order of addition is the engine's),
  // whose largest distance in units in the last place is reported.
  void Same(const char* what, const std::function<Variant(CMRP&)>& entry, const Variant& from, const Variant& to,
            bool exact) {
    SCOPED_TRACE(what);
    const std::string row_by_row = RunOnce(true, entry, from, to);
    const std::string fast = RunOnce(false, entry, from, to);
    // Exact data must match to the last character, and the expectation prints both texts if it
    // doesn't. Decimal data goes on to the cell comparison only when the texts differ.
    if (exact || row_by_row == fast) {
      EXPECT_EQ(row_by_row, fast);
      return;
    }
    // `getline` yields no empty part after a final separator, so "a|b|" gives two parts and not
    // three.
    auto split = [](const std::string& text, char sep) {
      std::vector<std::string> parts;
      std::stringstream in(text);
      for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
      return parts;
    };
    const auto a = split(row_by_row, '\n'), b = split(fast, '\n');
    // Equal line counts are needed before the lines are paired by index; a missing event or row
    // ends the comparison here.
    ASSERT_EQ(a.size(), b.size()) << row_by_row << "\n---\n" << fast;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      // Lines without "|", such as the error, an event or the counts, come back as a single part.
      // If they differ they fail the Double check below, so the tolerance reaches row cells only.
      const auto x = split(a[i], '|'), y = split(b[i], '|');
      ASSERT_EQ(x.size(), y.size()) << a[i] << "\n" << b[i];
      for (size_t k = 0; k < x.size(); ++k) {
        if (x[k] == y[k]) continue;
        // Both cells must be Doubles. A changed type, a Null against a number or a different
        // Currency is an error even on decimal data.
        ASSERT_TRUE(x[k].rfind("Double:", 0) == 0 && y[k].rfind("Double:", 0) == 0) << x[k] << " " << y[k];
        // Skips the 7 characters of "Double:" and subtracts the bit patterns. Neighbouring doubles
        // of one sign have neighbouring patterns, so the result counts units in the last place.
        // The unsigned subtraction wraps and the cast restores the sign: patterns 5 and 7 give -2,
        // then 2.
        const int64_t ulp = std::llabs(static_cast<int64_t>(std::stoull(x[k].substr(7)) - std::stoull(y[k].substr(7))));
        max_ulp_ = std::max(max_ulp_, ulp);
      }
    }
  }
  void TearDown() override {
    if (max_ulp_) std::printf("largest difference on decimal data: %lld units in the last place\n",
                              static_cast<long long>(max_ulp_));
    // A difference within tolerance doesn't fail in `Same`; the worst one over all variations and
    // entries is held to 64 units here.
    EXPECT_LE(max_ulp_, 64);
    MrpDb::TearDown();
  }
  int64_t max_ulp_ = 0;
};

// One factory to compare on. `exact` chooses both the kind of data generated and the strictness of
// the comparison; `sql` is run on the finished factory, after its date placeholders are filled in.
struct Variation {
  const char* name;
  bool exact;
  std::vector<std::string> sql;
};

TEST_P(Identity, GeneratedFactoriesThroughEveryEntry) {
  // Only "decimal" is compared with a tolerance; every other variation must match bit for bit. The
  // statements build on generated rows and on each other: the 'X1' lines are copied from order
  // GCO0, and in the negative bucket case ten A0 at a usage of -1 ask for -10 of AX.
  const Variation variations[] = {
      {"exact", true, {}},
      {"decimal", false, {}},
      {"lower-case spellings", true,
       {"UPDATE ASSMBOM SET PARTNO='p2-00001' WHERE PARTNO='P2-00001'",
        "UPDATE ASSMBOM SET PARTNO='p1-00002' WHERE PARTNO='P1-00002'"}},
      {"negative usage", true, {"UPDATE ASSMBOM SET ENGQTY=-ENGQTY WHERE PARTNO='P1-00001'"}},
      {"null lead time", true, {"UPDATE PARTS SET LEADTIME=NULL WHERE PARTNO='P0-00001'"}},
      {"null unit", true, {"UPDATE PARTS SET UNITNM=NULL WHERE PARTNO='P2-00003'"}},
      {"urate 0", true, {"UPDATE ASSMBOM SET URATE=0 WHERE ASSMNO='P0-00000'"}},
      {"cycle", true, {"INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('P2-00000','P0-00000',1,0,1)"}},
      // Bill lines that join no PARTS row, by assembly or by component (a
      // trailing blank is part of the key).
      {"bill lines without a part", true,
       {"INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('P0-00000','NOPART',1,0,1)",
        "INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('P0-00001','p2-00002 ',1,0,1)",
        "INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('NOASSM','P2-00000',1,0,1)"}},
      {"left out", true, {"UPDATE PARTS SET POTYPESN=1 WHERE PARTNO='P1-00000'"}},
      {"status values", true,
       {"UPDATE COHD SET STATUSSN=5 WHERE CONO='GCO0'", "UPDATE COHD SET STATUSSN=2 WHERE CONO='GCO2'",
        "UPDATE COHD SET COPROP=NULL WHERE CONO='GCO4'", "UPDATE PARTS SET POTYPESN=NULL WHERE PARTNO='P0-00002'",
        "UPDATE MPSDT SET MOPROPSN=1 WHERE MONO='GMO1'", "UPDATE MPSDT SET MOPROPSN=NULL WHERE MONO='GMO3'",
        "UPDATE MPSHD SET STATUSSN=5 WHERE MONO='GMO5'", "UPDATE MPSHD SET STATUSSN=2 WHERE MONO='GMO7'",
        "UPDATE POHD SET STATUSSN=0 WHERE PONO='GPO1'", "UPDATE SOHD SET STATUSSN=0 WHERE SONO='GSO2'",
        "UPDATE STKTRANHD SET STATUSSN=0 WHERE TRANNO='GT3'"}},
      {"documents on bucket ends and after the last", true,
       {"UPDATE POHD SET SHIPDT={END3} WHERE PONO='GPO0'", "UPDATE COHD SET SHIPDT={END3} WHERE CONO='GCO0'",
        "UPDATE COHD SET MAKEDT={END2} WHERE CONO='GCO1'", "UPDATE SOHD SET STATUSDT={END2} WHERE SONO='GSO1'",
        "UPDATE POHD SET SHIPDT={LATE} WHERE PONO='GPO2'", "UPDATE COHD SET SHIPDT={LATE} WHERE CONO='GCO2'",
        "UPDATE MPSDT SET MODT={END1} WHERE MONO='GMO1'"}},
      {"over-shipment, over-receipt, returns beyond issues", true,
       {"INSERT INTO STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) VALUES ('X1','STK030SHIP',{END1},1)",
        "INSERT INTO STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY) SELECT 'X1',CONO,1,PARTNO,-500 FROM CODETAIL WHERE "
        "CONO='GCO0'",
        "INSERT INTO STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) VALUES ('X2','STK010POREV',{END1},1)",
        "INSERT INTO STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY) SELECT 'X2',PONO,1,PARTNO,900 FROM PODT WHERE "
        "PONO='GPO1' AND SN=1",
        "INSERT INTO STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) VALUES ('X3','STK021RTNSO',{END1},1)",
        "INSERT INTO STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY) SELECT 'X3',SONO,1,PARTNO,70 FROM SODTBOM WHERE "
        "SONO='GSO1'"}},
      {"a negative bucket, then a call of 0", true,
       {"INSERT INTO PARTS (PARTNO,CATEGORYNM,UNITNM,LEADTIME,MTYPESN,POTYPESN) VALUES ('A0','c','KG',0,2,0)",
        "INSERT INTO PARTS (PARTNO,CATEGORYNM,UNITNM,LEADTIME,MTYPESN,POTYPESN) VALUES ('A1','c','KG',0,2,0)",
        "INSERT INTO PARTS (PARTNO,CATEGORYNM,UNITNM,LEADTIME,MTYPESN,POTYPESN) VALUES ('AX','c','KG',0,1,0)",
        "INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('A0','AX',-1,0,1)",
        "INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES ('A1','P2-00000',1,0,1)",
        "INSERT INTO COHD (CONO,COPROP,STATUSSN,SHIPDT,MAKEDT) VALUES ('Z0',0,1,{LATE},{LATE})",
        "INSERT INTO CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY) VALUES ('Z0',1,'A0',10,0)",
        "INSERT INTO CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY) VALUES ('Z0',2,'A1',10,0)",
        "INSERT INTO MPSHD (MONO,STATUSSN) VALUES ('Z0',1)",
        "INSERT INTO MPSDT (MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN) VALUES ('Z0','Z0',1,{END1},{LATE},10,0)",
        "INSERT INTO MPSDT (MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN) VALUES ('Z0','Z0',2,{END1},{LATE},10,0)"}},
      {"nulls in document quantities and types", true,
       {"UPDATE CODETAIL SET TEMPLETQTY=NULL WHERE CONO IN ('GCO0','GCO1')",
        "UPDATE PODT SET DEDUCTQTY=NULL WHERE PONO='GPO0'", "UPDATE SODT SET MQTY=NULL WHERE SONO='GSO0'",
        "UPDATE SODTBOM SET QTY=NULL WHERE SONO='GSO1'", "UPDATE MPSDT SET MOQTY=NULL WHERE MONO='GMO2'",
        "UPDATE STKTRANDT SET QTY=NULL WHERE TRANNO='GT2'", "UPDATE PARTS SET MTYPESN=NULL WHERE PARTNO='P1-00001'",
        "UPDATE COHD SET ISDEFBOM=NULL WHERE CONO='GCO3'"}},
      {"an open customer order without a ship date", true, {"UPDATE COHD SET SHIPDT=NULL WHERE CONO='GCO0'"}},
      {"open material without an approval date", true, {"UPDATE SOHD SET STATUSDT=NULL"}},
      {"lower-case documents", true,
       {"UPDATE CODETAIL SET PARTNO='p0-00001' WHERE PARTNO='P0-00001'",
        "UPDATE STKTRANDT SET REFERENCE='gpo0' WHERE REFERENCE='GPO0'",
        "UPDATE PODT SET PARTNO='p1-00001' WHERE PARTNO='P1-00001'"}},
      // Every key of the documents and bills in the other case: the
      // statements find them all, the usage look-up only exact spellings.
      {"every document key in lower case", true,
       {"UPDATE CODETAIL SET CONO=LCASE(CONO), PARTNO=LCASE(PARTNO)", "UPDATE MPSDT SET CONO=LCASE(CONO), MONO=LCASE(MONO)",
        "UPDATE MMODTBOM SET CONO=LCASE(CONO), PARTNO=LCASE(PARTNO)",
        "UPDATE STKTRANDT SET TRANNO=LCASE(TRANNO), REFERENCE=LCASE(REFERENCE), PARTNO=LCASE(PARTNO)",
        "UPDATE SODT SET SONO=LCASE(SONO), PARTNO=LCASE(PARTNO)", "UPDATE SODTBOM SET SONO=LCASE(SONO), PARTNO=LCASE(PARTNO)",
        "UPDATE PODT SET PONO=LCASE(PONO), PARTNO=LCASE(PARTNO)", "UPDATE ASSMBOM SET ASSMNO=LCASE(ASSMNO)",
        "UPDATE PARTS SET UNITNM=LCASE(UNITNM) WHERE PARTNO LIKE 'P1%'"}},
      // One part, order or assembly spelled in both cases across its rows.
      {"keys in both cases", true,
       {"UPDATE CODETAIL SET CONO=LCASE(CONO) WHERE CONO IN ('GCO1','GCO3','GCO4')",
        "UPDATE CODETAIL SET PARTNO=LCASE(PARTNO) WHERE CONO IN ('GCO0','GCO5','GCO7')",
        "UPDATE MPSDT SET CONO=LCASE(CONO) WHERE MONO IN ('GMO1','GMO2')",
        "UPDATE MMODTBOM SET PARTNO=LCASE(PARTNO) WHERE CONO IN ('GCO1')",
        "UPDATE STKTRANDT SET REFERENCE=LCASE(REFERENCE) WHERE TRANNO IN ('GT1','GT4','GT9','GT16','GT25')",
        "UPDATE STKTRANDT SET PARTNO=LCASE(PARTNO) WHERE TRANNO IN ('GT2','GT3','GT8','GT27','GT30','GT40')",
        "UPDATE SODTBOM SET PARTNO=LCASE(PARTNO) WHERE SONO IN ('GSO0','GSO3')",
        "UPDATE SODT SET PARTNO=LCASE(PARTNO) WHERE SONO IN ('GSO1','GSO2')",
        "UPDATE PODT SET PARTNO=LCASE(PARTNO) WHERE SN=2",
        "UPDATE ASSMBOM SET ASSMNO=LCASE(ASSMNO) WHERE PARTNO LIKE 'P1-0000%'",
        "UPDATE ASSMBOM SET PARTNO=LCASE(PARTNO) WHERE PARTNO LIKE 'P2-0000%'",
        "UPDATE PARTS SET UNITNM=LCASE(UNITNM) WHERE PARTNO LIKE 'P2-0000%'"}},
  };
  // Taken once, so all variations and both paths share one start. It moves with the day the test
  // is run, and so does its weekday, which is why the bucket ends are computed and not written
  // out.
  const Date start = vb::DateAdd("d", 3, vb::Today());
  for (const auto& v : variations) {
    SCOPED_TRACE(v.name);
    // Each variation starts from empty tables, so its changes can't leak into the next one.
    for (const auto& t : bench::FactoryTables()) Sql("DELETE FROM " + t);
    bench::FactoryShape shape;
    // The variations name parts and documents of this factory. With a smaller shape an UPDATE
    // could match no row and the variation would quietly test the plain factory.
    shape.levels = {4, 5, 6};
    shape.open_lines = 10;
    shape.exact = v.exact;
    shape.start = start;
    bench::BuildFactory(*cn_, shape);
    // Bucket ends of the 2-week horizon from `start` (a Sunday on or after
    // it, then weekly), and a day after the last bucket.
    const Date end1 = gantor::mrp::ShiftToSunday(start, 0);
    // Gives a quoted date for the SQL. If `end1` is 2030/01/13, {END2} becomes '2030/01/20' and
    // {END3} '2030/01/27'. {LATE}, 400 days on, lies beyond even the 24 weekly buckets of an
    // 8-week horizon.
    auto lit = [](Date d) { return "'" + vb::FormatDate(d) + "'"; };
    // Each statement is copied, since the list is const and the placeholders are replaced in
    // place. The listed order is kept.
    for (std::string s : v.sql) {
      s = vb::Replace(s, "{END1}", lit(end1));
      s = vb::Replace(s, "{END2}", lit(vb::DateAdd("d", 7, end1)));
      s = vb::Replace(s, "{END3}", lit(vb::DateAdd("d", 14, end1)));
      s = vb::Replace(s, "{LATE}", lit(vb::DateAdd("d", 400, end1)));
      Sql(s);
    }

    // Opens a new recordset on every call. An entry is called once per path, so the second run
    // never receives a list whose cursor the first has moved.
    auto wanted_list = [&](const std::string& where) {
      auto rs = std::make_shared<data::Recordset>();
      rs->Open("SELECT * FROM PARTS WHERE " + where, cn_, data::adOpenStatic, data::adLockReadOnly);
      return rs;
    };
    // CalcMRP must stay first, because the other horizons below reach it as `entries[0]`. The
    // lambdas refer to locals of this loop pass and are used only within it.
    const std::pair<const char*, std::function<Variant(CMRP&)>> entries[] = {
        {"CalcMRP", [](CMRP& o) { return o.CalcMRP(); }},
        {"CheckMRP leaf", [](CMRP& o) { return o.CheckMRP("P2-00001", Variant::Missing()); }},
        {"CheckMRP assembly", [](CMRP& o) { return o.CheckMRP("P1-00000", Variant::Missing()); }},
        {"CheckMRP unknown", [](CMRP& o) { return o.CheckMRP("NOSUCH", Variant::Missing()); }},
        {"CheckMRP list",
         [&](CMRP& o) {
           // P2-00000 satisfies both halves of the condition, yet SQL returns its row once.
           return o.CheckMRP("", Variant(wanted_list("PARTNO IN ('P2-00000','P2-00002','P1-00003') OR PARTNO='P2-00000'")));
         }},
        {"CheckMRP empty list", [&](CMRP& o) { return o.CheckMRP("", Variant(wanted_list("PARTNO='NONE'"))); }},
        // The wanted part compares exactly, case included; a wanted list is
        // searched exactly as well.
        {"CheckMRP leaf in lower case", [](CMRP& o) { return o.CheckMRP("p2-00001", Variant::Missing()); }},
        {"CheckMRP list in lower case",
         [&](CMRP& o) {
           auto rs = std::make_shared<data::Recordset>();
           // Only the list's spelling changes: P2-00000 is handed over as p2-00000 while PARTS
           // keeps its own.
           rs->Open("SELECT LCASE(PARTNO) AS PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM FROM PARTS WHERE PARTNO IN "
                    "('P2-00000','P2-00002')",
                    cn_, data::adOpenStatic, data::adLockReadOnly);
           return o.CheckMRP("", Variant(rs));
         }},
    };
    for (const auto& [name, entry] : entries) {
      // 14 days make a horizon of two weeks, the one the bucket ends above are meant for.
      Same(name, entry, Variant(start), Variant(vb::DateAdd("d", 14, start)), v.exact);
    }
    // Other horizons and a time of day in the start.
    Same("1 week", entries[0].second, Variant(start), Variant(vb::DateAdd("d", 5, start)), v.exact);
    // 70 days are ten weeks, but the horizon stops at eight. The 15 hours stay in the dates
    // through the shift to Sunday, so both paths have to place documents against bucket dates that
    // carry a time.
    Same("8 weeks", entries[0].second, Variant(vb::DateAdd("h", 15, start)), Variant(vb::DateAdd("d", 70, start)),
         v.exact);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, Identity, test::Backends(), test::BackendName);

}  // namespace
}  // namespace mrp_test
