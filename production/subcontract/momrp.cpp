// The material requirement of a subcontracting order: every line's part is
// spread over its bill of material and merged into one disconnected
// recordset in turn, as the order requirement object's SpreadBOM merges one
// part into a caller's recordset (a component met again gets the deeper
// level, the summed quantity and the longer lead time), then each quantity
// is rounded by its unit: up to whole pieces for a unit counted in pieces
// (with the shared tolerance, so that floating-point noise makes no extra
// piece), else to three decimals, a half to the even neighbour. Nothing is
// written.
//
// The lines share one spread, which keeps the assemblies it has read and
// reads the lines' own bills with its first level query: a BOM level is one
// query for all the lines, however many they are, while each line is still
// spread and merged on its own, so that the sums are added up line by line
// as the per-line calls add them. The units' whole-piece flags are read
// once for all the rows.
#include "contract/key.h"
#include "contract/spread_into.h"
#include "contract/unit_flags.h"
#include "contract/whole_number.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "sohd.h"

namespace erp::gantor {

namespace {

const char* const kResultTemplate =
    "Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,"
    "TEMPMRP.REQQTY1 AS MRPQTY,PARTS.LEADTIME  FROM TEMPMRP INNER JOIN PARTS ON TEMPMRP.PARTNO2=PARTS.PARTNO WHERE "
    "PARTS.PARTNO=''";
const char* const kLines =
    "Select SODT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME  FROM SODT INNER JOIN PARTS "
    "ON SODT.PARTNO=PARTS.PARTNO  Where SODT.SONO='{0}' ORDER BY SODT.PARTNO";

}  // namespace

Variant CSOHD::FetchMOMRP(const Variant& so_no) {
  const Variant none{ObjectPtr()};
  return Trapped(
      [&]() -> Variant {
        Prologue();
        Op op;
        OpenIfClosed(op);
        auto result = std::make_shared<data::Recordset>();
        result->SetCursorLocation(data::adUseClient);
        result->Open(kResultTemplate, op.cn, data::adOpenStatic, data::adLockBatchOptimistic, -1);
        result->SetSort("BOMLEVEL,PARTNM");
        result->SetActiveConnection(nullptr);

        auto lines = std::make_shared<data::Recordset>();
        lines->SetCursorLocation(data::adUseClient);
        lines->Open(contract::Fill(kLines, {so_no}), op.cn, data::adOpenStatic, data::adLockReadOnly, -1);
        if (lines->EOF()) {
          lines->Close();
          op.cn->Close();
          return Variant(ObjectPtr(result));
        }
        auto& part = lines->Field("PARTNO");
        auto& qty = lines->Field("MQTY");
        auto& lead = lines->Field("LEADTIME");
        contract::BomSpread spread(op.cn);
        {
          std::vector<std::string> parts;
          for (; !lines->EOF(); lines->MoveNext())
            if (!part.Value().IsNull()) parts.push_back(part.Value().ToString());
          spread.ReadAlong(parts);
        }
        for (lines->MoveFirst(); !lines->EOF(); lines->MoveNext()) {
          DoEvents();
          // Converted in the order of the spreading call's arguments, so
          // that a line that does not convert fails as the call would.
          contract::SpreadTop top;
          top.part = part.Value().ToString();
          top.qty = qty.Value().ToDouble();
          top.lead = lead.Value().ToLong();
          contract::SpreadInto(spread, *result, top, /*one_level=*/false);
        }
        lines->Close();

        if (!(result->BOF() && result->EOF())) {
          auto& unit = result->Field("UNITNM");
          auto& need = result->Field("MRPQTY");
          // The unit flag is taken at each change of unit name from one row
          // to the next (a Null name keeps the flag of the row before); the
          // flags of all the names it is taken for come from one read.
          std::vector<std::string> asked;
          std::string last;
          for (result->MoveFirst(); !result->EOF(); result->MoveNext()) {
            const Variant& u = unit.Value();
            if (!u.IsNull() && u.ToString() != last) asked.push_back(last = u.ToString());
          }
          const contract::KeyMap<int32_t> whole_by_unit = contract::WholePieceUnits(asked, op.cn);
          last.clear();
          int16_t whole = 0;
          for (result->MoveFirst(); !result->EOF(); result->MoveNext()) {
            const Variant& u = unit.Value();
            if (!u.IsNull() && u.ToString() != last) {
              last = u.ToString();
              whole = static_cast<int16_t>(whole_by_unit.at(last));
            }
            const Variant& v = need.Value();
            if (v.IsNull()) continue;
            const double x = v.ToDouble();
            need.SetValue(Variant(whole == 1 ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3)));
          }
        }
        result->SetSort("BOMLEVEL,CATEGORYNM,PARTNO");
        if (!(result->BOF() && result->EOF())) result->MoveFirst();
        op.cn->Close();
        return Variant(ObjectPtr(result));
      },
      none);
}

}  // namespace erp::gantor
