// CCuRate: the exchange rates (table CURATE), one row per currency and the
// date from which the rate applies. The rate date enters every statement as
// a date literal of the database kind, built here from the date the
// caller's value reads as. A rate dated on or before a month-end close
// cannot be deleted. The rates share their program code "SYS0044" with the
// currencies.
#pragma once

#include "contract/business_object.h"

namespace erp::kernwal {

class CCuRate : public Dispatchable<CCuRate>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CCuRate>& b);

  Variant Read(const Variant& currency, const Variant& date, Variant& names, Variant& values);
  Variant Update(const Variant& currency, const Variant& date, const Variant& names, const Variant& values);
  Variant Insert(const Variant& currency, const Variant& date, const Variant& names, const Variant& values);
  // Trims `currency` (the caller's variable receives the trimmed name).
  // Errors before the rights test has passed are reported by the trap of
  // the late-bound call, which has no rollback to do.
  Variant Delete(Variant& currency, const Variant& date);

 private:
  // "<fragment with the currency> <date literal>": the key condition.
  std::string Key(const char* fragment, const Variant& currency, const std::string& date_literal) const;
};

}  // namespace erp::kernwal
