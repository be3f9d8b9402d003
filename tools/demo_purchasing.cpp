// The demo step of purchasing: a supplier and a buyer, a purchase order for
// the demo product's raw materials with its lines kept in SN order, a copy
// of that order, a line moved in the copy, and the copy deleted again, all
// through the purchasing library's classes by ProgID as the desktop client
// drives them. Run on its own, it first writes the raw materials with plain
// statements. Runs as the administrator that `erp init` writes.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "demo_steps.h"
#include "demo_support.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

using Conn = std::shared_ptr<data::Connection>;

struct Material {
  const char *part, *name, *unit;
  double qty, price;
};
const Material kMaterials[] = {{"TUBE", "Steel tube", "M", 250, 3.2},
                               {"PAINT", "Paint, blue", "KG", 20, 11.5},
                               {"RIM", "Rim", "PCS", 200, 7.9},
                               {"SPOKE", "Spoke", "PCS", 7200, 0.12}};

// The raw materials as the part master's demo step makes them.
void EnsureMaterials(const Conn& cn) {
  for (const auto& m : kMaterials) {
    if (!DemoExists(cn, std::string("Select PARTNO From PARTS Where PARTNO=") + vb::Quote(m.part)))
      cn->Execute(std::string("Insert Into PARTS (PARTNO,PARTNM,UNITNM,ADDBY) Values(") + vb::Quote(m.part) + "," +
                  vb::Quote(m.name) + "," + vb::Quote(m.unit) + "," + vb::Quote(kDemoUser) + ")");
  }
}

void Master(const std::string& cs, const char* progid, const char* key_column, const char* key, std::ostream& out) {
  auto o = DemoObject(progid, cs);
  DemoFields f;
  f(key_column, Variant(key))("ADDBY", Variant(kDemoUser));
  Args a{Variant(key), Variant(f.names), Variant(f.values)};
  DemoCheck(o, o->Call("Insert", a), std::string(progid) + " " + key);
  out << progid << " " << key << " added\n";
}

// The lines of one order in SN order, each read through the line class.
void PrintOrder(const std::string& cs, const Conn& cn, const char* po, std::ostream& out) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(std::string("Select SN From PODT Where PONO=") + vb::Quote(po) + " Order By SN", cn, data::adOpenStatic,
           data::adLockReadOnly);
  std::vector<int32_t> sns;
  for (; !rs->EOF(); rs->MoveNext()) sns.push_back(rs->Field(0).Value().ToLong());
  rs->Close();
  auto lines = DemoObject("Ardune.CPODETAIL", cs);
  out << "purchase order " << po << " (SN, part, name, quantity, unit, price):\n";
  for (int32_t sn : sns) {
    auto names = Collection::New();
    auto values = Collection::New();
    Args a{Variant(po), Variant(sn), Variant(names), Variant(values)};
    DemoCheck(lines, lines->Call("Read", a), "line Read");
    out << "  " << sn;
    for (const char* c : {"PARTNO", "PARTNM", "POQTY", "UNITNM", "UPRICE"})
      for (int32_t i = 1; i <= names->Count(); ++i)
        if (names->Item(Variant(i)).ToString() == c) {
          const Variant& v = values->Item(Variant(i));
          out << "  " << (v.IsNull() ? std::string() : v.ToString());
        }
    out << '\n';
  }
}

int32_t Count(const Conn& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  const int32_t n = rs->Field(0).Value().ToLong();
  rs->Close();
  return n;
}

}  // namespace

void DemoPurchasing(const std::string& connection_string, std::ostream& out) {
  out << "== Purchasing: supplier, buyer, a purchase order with its lines, its copy, a moved line (as user "
      << kDemoUser << ")\n";
  const std::string& cs = connection_string;
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  EnsureMaterials(cn);
  Master(cs, "Ardune.CSUPPERLIER", "SUPPLIERNO", "SUP-STEEL", out);
  Master(cs, "Ardune.CBuyers", "BUYERNO", "BUY-01", out);

  auto head = DemoObject("Ardune.CPOHEAD", cs);
  {
    DemoFields f;
    f("PONO", Variant("PO-0001"))("CURRENCYNM", Variant("USD"))("STATUSSN", Variant(0))(
        "SHIPDT", Variant(vb::DateAdd("d", 14, vb::Today())))("ADDBY", Variant(kDemoUser));
    Args a{Variant("PO-0001"), Variant(f.names), Variant(f.values), Variant("")};
    DemoCheck(head, head->Call("Insert", a), "order PO-0001");
    // The supplier is checked when the order names it.
    DemoFields s;
    s("SUPPLIERNO", Variant("SUP-STEEL"))("EDITBY", Variant(kDemoUser));
    Args u{Variant("PO-0001"), Variant(s.names), Variant(s.values), Variant("")};
    DemoCheck(head, head->Call("Update", u), "order supplier");
  }
  auto lines = DemoObject("Ardune.CPODETAIL", cs);
  int32_t sn = 0;
  for (const auto& m : kMaterials) {
    ++sn;
    DemoFields f;
    f("PONO", Variant("PO-0001"))("SN", Variant(sn))("PARTNO", Variant(m.part))("POQTY", Variant(m.qty))(
        "DEDUCTQTY", Variant(0.0))("UPRICE", Variant(m.price))("ADDBY", Variant(kDemoUser));
    Args a{Variant("PO-0001"), Variant(sn), Variant(m.part), Variant(f.names), Variant(f.values)};
    DemoCheck(lines, lines->Call("Insert", a), std::string("line ") + m.part);
  }
  PrintOrder(cs, cn, "PO-0001", out);

  {
    DemoFields f;
    f("PONO", Variant("PO-0002"))("SUPPLIERNO", Variant("SUP-STEEL"))("STATUSSN", Variant(0))(
        "ADDBY", Variant(kDemoUser));
    Args a{Variant("PO-0002"), Variant(f.names), Variant(f.values), Variant("PO-0001")};
    DemoCheck(head, head->Call("Insert", a), "copy PO-0002");
  }
  out << "PO-0002 copied from PO-0001\n";
  {
    // The spokes move to the top: parked, the lines between move down.
    DemoFields f;
    f("SN", Variant(1))("EDITBY", Variant(kDemoUser));
    Args a{Variant("PO-0002"), Variant(int32_t{4}), Variant(f.names), Variant(f.values)};
    DemoCheck(lines, lines->Call("Update", a), "line move");
  }
  out << "line 4 of PO-0002 moved to 1:\n";
  PrintOrder(cs, cn, "PO-0002", out);
  {
    Args a{Variant(" PO-0002 ")};
    DemoCheck(head, head->Call("Delete", a), "delete PO-0002");
    out << "PO-0002 deleted with its lines; orders left: " << Count(cn, "Select Count(*) From POHD")
        << ", lines left: " << Count(cn, "Select Count(*) From PODT") << '\n';
  }
  cn->Close();
}

}  // namespace erp::tools
