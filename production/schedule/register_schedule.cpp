// Adds the schedule classes to Gantor's class list.
#include "register_schedule.h"

#include "daily_plan.h"
#include "planners.h"
#include "prodtran.h"
#include "schedule.h"
#include "weekset.h"

namespace erp::gantor {

// Each class is listed under a text equal to its C++ name, letter case included: CMPTranHD but
// CMPTRANDT. Renaming a class in C++ leaves the listed name unchanged.
void RegisterSchedule(ClassList& l) {
  l.Add<CMPSHD>("CMPSHD");
  l.Add<CMPSDT>("CMPSDT");
  l.Add<CMPTranHD>("CMPTranHD");
  l.Add<CMPTRANDT>("CMPTRANDT");
  l.Add<CPWEEKSET>("CPWEEKSET");
  l.Add<CPlanners>("CPlanners");
  l.Add<CDailyPlanHD>("CDailyPlanHD");
  l.Add<CDAILYPLANDT>("CDAILYPLANDT");
  l.Add<CPToolASS>("CPToolASS");
}

}  // namespace erp::gantor
