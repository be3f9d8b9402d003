// The currency list: its table, key, program code and statements.
#include "currency.h"

namespace erp::kernwal {

const contract::TableDef& CCurrency::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CCurrency", "CURRENCYS", "CURRENCYNM", "cCurrencyNM", "SYS0044");
    d.remove.use_tests = {{"Select * FROM CURATE Where CURRENCYNM='{0}'"}};
    return d;
  }();
  return def;
}

}  // namespace erp::kernwal
