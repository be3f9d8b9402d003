// The database clearing: fixed statements in one transaction on the call's
// own connection. A statement that fails (a table the database lacks, a
// statement the engine refuses) rolls the whole call back. Jet's joined
// DELETE of the stock lines goes through the data layer's translation,
// which rewrites it into the form each engine accepts.
#include "clearing/clearing.h"

#include <memory>

#include "clearing/clear_tables.h"
#include "erp/data/connection.h"
#include "erp/vb.h"
#include "services/system.h"
#include "services/trap.h"
#include "contract/date_literal.h"

namespace erp::kernwal {

using contract::CheckedDateLiteral;
using contract::DateDelimiter;
using contract::DateLiteral;
namespace {

template <size_t N>
constexpr bool AllNamed(const std::array<const char*, N>& list) {
  for (const char* t : list)
    if (!t) return false;
  return true;
}
static_assert(AllNamed(clearing::kPurgedByYear) && AllNamed(clearing::kWiped), "a table list has a gap");

// The literal handed back in CloseDT. The purge splices it into its
// statements, so it must come from a date; the wipe only hands it back.
std::string CloseLiteral(int16_t mode, const Variant& close_date, const std::string& kind) {
  if (mode == 1 || vb::IsDate(close_date)) return DateLiteral(close_date, kind);
  if (close_date.IsObject()) Raise(kErrTypeMismatch);
  const char q = DateDelimiter(kind);
  return q + (close_date.IsNull() ? std::string() : close_date.ToString()) + q;
}

void Purge(data::Connection& cn, const std::string& d) {
  for (const char* table : clearing::kPurgedByYear)
    cn.Execute(std::string("DELETE FROM ") + table + " WHERE YEAR(EDITDT)<YEAR(" + d + ")");
  const char* stock[] = {
      "DELETE STKCHECKDT.* FROM STKCHECKDT INNER JOIN STKCHECKHD ON STKCHECKDT.CHECKNO=STKCHECKHD.CHECKNO WHERE "
      "STKCHECKHD.EDITDT<=",
      "DELETE FROM STKCHECKHD WHERE EDITDT<=",
      "DELETE FROM STKCLOSEHD WHERE EDITDT<",
      "DELETE FROM STKSHIPNOTE WHERE EDITDT<=",
      "DELETE STKTRANDT.* FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE "
      "STKTRANHD.TRANDT<=",
      "DELETE FROM STKTRANHD WHERE TRANDT<=",
  };
  for (const char* head : stock) cn.Execute(head + d);
}

void Wipe(data::Connection& cn, const std::string& admin_key) {
  for (const char* table : clearing::kWiped) cn.Execute(std::string("DELETE FROM ") + table);
  const std::string others = " WHERE HDUSERID<>" + vb::Quote(admin_key);
  cn.Execute("DELETE FROM POWERVERDT" + others);
  // POWERDT keeps all its rows: the rights table is not cleared.
  cn.Execute("DELETE FROM USERALL" + others);
  cn.Execute("UPDATE TABLEKEY SET KEYID=1,MYEAR=0,MMONTH=0 ");
}

}  // namespace

bool ClearDB(CSystem& s, int16_t mode, Variant& close_date, const std::string& admin_key) {
  return Trap(s.error_state(), false, [&] {
    const std::string d = CloseLiteral(mode, close_date, s.database_name());
    close_date = Variant(d);
    auto cn = std::make_shared<data::Connection>();
    cn->Open(s.connection_string(), "", "", data::adConnectUnspecified);
    cn->BeginTrans();
    // On an error the connection is released with the call and its close
    // rolls the transaction back.
    if (mode == 1) Purge(*cn, d);
    else Wipe(*cn, admin_key);
    cn->CommitTrans();
    cn->Close();
    return true;
  });
}

void DescribeClearing(ClassBuilder<CSystem>& b) {
  // val (by value), CloseDT (optional, by reference: receives the literal).
  b.method("ClearDB", [](CSystem& s, Args& a) {
    bool ok = false;
    Trap(s.error_state(), false, [&] {
      const int16_t mode = a[0].ToInteger();
      Variant& close_date = a.ref(1, Variant(""));
      ok = ClearDB(s, mode, close_date);
      return ok;
    });
    return Variant(ok);
  });
  b.fails_with(Variant(false));
}

}  // namespace erp::kernwal
