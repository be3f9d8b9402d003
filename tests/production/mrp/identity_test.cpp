// The fast run against the run as first stated, on generated factories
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
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "Empty";
  if (v.IsNumber()) {
    const double d = v.ToDouble();
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return v.TypeName() + ":" + std::to_string(bits);
  }
  return v.TypeName() + ":" + v.ToString();
}

std::string Observe(CMRP& o, const Variant& result, const std::string& events) {
  std::ostringstream out;
  out << "err " << o.err.number << " " << o.err.description << "\n" << events;
  auto rs = result.As<data::Recordset>();
  if (!rs) return out.str() + "no result\n";
  out << "count " << rs->RecordCount() << " sort " << rs->Sort() << "\n";
  for (int i = 0; i < rs->FieldCount(); ++i)
    out << rs->Field(i).Name() << ":" << rs->Field(i).Type() << ":" << rs->Field(i).DefinedSize() << " ";
  out << "\n";
  if (rs->RecordCount() == 0) return out.str() + "eof " + std::to_string(rs->EOF()) + "\n";
  out << "at " << (rs->EOF() ? std::string("EOF") : rs->Field("PARTNO").Value().ToString()) << "\n";
  // The rows in the current order, then in the store's own order.
  for (const char* sort : {"", "*"}) {
    if (*sort) rs->SetSort("");
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
      for (int i = 0; i < rs->FieldCount(); ++i) out << Cell(rs->Field(i).Value()) << "|";
      out << "\n";
    }
  }
  return out.str();
}

class Identity : public MrpDb {
 protected:
  // One run of an entry on a CMRP of this test's own, by either path.
  std::string RunOnce(bool stated, const std::function<Variant(CMRP&)>& entry, const Variant& from,
                      const Variant& to) {
    auto o = std::make_shared<CMRP>();
    o->Let("Language", Variant("Unicode"));
    o->Let("UserID", Variant("u1"));
    o->Let("ConnectionString", Variant(cs_));
    o->Let("MRPFromDate", from);
    o->Let("MRPToDate", to);
    o->stated_path = stated;
    std::string events;
    int n = 0;
    o->Connect("NoticeProgress", [&](Args& a) {
      events += std::to_string(a[0].ToLong()) + ":" + std::to_string(a[1].ToLong()) + "/" +
                std::to_string(a[2].ToLong()) + " e" + std::to_string(o->err.number) + "\n";
      // Counters rewritten by the handler stay.
      if (++n % 5 == 0) a[1] = Variant(a[1].ToLong() + 10);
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
    const std::string stated = RunOnce(true, entry, from, to);
    const std::string fast = RunOnce(false, entry, from, to);
    if (exact || stated == fast) {
      EXPECT_EQ(stated, fast);
      return;
    }
    auto split = [](const std::string& text, char sep) {
      std::vector<std::string> parts;
      std::stringstream in(text);
      for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
      return parts;
    };
    const auto a = split(stated, '\n'), b = split(fast, '\n');
    ASSERT_EQ(a.size(), b.size()) << stated << "\n---\n" << fast;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const auto x = split(a[i], '|'), y = split(b[i], '|');
      ASSERT_EQ(x.size(), y.size()) << a[i] << "\n" << b[i];
      for (size_t k = 0; k < x.size(); ++k) {
        if (x[k] == y[k]) continue;
        ASSERT_TRUE(x[k].rfind("Double:", 0) == 0 && y[k].rfind("Double:", 0) == 0) << x[k] << " " << y[k];
        const int64_t ulp = std::llabs(static_cast<int64_t>(std::stoull(x[k].substr(7)) - std::stoull(y[k].substr(7))));
        max_ulp_ = std::max(max_ulp_, ulp);
      }
    }
  }
  void TearDown() override {
    if (max_ulp_) std::printf("largest difference on decimal data: %lld units in the last place\n",
                              static_cast<long long>(max_ulp_));
    EXPECT_LE(max_ulp_, 64);
    MrpDb::TearDown();
  }
  int64_t max_ulp_ = 0;
};

struct Variation {
  const char* name;
  bool exact;
  std::vector<std::string> sql;
};

TEST_P(Identity, GeneratedFactoriesThroughEveryEntry) {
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
      {"left out", true, {"UPDATE PARTS SET POTYPESN=1 WHERE PARTNO='P1-00000'"}},
  };
  const Date start = vb::DateAdd("d", 3, vb::Today());
  for (const auto& v : variations) {
    SCOPED_TRACE(v.name);
    for (const auto& t : bench::FactoryTables()) Sql("DELETE FROM " + t);
    bench::FactoryShape shape;
    shape.levels = {3, 4, 5};
    shape.open_lines = 8;
    shape.exact = v.exact;
    shape.start = start;
    bench::BuildFactory(*cn_, shape);
    for (const auto& s : v.sql) Sql(s);

    auto spec = [&](const std::string& where) {
      auto rs = std::make_shared<data::Recordset>();
      rs->Open("SELECT * FROM PARTS WHERE " + where, cn_, data::adOpenStatic, data::adLockReadOnly);
      return rs;
    };
    const std::pair<const char*, std::function<Variant(CMRP&)>> entries[] = {
        {"CalcMRP", [](CMRP& o) { return o.CalcMRP(); }},
        {"CheckMRP leaf", [](CMRP& o) { return o.CheckMRP("P2-00001", Variant::Missing()); }},
        {"CheckMRP assembly", [](CMRP& o) { return o.CheckMRP("P1-00000", Variant::Missing()); }},
        {"CheckMRP unknown", [](CMRP& o) { return o.CheckMRP("NOSUCH", Variant::Missing()); }},
        {"CheckMRP list",
         [&](CMRP& o) {
           return o.CheckMRP("", Variant(spec("PARTNO IN ('P2-00000','P2-00002','P1-00003') OR PARTNO='P2-00000'")));
         }},
        {"CheckMRP empty list", [&](CMRP& o) { return o.CheckMRP("", Variant(spec("PARTNO='NONE'"))); }},
    };
    for (const auto& [name, entry] : entries) {
      Same(name, entry, Variant(start), Variant(vb::DateAdd("d", 14, start)), v.exact);
    }
    // Other horizons and a time of day in the start.
    Same("1 week", entries[0].second, Variant(start), Variant(vb::DateAdd("d", 5, start)), v.exact);
    Same("8 weeks", entries[0].second, Variant(vb::DateAdd("h", 15, start)), Variant(vb::DateAdd("d", 70, start)),
         v.exact);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, Identity, test::Backends(), test::BackendName);

}  // namespace
}  // namespace mrp_test
