// The factory generator (factory.h): rows are written as plain INSERT
// statements so that they reach SQLite and PostgreSQL alike.
#include "factory.h"

#include <cstdio>
#include <random>

#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::bench {
namespace {

// Fills a database with a generated factory, one INSERT at a time. BuildFactory uses a single
// Writer for the whole run: parts come first, then the bills that join the levels, then orders,
// lendings and stock movements that name those parts. Random choices come from the Writer's one
// generator, so adding or removing a draw changes what is drawn after it for the same seed. The
// Writer holds references to the connection and the shape, which must outlive it. Inserts go
// through Row, which keeps the count that BuildFactory returns.
class Writer {
 public:
  Writer(data::Connection& cn, const FactoryShape& s) : cn_(cn), s_(s), rng_(s.seed) {}

  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // A quantity: a multiple of 1/4 from 1/4 to max, or a decimal one.
  std::string Qty(int max) {
    // For max 3, Pick(12) gives 0 to 11, hence 0.25 to 3. Quarters are exact in binary, so sums of
    // them carry no rounding error.
    if (s_.exact) return Num((1 + Pick(max * 4)) / 4.0);
    // For max 3 this runs from 0.11 to 3.1: the added 0.1 shifts the whole range, past max as
    // well.
    return Num((1 + Pick(max * 100)) / 100.0 + 0.1);
  }
  static std::string Num(double d) { return vb::FormatDouble(d); }
  std::string Day(int offset) {
    return "'" + vb::FormatDate(vb::DateAdd("d", offset, s_.start)) + "'";
  }
  // A date within the horizon, some of them before the start (overdue).
  std::string SomeDay() { return Day(Pick(s_.horizon_days + 14) - 7); }
  // Joins the texts as they are: callers quote strings and dates and pass numbers and NULL bare.
  // The row is counted once Execute has returned.
  void Row(const std::string& table, const std::string& cols, const std::string& values) {
    cn_.Execute("INSERT INTO " + table + " (" + cols + ") VALUES (" + values + ")");
    ++rows_;
  }
  // A posted stock transaction with one line.
  void Stock(const std::string& type, const std::string& date, const std::string& reference, const std::string& part,
             const std::string& qty, const std::string& lend_back = "NULL") {
    const std::string tranno = "GT" + std::to_string(++tran_);
    Row("STKTRANHD", "TRANNO,TRANTYPE,TRANDT,STATUSSN,LENDRDT",
        Q(tranno) + "," + Q(type) + "," + date + ",1," + lend_back);
    Row("STKTRANDT", "TRANNO,REFERENCE,SN,PARTNO,QTY", Q(tranno) + "," + Q(reference) + ",1," + Q(part) + "," + qty);
    // Has to stay the last step: callers pass last_tran_ itself as the reference, and it arrives
    // by const reference, so setting it earlier would make the transaction refer to itself.
    last_tran_ = tranno;
  }
  static std::string Q(const std::string& s) { return vb::Quote(s); }

  data::Connection& cn_;
  const FactoryShape& s_;
  std::mt19937 rng_;
  int64_t rows_ = 0;
  int tran_ = 0;
  std::string last_tran_;
};

}  // namespace

const std::vector<std::string>& FactoryTables() {
  static const std::vector<std::string> t = {"PARTS", "ASSMBOM",   "UNITS",     "COHD",       "CODETAIL",
                                             "MMODTBOM", "MPSHD",  "MPSDT",     "STKTRANHD",  "STKTRANDT",
                                             "STKCLOSEHD", "POHD", "PODT",      "SOHD",       "SODT",
                                             "SODTBOM"};
  return t;
}

// The padding gives fixed-width numbers up to 99999: level 5, part 7 is P5-00007, and the prefix
// P5-000 covers parts 0 to 99.
std::string FactoryPart(int level, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "P%d-%05d", level, n);
  return buf;
}

// With open lines, the shape needs at least two levels with parts in each, because any_part(1)
// picks from the levels below the top.
int64_t BuildFactory(data::Connection& cn, const FactoryShape& s) {
  Writer w(cn, s);
  const int levels = static_cast<int>(s.levels.size());
  const char* units[] = {"PCS", "KG", "M", "BOX"};  // BOX has no UNITS row
  cn.BeginTrans();
  // Units the database already has keep their rows.
  for (const char* row : {"'PCS',0,1", "'KG',1,0", "'M',NULL,0"}) {
    const std::string unit = std::string(row).substr(0, std::string(row).find(','));
    auto rs = cn.Execute("SELECT COUNT(*) FROM UNITS WHERE UNITNM=" + unit);
    if (rs->Field(0).Value().ToLong() == 0) w.Row("UNITS", "UNITNM,UPROPSN,INDIVI", row);
  }
  for (int l = 0; l < levels; ++l)
    for (int n = 0; n < s.levels[l]; ++n) {
      const bool leaf = l == levels - 1;
      // About one part in four gets BOX, a unit without a UNITS row. Lead times run from 0 to 7,
      // and POTYPESN 0 keeps the part inside the planning benchmark's result-set select, which
      // drops 1.
      w.Row("PARTS", "PARTNO,PARTNM,CATEGORYNO,CATEGORYNM,COLORNM,UNITNM,LEADTIME,MTYPESN,POTYPESN",
            w.Q(FactoryPart(l, n)) + ",'Part " + std::to_string(l) + "/" + std::to_string(n) + "','C" +
                std::to_string(n % 7) + "','Category " + std::to_string(n % 7) + "','Grey','" + units[w.Pick(4)] +
                "'," + std::to_string(w.Pick(8)) + "," + (leaf ? "1" : "2") + ",0");
    }
  // Bills: each assembly uses components of the next level, shared among
  // assemblies, and some one more two levels down.
  for (int l = 0; l + 1 < levels; ++l)
    for (int n = 0; n < s.levels[l]; ++n) {
      std::vector<std::string> used;
      auto line = [&](int level) {
        std::string c = FactoryPart(level, w.Pick(s.levels[level]));
        // A repeated component is dropped, not drawn again, so no assembly lists a part twice but
        // some have fewer lines: draws 7, 7, 9 give two.
        for (auto& u : used)
          if (u == c) return;
        used.push_back(c);
        w.Row("ASSMBOM", "ASSMNO,PARTNO,ENGQTY,WSRATE,URATE",
              w.Q(FactoryPart(l, n)) + "," + w.Q(c) + "," + w.Qty(3) + "," + (s.exact ? "0" : "0.05") + ",1");
      };
      for (int k = 0; k < s.components; ++k) line(l + 1);
      // The level test comes first, so assemblies just above the leaves use up no random draw
      // here.
      if (l + 2 < levels && w.Chance(s.extra)) line(l + 2);
    }
  auto any_part = [&](int from_level) {
    // The level is picked first, each equally likely, so a part on a small level comes up more
    // often than one on a large level.
    const int l = from_level + w.Pick(levels - from_level);
    return FactoryPart(l, w.Pick(s.levels[l]));
  };
  auto top_part = [&] { return FactoryPart(0, w.Pick(s.levels[0])); };

  // Customer orders with shipments and returns, stock-build orders with
  // schedule lines, saved lists and issues.
  for (int k = 0; k < s.open_lines; ++k) {
    const std::string cono = "GCO" + std::to_string(k);
    const bool build = k % 2 == 1;
    const std::string part = build ? any_part(0) : top_part();
    const std::string ship = w.SomeDay();
    w.Row("COHD", "CONO,COPROP,ISDEFBOM,STATUSSN,SHIPDT,MAKEDT",
          w.Q(cono) + "," + (build ? "1" : "0") + "," + (build && k % 6 == 1 ? "1" : "0") + "," +
              (k % 10 == 3 ? "5" : "1") + "," + ship + "," + w.SomeDay());
    const std::string qty = w.Qty(40);
    w.Row("CODETAIL", "CONO,SN,PARTNO,COQTY,TEMPLETQTY", w.Q(cono) + ",1," + w.Q(part) + "," + qty + ",0");
    if (k % 3 == 0) w.Stock("STK030SHIP", w.SomeDay(), cono, part, "-" + w.Qty(20));
    if (k % 9 == 0) w.Stock("STK031RTN", w.SomeDay(), cono, part, w.Qty(5));
    w.Row("MPSHD", "MONO,STATUSSN", w.Q("GMO" + std::to_string(k)) + ",1");
    w.Row("MPSDT", "MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN",
          w.Q("GMO" + std::to_string(k)) + "," + w.Q(cono) + ",1," + w.SomeDay() + "," +
              w.Day(s.horizon_days + 30) + "," + qty + "," + (k % 17 == 5 ? "1" : "0"));
    // Same condition as ISDEFBOM 1 in COHD (k = 1, 7, 13), so exactly the orders marked there get
    // a saved list; change both together.
    if (build && k % 6 == 1) {
      w.Row("MMODTBOM", "CONO,PARTNO,QTY", w.Q(cono) + "," + w.Q(any_part(1)) + "," + w.Qty(50));
    }
    if (build && k % 4 == 1) w.Stock("STK020MISS", w.SomeDay(), cono, any_part(1), "-" + w.Qty(10));
    if (build && k % 8 == 1) w.Stock("STK021RTN1", w.SomeDay(), cono, any_part(1), w.Qty(3));
    if (build && k % 5 == 1) w.Stock("STK022REVMO", w.SomeDay(), cono, part, w.Qty(10));
  }
  // Purchase orders with receipts; subcontracting orders with material,
  // issues, returns and receipts; lendings with returns; returns to a
  // supplier with replacements.
  for (int k = 0; k < s.open_lines; ++k) {
    const std::string pono = "GPO" + std::to_string(k);
    const std::string part = any_part(1);
    w.Row("POHD", "PONO,STATUSSN,SHIPDT,EDITDT", w.Q(pono) + ",1," + w.SomeDay() + "," + w.SomeDay());
    w.Row("PODT", "PONO,SN,PARTNO,POQTY,DEDUCTQTY", w.Q(pono) + ",1," + w.Q(part) + "," + w.Qty(60) + ",0");
    if (k % 4 == 0)
      w.Row("PODT", "PONO,SN,PARTNO,POQTY,DEDUCTQTY", w.Q(pono) + ",2," + w.Q(part) + "," + w.Qty(30) + ",0");
    // Every ninth order may receive up to 200 against a first line of about 60 at most, so some
    // receipts exceed what was ordered.
    if (k % 3 == 0) w.Stock("STK010POREV", w.SomeDay(), pono, part, w.Qty(k % 9 == 0 ? 200 : 40));

    const std::string sono = "GSO" + std::to_string(k);
    const std::string made = any_part(0);
    w.Row("SOHD", "SONO,STATUSSN,STATUSDT,SHIPDT,EDITDT",
          w.Q(sono) + ",1," + w.SomeDay() + "," + w.SomeDay() + "," + w.SomeDay());
    w.Row("SODT", "SONO,PARTNO,MQTY", w.Q(sono) + "," + w.Q(made) + "," + w.Qty(30));
    const std::string material = any_part(1);
    w.Row("SODTBOM", "SONO,PARTNO,QTY", w.Q(sono) + "," + w.Q(material) + "," + w.Qty(50));
    if (k % 2 == 0) w.Stock("STK020MISSSO", w.SomeDay(), sono, material, "-" + w.Qty(30));
    if (k % 5 == 0) w.Stock("STK021RTNSO", w.SomeDay(), sono, material, w.Qty(40));
    if (k % 3 == 1) w.Stock("STK022REVSO", w.SomeDay(), sono, made, w.Qty(20));

    const std::string lent = any_part(1);
    w.Stock("STK024LEND", w.SomeDay(), "", lent, "-" + w.Qty(10), w.SomeDay());
    // Every other lending gets a return that names the lending's transaction through last_tran_,
    // so no other Stock call may come between the two.
    if (k % 2 == 0) w.Stock("STK024LEND", w.SomeDay(), w.last_tran_, lent, w.Qty(4));
    const std::string returned = any_part(1);
    w.Stock("STK011PORTN", w.SomeDay(), pono, returned, "-" + w.Qty(12));
    if (k % 2 == 1) w.Stock("STK010POREV", w.SomeDay(), w.last_tran_, returned, w.Qty(5));
  }
  // Stock: a close, the opening balances the day after, movements since,
  // and the two types the on-hand sum leaves out.
  w.Row("STKCLOSEHD", "CLOSEDT,STATUSSN", w.Day(-40) + ",1");
  for (int k = 0; k < s.open_lines * 4; ++k) {
    const std::string part = any_part(0);
    w.Stock("STK027CLOSE", w.Day(-39), "", part, w.Qty(100));
    // Pick(30) gives days -39 to -10, so these movements fall on or after the opening balance and
    // before the start.
    w.Stock(k % 2 ? "STK020MISS" : "STK010POREV", w.Day(-39 + w.Pick(30)), "", part, w.Qty(100));
    if (k % 7 == 0) w.Stock("STK024MRPL", w.Day(-20), "", part, w.Qty(10));
  }
  cn.CommitTrans();
  return w.rows_;
}

}  // namespace erp::bench
