// Writing the administrator: one user row and one rights row per program
// code, every flag granted.
#include "admin.h"

#include <memory>

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"
#include "password_hash.h"

namespace erp::dbinit {
namespace {

// The single list of program codes: the classes' fixed codes, then the
// stock transaction types.
constexpr std::string_view kProgramCodes[] = {
    // system services and company settings
    "SYS0014", "SYS0021", "SYS0022", "SYS0023", "SYS0044",
    // parts, bills of material and routings
    "ENG001PARTP", "ENG002BOM", "ENG003ROUTE", "ENG005PREF", "ENG016CATES", "ENG016COLOR", "ENG016UNITS",
    "ENG016URATE",
    // customer orders
    "CO01COHD", "CO02CONOTE", "CO05ADDRESS", "CO05CUSTOMER", "CO05SELLER", "CO06COTYPE",
    // production schedule, reporting, shop floor and subcontracting
    "MPS015MPS", "MPS016DPLAN", "MPS020MO", "MPS021ISSNOTE", "MPS030SO", "MPS090SUBCS", "MPS091PLAN", "MPS092SO",
    "MPTRN11", "HR021DPREC",
    // purchase orders
    "PO010PO", "PO090BUYERS", "PO091SUPP",
    // stock: the fixed codes
    "STK026CHECK", "STK028ADDR", "STK030SHIPN", "STK032USER", "STK050PCOST",
    // stock: the transaction types
    "STK010POREV", "STK011PORTN", "STK020MISS", "STK020MISSRPL", "STK020MISSSO", "STK021RTN1", "STK021RTNSO",
    "STK022REVMO", "STK022REVSO", "STK024LEND", "STK024MRPL", "STK027CLOSE", "STK030SHIP", "STK031RTN",
    "STKCHECKISS", "STKCLOSEALL",
};

bool Exists(data::Connection& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(Variant(sql), Variant(cn.shared_from_this()), data::adOpenStatic, data::adLockReadOnly, -1);
  const bool found = !rs->EOF();
  rs->Close();
  return found;
}

}  // namespace

const std::vector<std::string_view>& ProgramCodes() {
  static const std::vector<std::string_view> codes(std::begin(kProgramCodes), std::end(kProgramCodes));
  return codes;
}

bool CreateAdministrator(data::Connection& cn, const std::string& admin_key, const std::string& login,
                         const std::string& password) {
  if (password.empty() || vb::Trim(password) != password)
    Raise(kErrInvalidCall, "The administrator's password must not be empty or begin or end with a blank");
  const std::string name = vb::Trim(login);
  if (name.empty()) Raise(kErrInvalidCall, "The administrator's login name must not be empty");
  if (Exists(cn, "Select HDUSERID From USERALL Where HDUSERID=" + vb::Quote(admin_key))) return false;
  if (Exists(cn, "Select HDUSERID From USERALL Where USERID=" + vb::Quote(name)))
    Raise(kErrInvalidCall, "Another user has the login name '" + name + "'");

  const std::string key = vb::Quote(admin_key);
  const std::string stamp = vb::Quote(vb::FormatDate(vb::Now()));
  const std::string hash = pwhash::Hash(password);
  cn.BeginTrans();
  try {
    cn.Execute("Insert Into USERALL (HDUSERID,USERID,PSW,ADDBY,ADDDT,EDITBY,EDITDT) Values(" + key + "," +
               vb::Quote(name) + "," + vb::Quote(hash) + ",'SYSTEM'," + stamp + ",'SYSTEM'," + stamp + ")");
    for (std::string_view code : ProgramCodes())
      cn.Execute("Insert Into POWERDT (HDUSERID,PROGNO,L0,L1,L2,L3,L4,L5,L6,L7,FILTEREXP) Values(" + key + "," +
                 vb::Quote(code) + ",1,1,1,1,1,1,1,1,'')");
    cn.CommitTrans();
  } catch (...) {
    cn.RollbackTrans();
    throw;
  }
  return true;
}

}  // namespace erp::dbinit
