// The frame of the services object: its member table in interface order,
// its settings and error properties, and the first-call creation of its
// catalog objects. The table gathers the member groups of services/,
// users/, keys/, formatting/, valuation/ and clearing/, so it sits above
// them, beside register.cpp; those folders stand on services/ alone.
#include "services/system.h"

#include "clearing/clearing.h"
#include "erp/registry.h"
#include "formatting/formatting.h"
#include "keys/table_key.h"
#include "users/login.h"
#include "valuation/valuation.h"

namespace erp::kernwal {

void CSystem::Describe(ClassBuilder<CSystem>& b) {
  b.name("CSystem");
  DescribeSettings(b);       // UserID .. BackColor
  DescribeLogin(b);          // Login, EnSecret, UnSecret
  DescribeKeyNumbering(b);   // GetTableKeyID
  DescribeReadSets(b);       // ReadSet, ReadSet2, ReadSet3
  DescribeFormatting(b);     // GetStatusCaption, FixHFGridNum
  DescribeRateAndOnHand(b);  // GetCurrencyRate, GetOnHand
  DescribeHalfFind(b);       // HalfFind
  DescribeValuation(b);      // GetLastCloseUprice, GetLastUprice, GetAvgUprice, GetPartCost
  DescribeClearing(b);       // ClearDB
}

void CSystem::DescribeSettings(ClassBuilder<CSystem>& b) {
  // A member reports an error as its failure value (a double 0 unless the
  // member declares another); the valuation queries without a trap let it
  // reach their caller.
  b.trap([](CSystem& s) { s.err_.SetFromCurrentException(); }, Variant(0.0));
  b.setting("UserID", &CSystem::user_id_);
  b.get("ErrNumber", [](CSystem& s, Args&) { return Variant(s.err_.number); });
  b.get("ErrDescription", [](CSystem& s, Args&) { return Variant(s.err_.description); });
  b.setting("ConnectionString", &CSystem::connection_string_);
  b.setting("DatabaseName", &CSystem::database_name_);
  b.setting("Language", &CSystem::language_);
  b.get("BackColor", [](CSystem&, Args&) { return Variant(kBackColor); });
}

void CSystem::EnsureCatalogs() {
  if (init_done_ == 1) return;
  msg_catalog_ = CreateObject("Tessaly.ErrMsg");
  caption_catalog_ = CreateObject("Tessaly.CPartF");
  msg_catalog_->Let("Language", Variant(language_));
  caption_catalog_->Let("Language", Variant(language_));
  init_done_ = 1;
}

}  // namespace erp::kernwal
