// The order requirements: the requirement recordset on its template, the
// spread of the order lines (or the saved material list), the rounding per
// unit, and the spread into a caller's recordset.
#include "ccomrp.h"

#include "contract/key.h"
#include "contract/spread_into.h"
#include "contract/unit_flags.h"
#include "contract/whole_number.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::velmora {
namespace {

// Matches no row: the template table is kept empty.
constexpr const char* kTemplate =
    "Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNM,PARTS.CATEGORYNM,PARTS.UNITNM,"
    "TEMPMRP.REQQTY1 AS MRPQTY,TEMPMRP.ONHAND1 AS LEADTIME From TEMPMRP INNER JOIN PARTS ON "
    "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE TEMPMRP.PARTNO2=''";

// A Null column reads as the empty text: a part without a unit then matches the starting value of
// `last` in RoundByUnit, and the text columns that FetchCOMRP fills never hold Null.
std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// Rounds each row's MRPQTY by its unit: up to a whole piece where the unit
// counts pieces, else to three decimals (half to even). The rows are walked
// by unit name and a unit's flag taken at each change of name, as the
// per-unit test would be asked; the flags of all those units come from one
// read. Rows without a unit come first and are not looked up.
void RoundByUnit(data::Recordset& rs, const std::shared_ptr<data::Connection>& cn) {
  // Sorting brings equal unit names together, so each unit is met in one run of rows. The sort
  // stays on the recordset, and FetchCOMRP sets the final order afterwards.
  rs.SetSort("UNITNM");
  if (rs.EOF() && rs.BOF()) return;
  data::Field &unit = rs.Field("UNITNM"), &qty = rs.Field("MRPQTY");
  std::vector<std::string> asked;
  std::string last;
  for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
    std::string name = Text(unit.Value());
    // `last` starts empty, so the leading rows without a unit add nothing. Units "", "KG", "PCS",
    // "PCS" ask for KG and PCS only.
    if (name != last) asked.push_back(last = std::move(name));
  }
  const contract::KeyMap<int32_t> flags = contract::WholePieceUnits(asked, cn);
  last.clear();
  // Starting at 0 sends the rows without a unit to the three-decimal rounding.
  int32_t whole = 0;
  for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
    const std::string name = Text(unit.Value());
    if (name != last) {
      // This walk compares names just as the first one did, so each name looked up here was asked
      // for there. Changing the test in one walk only could look up a unit that has no flag.
      whole = flags.at(name);
      last = name;
    }
    const Variant& v = qty.Value();
    // A Null quantity stays Null; converting it would raise an error.
    if (v.IsNull()) continue;
    const double x = v.ToDouble();
    // With a whole-piece unit 2.1 becomes 3; with another unit 1.23456 becomes 1.235, and the
    // exact half 0.0625 goes to the even 0.062.
    qty.SetValue(Variant(whole == 1 ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3)));
  }
}

}  // namespace

// The template query supplies only the columns, under the aliases MRPQTY and LEADTIME that the
// other methods fill. The client cursor has to be chosen before Open, since only a client-side
// recordset can live on without its connection.
std::shared_ptr<data::Recordset> CCOMRP::RequirementSet(const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(kTemplate, cn, data::adOpenStatic, data::adLockBatchOptimistic, -1);
  rs->SetSort("BOMLEVEL,PARTNM");
  // Once detached, the recordset takes new rows in memory and stays usable after FetchCOMRP closes
  // the connection.
  rs->SetActiveConnection(nullptr);
  return rs;
}

// Asks for a single unit on the caller's connection; a unit that is not in UNITS counts as 0, not
// as an error.
int32_t CCOMRP::GetUPropIsCount(const std::string& unit, const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open("SELECT UNITNM,INDIVI FROM UNITS WHERE UNITNM=" + vb::Quote(unit), cn, data::adOpenStatic,
           data::adLockReadOnly, -1);
  const int32_t r = rs->EOF() ? 0 : contract::WholePieceFlag(rs->Field("INDIVI").Value());
  rs->Close();
  return r;
}

// Exactly 1 in `is_def_bom` takes the saved material list, and `is_spread` then has no effect; any
// other value spreads the order lines. The error is cleared first because COTranDTRecs tests
// err.number after its call to tell a failure from a result.
Variant CCOMRP::FetchCOMRP(const std::string& cono, int16_t is_spread, int16_t is_def_bom) {
  err.Clear();
  return Trapped(
      [&]() -> Variant {
        InitOnce();
        auto cn = std::make_shared<data::Connection>();
        cn->Open(connection_string, "", "", -1);
        std::shared_ptr<data::Recordset> rs;
        if (is_def_bom == 1) {
          rs = RequirementSet(cn);
          auto saved = std::make_shared<data::Recordset>();
          saved->SetCursorLocation(data::adUseServer);
          saved->Open(
              "Select MMODTBOM.BOMLEVEL ,MMODTBOM.PARTNO ,PARTS.PARTNM ,PARTS.COLORNO,PARTS.COLORNM ,PARTS.UNITNM "
              ",MMODTBOM.QTY ,PARTS.CATEGORYNM ,MMODTBOM.LEADTIME ,MMODTBOM.NOTES ,MMODTBOM.ADDBY ,MMODTBOM.ADDDT "
              ",MMODTBOM.EDITBY ,MMODTBOM.EDITDT  From MMODTBOM Inner Join PARTS On MMODTBOM.PARTNO=PARTS.PARTNO"
              " Where MMODTBOM.CONO=" +
                  vb::Quote(cono) + "  ORDER BY MMODTBOM.BOMLEVEL,PARTS.PARTNM ",
              cn, data::adOpenStatic, data::adLockReadOnly, -1);
          for (; !saved->EOF(); saved->MoveNext()) {
            // Each saved row becomes one requirement row, without a merge. The level, quantity and
            // lead time are copied as they are, Null included, while Null texts turn empty.
            rs->AddNew();
            rs->Field("BOMLEVEL").SetValue(saved->Field("BOMLEVEL").Value());
            for (const char* c : {"PARTNO", "PARTNM", "CATEGORYNM", "COLORNM", "UNITNM"})
              rs->Field(c).SetValue(Variant(Text(saved->Field(c).Value())));
            rs->Field("MRPQTY").SetValue(saved->Field("QTY").Value());
            rs->Field("LEADTIME").SetValue(saved->Field("LEADTIME").Value());
          }
          saved->Close();
        } else {
          auto lines = std::make_shared<data::Recordset>();
          lines->SetCursorLocation(data::adUseClient);
          // The quantity is the sum of three columns, so 100, 5 and 10 give 115. A Null in one of
          // them makes the whole sum Null, which is treated as an error below.
          lines->Open(
              "Select CODetail.PARTNO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY+CODETAIL.SAVEQTY AS QTY,PARTS.PARTNM,"
              "PARTS.COLORNO,PARTS.CATEGORYNM,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME,COHD.COPROP"
              " From (CODETAIL INNER JOIN  COHD ON CODETAIL.CONO=COHD.CONO) INNER JOIN PARTS ON "
              "CODETAIL.PARTNO=PARTS.PARTNO  WHERE CODETAIL.CONO=" +
                  vb::Quote(cono) + " ORDER BY CODETAIL.PARTNO",
              cn, data::adOpenStatic, data::adLockReadOnly, -1);
          rs = RequirementSet(cn);
          if (lines->EOF()) {
            lines->Close();
            cn->Close();
            // Number 0 with a text is a message, not a failure: the caller gets the empty
            // requirement recordset, and COTranDTRecs carries on with it.
            err.Set(0, Messages()->Get("Msg10000003").ToString());
            return Variant(rs);
          }
          // Each line's quantity and lead time as the spread takes them: a
          // Null lead time counts 0 on a production order's line and is a
          // conversion error on any other; a Null quantity always is.
          std::vector<contract::SpreadTop> tops;
          data::Field &part = lines->Field("PARTNO"), &qty = lines->Field("QTY"), &lead = lines->Field("LEADTIME"),
                      &coprop = lines->Field("COPROP");
          for (; !lines->EOF(); lines->MoveNext()) {
            DoEvents();
            contract::SpreadTop t;
            t.part = Text(part.Value());
            const Variant& p = coprop.Value();
            // A missing COPROP counts as a production order, like the value 1. A Null lead time
            // then gives 0, whereas with COPROP 2 it marks the line with an error.
            const bool production = p.IsNull() || (vb::IsNumeric(p) && p.ToDouble() == 1);
            if (lead.Value().IsNull() && production) t.lead = 0;
            else if (lead.Value().IsNull()) t.error = kErrInvalidNull;
            else t.lead = lead.Value().ToLong();
            // The error is kept on the line and not raised here, so the remaining lines are still
            // collected and the spread receives it in its place.
            if (qty.Value().IsNull()) t.error = kErrInvalidNull;
            else t.qty = qty.Value().ToDouble();
            tops.push_back(std::move(t));
          }
          lines->Close();
          contract::BomSpread spread(cn);
          // Any value but 0 asks for the one-level requirement, the form that
          // OneLevelRequirementParts has to cover.
          spread.Spread(tops, is_spread != 0);
          contract::MergeNeeds(*rs, spread.needs());
        }
        // Rounding comes after the merge, so that a part's total is rounded and not each share:
        // two needs of 0.4 piece give 1, not 2.
        RoundByUnit(*rs, cn);
        rs->SetSort("BOMLEVEL,CATEGORYNM,PARTNO");
        // MoveFirst raises on a recordset without rows, hence the test; otherwise the caller
        // starts on the first row.
        if (!rs->EOF() || !rs->BOF()) rs->MoveFirst();
        cn->Close();
        return Variant(rs);
      },
      Variant(ObjectPtr()));
}

// COTranDTRecs puts this text inside an IN (...), so it must select exactly one column. It may
// name too many parts but must not miss one that FetchCOMRP can return, or the condition on the
// average prices would no longer hold for the whole report.
std::string CCOMRP::OneLevelRequirementParts(const std::string& cono, int16_t is_def_bom) {
  if (is_def_bom == 1) return "SELECT MMODTBOM.PARTNO FROM MMODTBOM WHERE MMODTBOM.CONO=" + vb::Quote(cono);
  return "SELECT ASSMBOM.PARTNO FROM CODETAIL INNER JOIN ASSMBOM ON CODETAIL.PARTNO=ASSMBOM.ASSMNO WHERE "
         "CODETAIL.CONO=" +
         vb::Quote(cono);
}

// Works on the caller's objects: the connection is left open, and RoundByUnit is not applied to
// the rows.
Variant CCOMRP::SpreadBOM(int32_t level, const std::string& assembly, double qty, int32_t lead_time,
                          const std::shared_ptr<data::Recordset>& rs, const std::shared_ptr<data::Connection>& cn,
                          int16_t level_spread) {
  return Trapped([&]() -> Variant {
    InitOnce();
    if (!rs || !cn) Raise(kErrObjectNotSet);
    contract::BomSpread spread(cn);
    // SpreadTop is filled by position as part, quantity, level and lead time, which is not the
    // order of this method's parameters.
    contract::SpreadInto(spread, *rs, contract::SpreadTop{assembly, qty, level, lead_time}, level_spread != 0);
    return Variant(1.0f);
  });
}

// fails_with and untrapped apply to the method registered just before them, so they must stay
// directly behind it.
void CCOMRP::Describe(ClassBuilder<CCOMRP>& b) {
  b.name("CCOMRP");
  contract::DescribeContract(b);
  // Arguments that do not convert raise; the class's trap reports them with
  // the operation's Nothing.
  b.method("FetchCOMRP", [](CCOMRP& o, Args& a) {
    const std::string cono = a[0].ToString();
    // Omitted flags count as 0, which means a full spread of the order lines.
    const int16_t spread = a.get(1, Variant(int16_t{0})).ToInteger();
    const int16_t def_bom = a.get(2, Variant(int16_t{0})).ToInteger();
    return o.FetchCOMRP(cono, spread, def_bom);
  });
  b.fails_with(contract::kNothing);
  b.method("SpreadBOM", [](CCOMRP& o, Args& a) {
    return o.Trapped([&]() -> Variant {
      auto rs = a[4].IsObject() ? a[4].As<data::Recordset>() : nullptr;
      auto cn = a[5].IsObject() ? a[5].As<data::Connection>() : nullptr;
      // An argument that is no object gives "object required"; two objects of which one has the
      // wrong class give "type mismatch".
      if (!rs || !cn) Raise(a[4].IsObject() && a[5].IsObject() ? kErrTypeMismatch : kErrObjectRequired);
      return o.SpreadBOM(a[0].ToLong(), a[1].ToString(), a[2].ToDouble(), a[3].ToLong(), rs, cn,
                         a.get(6, Variant(int16_t{0})).ToInteger());
    });
  });
  b.method("GetUPropIsCount", [](CCOMRP&, Args& a) {
    auto cn = a[1].IsObject() ? a[1].As<data::Connection>() : nullptr;
    if (!cn) Raise(kErrObjectRequired);
    return Variant(GetUPropIsCount(a[0].ToString(), cn));
  });
  b.untrapped();
  b.method("COTranDTRecs", [](CCOMRP& o, Args& a) { return o.COTranDTRecs(a[0].ToString()); });
  b.fails_with(contract::kNothing);
}

}  // namespace erp::velmora
