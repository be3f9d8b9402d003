// The facts of the company information, friend company and payment term
// tables. The payment terms share their program code with the departments.
#include "company/company_tables.h"

namespace erp::kernwal {

const contract::TableDef& CCompInfo::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CCompInfo", "COMPINFO", "COMPANYID", "cCOMPANYID", "SYS0021");
    d.empty_database_kind = true;
    d.read.sql = "Select COMPINFO.* From COMPINFO Where COMPINFO.COMPANYID='{0}'";
    return d;
  }();
  return def;
}

const contract::TableDef& CFriendComp::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CFriendComp", "FRIENDCOMP", "COMPANYNO", "cCompanyNO", "SYS0023");
    d.remove.use_tests = {{"Select * FROM CURATE Where COMPANYNO='{0}'"}};
    return d;
  }();
  return def;
}

const contract::TableDef& CPayments::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CPayments", "PAYMENTS", "PAYMENTNM", "cPaymentNM", "SYS0022");
    d.insert.refusal = contract::InsertRefusal::CopyRightsOr16;
    return d;
  }();
  return def;
}

}  // namespace erp::kernwal
