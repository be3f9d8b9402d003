// The exchange-rate, stock-on-hand and part-valuation services of CSystem,
// as typed functions for code of this library and as the describe functions
// that declare them to CSystem's member table.
//
// Date arguments: GetCurrencyRate, GetOnHand's window and GetLastCloseUprice
// take date values (or date text); the three valuation members that run on
// the caller's connection take finished date literals (#date# or 'date').
// Either way the literal in the SQL is rebuilt from the date it reads as.
#pragma once

#include <memory>
#include <string>

#include "erp/object.h"
#include "erp/variant.h"

namespace erp::data { class Connection; }

namespace erp::kernwal {

class CSystem;
class CPowerCheck;

// --- exchange rate and stock on hand (currency_rate.cpp, on_hand.cpp) -------
// Both clear the error state and trap every error; no rate on or before the
// date is 0 without an error.
double GetCurrencyRate(CSystem& s, const Variant& date, const std::string& currency);
double GetOnHand(CSystem& s, const std::string& part, const std::string& department = "");
// GetCurrencyRate, GetOnHand, in interface order.
void DescribeRateAndOnHand(ClassBuilder<CSystem>& b);

// CPowerCheck.GetCurrencyRate: the lookup of the rights object's own
// services object; copies its error only when there is one. Untrapped.
double PowerCheckCurrencyRate(CSystem& own_services, ErrState& rights_err, const Variant& date,
                              const std::string& currency);

// --- part valuation (part_valuation.cpp) ---------------------------------------
// Traps its errors (the error state is not cleared first).
double GetLastCloseUprice(CSystem& s, const std::string& part, const Variant& close_date);
// On the caller's connection, inside its transaction; untrapped: a failure
// reaches the caller as a run-time error.
double GetLastUprice(CSystem& s, const std::string& part, const std::string& close_literal,
                     const std::string& previous_close_literal, const std::shared_ptr<data::Connection>& cn);
double GetAvgUprice(CSystem& s, const std::string& part, const std::string& close_literal,
                    const std::string& previous_close_literal, const std::shared_ptr<data::Connection>& cn);
// Clears the error state and traps its errors, a component's included: a
// component that cannot be valued fails the whole cost, and a bill of
// material that contains its own part fails with message 10000015.
double GetPartCost(CSystem& s, const std::string& part, const std::string& close_literal,
                   const std::string& previous_close_literal, double close_qty, const std::shared_ptr<data::Connection>& cn);
// GetLastCloseUprice, GetLastUprice, GetAvgUprice, GetPartCost.
void DescribeValuation(ClassBuilder<CSystem>& b);

}  // namespace erp::kernwal
