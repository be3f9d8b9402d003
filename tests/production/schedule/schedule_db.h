// The fixture of the schedule tests: the business-object test base with the
// tables of the schedule classes and the rows they read, users with and
// without rights, and calls as the client makes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace schedule_test {

using namespace erp;

// A rights row of every flag, and of none but the owner (and insert) flag.
inline const char kAll[] = "11111111";
inline const char kOwnerOnly[] = "01000000";

class ScheduleDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"MPSHD", "MPSDT", "CODETAIL", "PARTS", "MPTRANHD", "MPTRANDT", "PWEEKSET", "PLANNERS",
                  "MDAILYPLANHD", "MDAILYPLANDT", "MOHD", "POWERDT", "USERALL"});
    // u1 holds every right of the programs below, u2 none, u3 what a test grants.
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* prog : {"MPS015MPS", "MPTRN11", "MPS091PLAN", "MPS016DPLAN", "MPT01", "MPT02"})
      Grant("H1", prog, kAll);
  }

  void Part(const std::string& no) {
    Sql("Insert Into PARTS (PARTNO, PARTNM, CATEGORYNO, COLORNO, COLORNM, UNITNM) Values (" + vb::Quote(no) +
        ", 'name of " + no + "', 'CAT', 'C1', 'red', 'PCS')");
  }
  void OrderLine(const std::string& cono, int sn, const std::string& part) {
    Sql("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY, NOTES) Values (" + vb::Quote(cono) + "," +
        std::to_string(sn) + "," + vb::Quote(part) + ",10,1,'line note')");
  }

  // A call with the client's variables; the arguments afterwards hold what
  // the callee wrote back.
  float Call(const ObjectPtr& o, const char* op, Args& a) { return o->Call(op, a).ToSingle(); }
  // A call whose written-back arguments the test does not look at.
  float Do(const ObjectPtr& o, const char* op, Args a) { return o->Call(op, a).ToSingle(); }

  // The statements a call ran, as written.
  struct Traced {
    float result;
    std::vector<std::string> texts;
  };
  Traced Trace(const ObjectPtr& o, const char* op, Args a) {
    data::StatementRecorder rec;
    float r = o->Call(op, a).ToSingle();
    return {r, rec.texts()};
  }
  static bool Ran(const std::vector<std::string>& texts, const std::string& sql) {
    for (auto& t : texts)
      if (t == sql) return true;
    return false;
  }
  static bool RanLike(const std::vector<std::string>& texts, const std::string& part) {
    for (auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  // A date value of the calendar.
  static Variant D(int y, int m, int d) { return Variant(vb::MakeDate(y, m, d)); }
};

}  // namespace schedule_test
