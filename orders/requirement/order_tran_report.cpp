// The order material-transaction report: the posted issues, replacement
// issues and returns of the production order made for a customer order,
// each with the customer order's requirement of the part, a row for every
// required part without such a line, and every row with the part's unit
// cost for the order. The receipts of the order, their currencies' rates,
// the valuation dates and the average prices of the parts without receipts
// are each read once for all parts; the priced lines of those parts are
// named by subqueries over the order's own lines and requirement. The rows
// it only reads are read by columns.
#include <vector>

#include "ccomrp.h"
#include "contract/bulk_cells.h"
#include "contract/key.h"
#include "contract/order_transactions.h"
#include "contract/price_sets.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::velmora {
namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

std::shared_ptr<data::Recordset> ReadOnly(const std::string& sql, const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly, -1);
  return rs;
}

}  // namespace

Variant CCOMRP::COTranDTRecs(const std::string& cono) {
  err.Clear();
  return Trapped(
      [&]() -> Variant {
        InitOnce();
        auto cn = std::make_shared<data::Connection>();
        cn->Open(connection_string, "", "", -1);
        auto result = std::make_shared<data::Recordset>();
        result->SetCursorLocation(data::adUseClient);
        result->Open("SELECT * FROM TEMPMOTRANDT WHERE TRANNO='QUWEROQEU'", cn, data::adOpenStatic,
                     data::adLockBatchOptimistic, -1);
        result->SetActiveConnection(nullptr);

        auto order = ReadOnly("SELECT * FROM COHD  WHERE CONO=" + vb::Quote(cono), cn);
        if (order->EOF()) {
          order->Close();
          cn->Close();
          return Variant(result);
        }
        const Variant def_bom = order->Field("ISDEFBOM").Value();
        const int16_t is_def_bom = (!def_bom.IsNull() && vb::IsNumeric(def_bom) && def_bom.ToDouble() == 1) ? 1 : 0;
        const Variant status_sn = order->Field("STATUSSN").Value();
        const Variant status_dt = order->Field("STATUSDT").Value();
        order->Close();

        // The production orders that serve the order, and the customer
        // orders they serve: the report lists the lowest-numbered one (in
        // the database's order of order numbers) when they serve this
        // order alone.
        auto mos = ReadOnly(
            "SELECT DISTINCT COHD.CONO FROM CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO WHERE "
            "COHD.COPROP=1 AND CODETAIL.CPONO=" +
                vb::Quote(cono),
            cn);
        int32_t served = 0;
        std::string mo;
        if (mos->RecordCount() > 0) {
          std::string terms;
          bool first = true;
          for (; !mos->EOF(); mos->MoveNext()) {
            const std::string no = Text(mos->Field("CONO").Value());
            if (first || contract::KeyCompare(no, mo) < 0) mo = no;
            terms += std::string(first ? "" : " OR ") + "  CODETAIL.CONO=" + vb::Quote(no);
            first = false;
          }
          auto customers = ReadOnly(
              "SELECT DISTINCT CODETAIL.CPONO FROM CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO WHERE "
              "COHD.COPROP=1 AND (" +
                  terms + ")",
              cn);
          served = customers->RecordCount();
          customers->Close();
        }
        mos->Close();

        Variant req_v = FetchCOMRP(cono, 1, is_def_bom);
        if (err.number != 0) {
          cn->Close();
          return Variant(ObjectPtr());
        }
        auto req = req_v.As<data::Recordset>();
        req->SetSort("PARTNO");

        if (served == 1) {
          // Only read: its cells by columns, without a recordset of its own.
          const std::string p = vb::Quote(mo);
          const data::BulkResult lines = data::ReadColumns(
              *cn,
              "Select STKTRANHD.TRANDT,STKTRANHD.TRANNO,STKTRANHD.TRANTYPE,STKTRANDT.PARTNO,PARTS.CATEGORYNO,"
              "PARTS.PARTNM,PARTS.COLORNM,PARTS.UNITNM,PARTS.TAXRATE,STKTRANDT.QTY,STKTRANDT.NOTES "
              " From (STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN PARTS ON "
              "STKTRANDT.PARTNO=PARTS.PARTNO WHERE STKTRANHD.STATUSSN=1 AND (STKTRANDT.REFERENCE=" +
                  p + " OR STKTRANDT.MONO=" + p +
                  ") AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1' OR "
                  "STKTRANHD.TRANTYPE='STK020MISSRPL')");
          if (lines.rows == 0) {
            cn->Close();
            return Variant(result);
          }
          // A line of a part that is not required shows a requirement of 0.
          contract::ListLinesAgainstRequirement(*result, lines, *req, Variant(0.0));
          req->Close();
        }
        result->SetSort("PARTNO,TRANDT");
        // The report's parts are those of the production order's lines and
        // of the requirement: the average prices name them by subqueries
        // over those rows (a few more parts do no harm), where a list of
        // thousands of part numbers would cost the server more to plan than
        // the lines cost to read. One subquery for each way of finding them,
        // so that each is read by its own index: the lines by reference from
        // the index that holds their part numbers, without reading the rows.
        const std::string q = vb::Quote(mo);
        CostParts(cono, *result, cn, status_sn, status_dt,
                  "(STKTRANDT.PARTNO IN (SELECT STKTRANDT.PARTNO FROM STKTRANDT WHERE STKTRANDT.REFERENCE=" + q +
                      ") OR STKTRANDT.PARTNO IN (SELECT STKTRANDT.PARTNO FROM STKTRANDT WHERE STKTRANDT.MONO=" + q +
                      ") OR STKTRANDT.PARTNO IN (" + OneLevelRequirementParts(cono, is_def_bom) + "))");
        cn->Close();
        return Variant(result);
      },
      Variant(ObjectPtr()));
}

void CCOMRP::CostParts(const std::string& cono, data::Recordset& result, const std::shared_ptr<data::Connection>& cn,
                       const Variant& status_sn, const Variant& status_dt, const std::string& parts_term) {
  if (result.EOF() && result.BOF()) return;
  // The purchase receipts booked to the order, all parts at once, each
  // part's newest first. The database matches a part number ignoring case,
  // and so do the sums.
  struct Sum {
    double amount = 0, qty = 0;
  };
  contract::KeyMap<Sum> sums;
  {
    const data::BulkResult rec = data::ReadColumns(
        *cn,
        "Select STKTRANDT.PARTNO,STKTRANHD.TRANDT,STKTRANDT.QTY,STKTRANDT.UPRICE,POHD.CURRENCYNM"
        " From (STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN POHD ON "
        "STKTRANDT.REFERENCE=POHD.PONO  WHERE STKTRANHD.STATUSSN=1 AND STKTRANDT.MONO=" +
            vb::Quote(cono) +
            " AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.UPRICE>0"
            " ORDER BY STKTRANDT.PARTNO,STKTRANHD.TRANDT DESC");
    const data::BulkColumn &part = rec["PARTNO"], &trandt = rec["TRANDT"], &qty = rec["QTY"], &uprice = rec["UPRICE"],
                           &currency = rec["CURRENCYNM"];
    // The rates of the receipts' currencies, in one read.
    std::vector<std::string> currencies;
    {
      contract::KeySet seen;
      for (size_t i = 0; i < rec.rows; ++i)
        if (!currency.IsNull(i) && seen.insert(currency.Text(i)).second) currencies.push_back(currency.Text(i));
    }
    const contract::CurrencyRates rates(currencies, cn);
    for (size_t i = 0; i < rec.rows; ++i) {
      Sum& s = sums[contract::CellText(part, i)];
      const double q = qty.Number(i), u = uprice.Number(i);
      if (!currency.IsNull(i)) {
        const double rate = rates.Rate(trandt.Value(i), currency.Text(i));
        s.amount += rate > 0 ? q * u / rate : q * u;
      } else {
        s.amount += q * u;
      }
      s.qty += q;
    }
  }

  // The valuation period of parts without receipts: it ends on the order's
  // status date once its status is past 1 (today while that date is
  // missing, or before), and starts after the last close on or before it.
  contract::PricePeriod period;
  auto read_period = [&] {
    if (!period.price_literal.empty()) return;
    Date end = vb::Today();
    if (!status_sn.IsNull() && vb::IsNumeric(status_sn) && status_sn.ToDouble() > 1 && !status_dt.IsNull())
      end = Date{vb::Int(status_dt.ToDate().serial)};
    period = contract::ReadPricePeriod(Variant(end), system_database, cn);
  };

  // Parts without a positive receipt amount are valued at their average
  // price, all of them by one read.
  data::Field &part = result.Field("PARTNO"), &uprice = result.Field("UPRICE");
  std::vector<std::string> unbought;
  for (result.MoveFirst(); !result.EOF(); result.MoveNext()) {
    const std::string no = Text(part.Value());
    auto found = sums.find(no);
    if (found != sums.end() && found->second.amount > 0) {
      if (found->second.qty == 0) Raise(kErrDivByZero);
    } else {
      unbought.push_back(no);
    }
  }
  contract::KeyMap<double> average;
  if (!unbought.empty()) {
    read_period();
    ObjectPtr services = Services();
    average = contract::AveragePrices(unbought, parts_term, period.price_literal, period.close_literal, cn,
                                      [&](const std::string& no) {
                                        return services
                                            ->Call("GetAvgUprice", {Variant(no), Variant(period.price_literal),
                                                                    Variant(period.close_literal), Variant(cn),
                                                                    Variant(int16_t{1})})
                                            .ToDouble();
                                      });
  }
  std::string last_part;
  double cost = 0;
  for (result.MoveFirst(); !result.EOF(); result.MoveNext()) {
    const std::string no = Text(part.Value());
    if (no != last_part) {
      auto found = sums.find(no);
      if (found != sums.end() && found->second.amount > 0) cost = found->second.amount / found->second.qty;
      else cost = average.at(no);
    }
    uprice.SetValue(Variant(cost));
    last_part = no;
  }
  result.MoveFirst();
}

}  // namespace erp::velmora
