// What the demo steps share beyond the objects they make: a failed call
// ending the step with the object's error, a call's outcome as a line of
// output, a look at one value or at whether a row exists, and the demo bike
// (its parts and its two-level bill) written with plain statements for a
// step that runs without the part master's step before it.
#pragma once

#include <memory>
#include <string>

#include "demo_steps.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::tools {

// A call whose status result is not `ok` ends the demo with the object's error.
inline void DemoCheck(const ObjectPtr& o, const Variant& result, float ok, const std::string& what) {
  if (result.ToSingle() != ok)
    Raise(static_cast<int32_t>(o->Get("ErrNumber").ToDouble()), what + ": " + o->Get("ErrDescription").ToString());
}
inline void DemoCheck(const ObjectPtr& o, const Variant& result, const std::string& what) {
  DemoCheck(o, result, 100, what);
}

// "ok", or "refused: " with the object's error number and text.
inline std::string DemoOutcome(const ObjectPtr& o, const Variant& result) {
  if (result.ToDouble() == 100 && o->Get("ErrNumber").ToDouble() == 0) return "ok";
  return "refused: " + vb::FormatDouble(o->Get("ErrNumber").ToDouble()) + " " + o->Get("ErrDescription").ToString();
}

// The first column of the query's first row; Null when it has none.
inline Variant DemoFirst(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
  rs->Close();
  return v;
}

// Whether the query has a row.
inline bool DemoExists(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  const bool found = !rs->EOF();
  rs->Close();
  return found;
}

// How a step writes the demo bike: the lead time its parts get (none when
// null) and whether its BOM lines carry their unit.
struct DemoBikeColumns {
  const char* lead_time = nullptr;
  bool eng_unit = false;
};

// Writes the bike with its frame and wheels, as the part master's step
// makes them, when there is no part BIKE yet; true when it wrote them.
inline bool EnsureDemoBike(const std::shared_ptr<data::Connection>& cn, DemoBikeColumns columns = {}) {
  if (DemoExists(cn, "Select PARTNO From PARTS Where PARTNO='BIKE'")) return false;
  const std::string user = vb::Quote(kDemoUser);
  const char* parts[][3] = {{"BIKE", "City bike", "PCS"},       {"FRAME", "Bike frame", "PCS"},
                            {"WHEEL", "Wheel, 28 inch", "PCS"}, {"TUBE", "Steel tube", "M"},
                            {"PAINT", "Paint, blue", "KG"},     {"RIM", "Rim", "PCS"},
                            {"SPOKE", "Spoke", "PCS"}};
  for (auto& p : parts)
    cn->Execute(std::string("Insert Into PARTS (PARTNO,PARTNM,UNITNM,") + (columns.lead_time ? "LEADTIME," : "") +
                "ADDBY) Values(" + vb::Quote(p[0]) + "," + vb::Quote(p[1]) + "," + vb::Quote(p[2]) + "," +
                (columns.lead_time ? std::string(columns.lead_time) + "," : "") + user + ")");
  struct { const char *assembly, *component, *qty, *unit; } lines[] = {
      {"BIKE", "FRAME", "1", "PCS"}, {"BIKE", "WHEEL", "2", "PCS"}, {"FRAME", "TUBE", "2.5", "M"},
      {"FRAME", "PAINT", "0.2", "KG"}, {"WHEEL", "RIM", "1", "PCS"}, {"WHEEL", "SPOKE", "36", "PCS"}};
  for (auto& l : lines)
    cn->Execute(std::string("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE,") +
                (columns.eng_unit ? "ENGUNIT," : "") + "ADDBY) Values(" + vb::Quote(l.assembly) + "," +
                vb::Quote(l.component) + "," + l.qty + ",0,1," +
                (columns.eng_unit ? vb::Quote(l.unit) + "," : std::string()) + user + ")");
  return true;
}

}  // namespace erp::tools
