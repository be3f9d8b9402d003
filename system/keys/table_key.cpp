// The service face of the key numbering: catalog texts for its two
// messages, the trap, and the late-bound member.
#include "keys/table_key.h"

#include "keys/key_numbering.h"
#include "services/system.h"
#include "services/trap.h"

namespace erp::kernwal {

float GetTableKeyID(CSystem& s, const std::string& table, const std::string& field, std::string& key,
                    int16_t year, int16_t month, int16_t day) {
  ErrState& err = s.error_state();
  err.Clear();
  key.clear();
  return Trap(err, 0.0f, [&] {
    s.EnsureCatalogs();
    const keys::Drawn drawn = keys::DrawKey(s.connection_string(), table, field, year, month, day);
    auto report = [&](int32_t n) {
      err.Set(n, s.messages()->Get("Msg" + std::to_string(n)).ToString());
      return 0.0f;
    };
    switch (drawn.outcome) {
      case keys::Outcome::NoSeries: return report(kMsgNoKeySeries);
      case keys::Outcome::EarlierPeriod: return report(kMsgClockError);
      case keys::Outcome::Issued: break;
    }
    key = drawn.key;
    return 100.0f;
  });
}

void DescribeKeyNumbering(ClassBuilder<CSystem>& b) {
  // pTableName, pFieldName, TableKey (written back), iYear, iMonth, iDay.
  b.method("GetTableKeyID", [](CSystem& s, Args& a) {
    std::string key;
    float result = 0;
    try {
      const std::string table = a[0].ToString(), field = a[1].ToString();
      (void)a[2];
      const int16_t y = a.get(3, Variant(int16_t{0})).ToInteger();
      const int16_t m = a.get(4, Variant(int16_t{0})).ToInteger();
      const int16_t d = a.get(5, Variant(int16_t{0})).ToInteger();
      result = GetTableKeyID(s, table, field, key, y, m, d);
    } catch (const RuntimeError& e) {
      s.error_state().Set(e);  // an argument that cannot be read
    }
    if (a.has(2)) a[2] = Variant(key);
    return Variant(result);
  });
  b.fails_with(Variant(0.0f));
}

}  // namespace erp::kernwal
